#!/usr/bin/env bash
# Produces the headline fonts in assets/fonts/ (they are not committed):
#   Michroma-Regular.ttf  the Michroma face (SIL Open Font License 1.1), from the
#                         npm package @fontsource/michroma, whose latin and
#                         latin-ext WOFF subsets are merged into one TrueType file;
#   HeadlineCyrillic.ttf  Play Regular from Debian's fonts-play (SIL Open Font
#                         License 1.1), renamed to the family "Tallowbrook
#                         Headline Cyrillic": "Play" is a Reserved Font Name,
#                         and the renamed face is not installed system-wide,
#                         so the program can only use it through its own
#                         registration;
# with their licence texts beside them. Run by scripts/install-deps.sh.
# Safe to run again: files already produced are kept (FORCE=1 remakes them).
# Needs npm, /usr/bin/python3 with python3-fonttools, and fonts-play.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
fonts="$root/assets/fonts"
cache="$root/third_party/fonts"
michroma_version=5.3.0
play_ttf=/usr/share/fonts/truetype/play/Play-Regular.ttf
play_copyright=/usr/share/doc/fonts-play/copyright
python=/usr/bin/python3

michroma="$fonts/Michroma-Regular.ttf"
michroma_licence="$fonts/Michroma-LICENSE.txt"
cyrillic="$fonts/HeadlineCyrillic.ttf"
cyrillic_licence="$fonts/HeadlineCyrillic-LICENSE.txt"

fail() {
  echo "fetch-fonts: $*" >&2
  exit 1
}

if [[ ${FORCE:-0} != 1 && -s $michroma && -s $michroma_licence && -s $cyrillic && -s $cyrillic_licence ]]; then
  echo "fetch-fonts: headline fonts already in assets/fonts"
  exit 0
fi

[[ -x $python ]] || fail "$python is missing (install python3-fonttools)"
"$python" -c 'import fontTools' 2>/dev/null || fail "python3-fonttools is missing"
mkdir -p "$fonts" "$cache"
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- Michroma -----------------------------------------------------------------
if [[ ${FORCE:-0} == 1 || ! -s $michroma || ! -s $michroma_licence ]]; then
  command -v npm >/dev/null || fail "npm is missing"
  tarball="$cache/fontsource-michroma-$michroma_version.tgz"
  if [[ ! -s $tarball ]]; then
    echo "fetch-fonts: fetching @fontsource/michroma@$michroma_version"
    # npm checks the package's integrity against the registry's record.
    (cd "$work" && npm pack --silent --ignore-scripts --cache "$cache/npm-cache" "@fontsource/michroma@$michroma_version" >/dev/null) ||
      fail "npm pack @fontsource/michroma@$michroma_version failed"
    mv "$work/fontsource-michroma-$michroma_version.tgz" "$tarball"
  fi
  # Only the three files that are needed, by name.
  tar -xzf "$tarball" -C "$work" --no-same-owner --no-same-permissions \
    package/LICENSE \
    package/files/michroma-latin-400-normal.woff \
    package/files/michroma-latin-ext-400-normal.woff ||
    fail "$tarball does not hold the expected files"

  "$python" - "$work/package/files/michroma-latin-400-normal.woff" \
    "$work/package/files/michroma-latin-ext-400-normal.woff" "$work/Michroma-Regular.ttf" <<'PY'
# Both WOFF files are subsets of one font with the same glyph names, so their
# union is the base subset plus the glyphs and character mappings it lacks.
import sys
from fontTools.ttLib import TTFont

base_path, extra_path, out_path = sys.argv[1:4]
base = TTFont(base_path)
extra = TTFont(extra_path)
for font in (base, extra):
    if "glyf" not in font or font["head"].unitsPerEm != base["head"].unitsPerEm:
        sys.exit("unexpected font layout in the WOFF subsets")

order = list(base.getGlyphOrder())
known = set(order)
added = [name for name in extra.getGlyphOrder() if name not in known]
glyf, hmtx = base["glyf"], base["hmtx"]
for name in added:
    glyf[name] = extra["glyf"][name]
    hmtx[name] = extra["hmtx"][name]
base.setGlyphOrder(order + added)
glyf.glyphOrder = base.getGlyphOrder()

extra_map = extra.getBestCmap()
for table in base["cmap"].tables:
    if table.isUnicode():
        for code, name in extra_map.items():
            if code <= 0xFFFF or table.format in (12, 13):
                table.cmap.setdefault(code, name)

base["maxp"].numGlyphs = len(base.getGlyphOrder())
base["OS/2"].recalcUnicodeRanges(base)
base.flavor = None
base.save(out_path)

check = TTFont(out_path)
if check["name"].getDebugName(1) != "Michroma":
    sys.exit("the merged font is not named Michroma")
for ch in "AzĄąŁłŻż":
    if ord(ch) not in check.getBestCmap():
        sys.exit("the merged font lacks " + ch)
PY
  [[ -s $work/Michroma-Regular.ttf ]] || fail "Michroma conversion failed"
  mv -f "$work/Michroma-Regular.ttf" "$michroma"
  {
    echo "Michroma-Regular.ttf: the Michroma face, from the npm package"
    echo "@fontsource/michroma $michroma_version (latin and latin-ext subsets merged"
    echo "and converted to TrueType). Its licence follows."
    echo
    cat "$work/package/LICENSE"
  } >"$michroma_licence"
  echo "fetch-fonts: wrote $michroma"
fi

# --- Cyrillic headline face ---------------------------------------------------
if [[ ${FORCE:-0} == 1 || ! -s $cyrillic || ! -s $cyrillic_licence ]]; then
  [[ -s $play_ttf ]] || fail "$play_ttf is missing (install fonts-play)"
  "$python" - "$play_ttf" "$work/HeadlineCyrillic.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont

source, out_path = sys.argv[1:3]
family = "Tallowbrook Headline Cyrillic"
postscript = "TallowbrookHeadlineCyrillic-Regular"
font = TTFont(source)
names = font["name"]
version = names.getDebugName(5) or "Version 1.0"
replacements = {
    1: family,
    3: version + ";" + postscript,
    4: family,
    6: postscript,
    16: family,
    17: "Regular",
}
for record in names.names:
    if record.nameID in replacements:
        record.string = replacements[record.nameID]
        if record.platformID == 1:
            record.string = record.string.encode("ascii")
# Drop typographic names the source did not set, and any other mention of
# the reserved name outside the copyright and licence records.
for record in list(names.names):
    if record.nameID not in (0, 13, 14) and "Play" in record.toUnicode():
        names.names.remove(record)
font.save(out_path)

check = TTFont(out_path)
if check["name"].getDebugName(1) != family:
    sys.exit("renaming the Cyrillic face failed")
for ch in "ЖжЇїЄєҐґ":
    if ord(ch) not in check.getBestCmap():
        sys.exit("the Cyrillic face lacks " + ch)
PY
  [[ -s $work/HeadlineCyrillic.ttf ]] || fail "Cyrillic face conversion failed"
  mv -f "$work/HeadlineCyrillic.ttf" "$cyrillic"
  {
    echo "HeadlineCyrillic.ttf: Play Regular by Jonas Hecksher (Playtypes, e-types AS),"
    echo "from Debian's package fonts-play, renamed to the family"
    echo "\"Tallowbrook Headline Cyrillic\" because \"Play\" is a Reserved Font Name"
    echo "of its licence, the SIL Open Font License 1.1. Debian's copyright file"
    echo "with the licence text follows."
    echo
    if [[ -s $play_copyright ]]; then
      cat "$play_copyright"
    else
      # Some images leave out /usr/share/doc: the licence is the same OFL 1.1
      # text that ships with Michroma.
      echo "Copyright (c) 2011, Jonas Hecksher, Playtypes, e-types AS (e-types.com),"
      echo "with Reserved Font Names \"Play\", \"Playtype\" and \"Playtype Sans\"."
      echo
      sed -n '/SIL OPEN FONT LICENSE Version 1.1/,$p' "$michroma_licence"
    fi
  } >"$cyrillic_licence"
  echo "fetch-fonts: wrote $cyrillic"
fi
exit 0
