/*
 * Loads font files privately for the process and hands out headline fonts, with the system's UI
 * font as the fallback. registerHeadlineFonts has to run first: it records in the globals which
 * face is usable, and headlineFont only reads them. The name of the Cyrillic face is not fixed in
 * the code but parsed from the font file, whose offsets and lengths are checked against the buffer
 * before use.
 */
#include "appearance/headline_fonts.h"

#include <cstdint>
#include <fstream>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/fontenum.h>
#include <wx/log.h>
#include <wx/settings.h>

#include "core/languages.h"
#include "core/logger.h"
#include "core/resource_paths.h"

namespace appearance {
namespace {

const wxString kHeadlineFace = "Michroma";
const wxString kHeadlineFile = "Michroma-Regular.ttf";
const wxString kCyrillicFile = "HeadlineCyrillic.ttf";
const wxString kFontsFolder = "fonts";

// Written once by the registration, read afterwards; GUI thread only.
bool g_registrationDone = false;
bool g_headlineUsable = false;
bool g_cyrillicUsable = false;
// After registration this is non-empty exactly when g_cyrillicUsable is true.
wxString g_cyrillicFace;

// The smallest size still holds the header of the table directory; the largest bounds the buffer
// that readWholeFile allocates.
constexpr std::uint64_t kMinFontFile = 12;
constexpr std::uint64_t kMaxFontFile = 32ull * 1024 * 1024;

// Bounds-checked big-endian reads: 0 outside the buffer. Offsets are 64-bit,
// so no sum of values taken from the file can wrap.
class FontBytes {
public:
    explicit FontBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t size() const { return bytes_.size(); }
    bool holds(std::uint64_t offset, std::uint64_t length) const
    {
        // Subtracting instead of adding keeps a huge length from wrapping round. With 100 bytes,
        // offset 96 and length 4 fit, length 5 does not.
        return offset <= size() && length <= size() - offset;
    }
    std::uint16_t u16(std::uint64_t offset) const
    {
        if (!holds(offset, 2))
            return 0;
        return static_cast<std::uint16_t>((bytes_[offset] << 8) | bytes_[offset + 1]);
    }
    std::uint32_t u32(std::uint64_t offset) const
    {
        if (!holds(offset, 4))
            return 0;
        // Each byte is widened to unsigned first; as an int, a byte of 0x80 or more would overflow
        // into the sign bit when shifted by 24.
        return (std::uint32_t{bytes_[offset]} << 24) | (std::uint32_t{bytes_[offset + 1]} << 16) |
               (std::uint32_t{bytes_[offset + 2]} << 8) | std::uint32_t{bytes_[offset + 3]};
    }
    unsigned char byte(std::uint64_t offset) const { return holds(offset, 1) ? bytes_[offset] : 0; }

private:
    std::vector<unsigned char> bytes_;
};

// Returns false when the file cannot be opened, its size is outside the limits, or fewer bytes
// arrive than were measured. After a short read out holds partial data, so it may be used only on
// true.
bool readWholeFile(const wxString& path, std::vector<unsigned char>& out)
{
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    // A failed seek or tellg gives -1, which would become a huge unsigned size below.
    if (length < 0)
        return false;
    const auto size = static_cast<std::uint64_t>(length);
    if (size < kMinFontFile || size > kMaxFontFile)
        return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

// UTF-16 big-endian to a string; an odd last byte is ignored, a lone
// surrogate becomes U+FFFD.
wxString decodeUtf16BigEndian(const FontBytes& font, std::uint64_t start, std::uint64_t length)
{
    wxString out;
    const std::uint64_t units = length / 2;
    for (std::uint64_t i = 0; i < units; ++i) {
        const std::uint32_t unit = font.u16(start + 2 * i);
        // The test on i + 1 keeps a high surrogate at the end from pairing with bytes that lie
        // behind this string.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = font.u16(start + 2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For example 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                out += wxUniChar(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low half, which is already used; the loop's own step then passes the
                // high half.
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF)
            out += wxUniChar(0xFFFD);
        else
            out += wxUniChar(unit);
    }
    return out;
}

bool registerPrivateFont(const wxString& path)
{
    // Holds back wxWidgets' own log messages about a failed load; the callers log the failure
    // themselves.
    wxLogNull quiet;
    return wxFont::AddPrivateFont(path);
}

wxFont faceFont(int size, int weight, const wxString& face)
{
    return wxFont(wxFontInfo(pointSize(size)).FaceName(face).Weight(weight));
}

wxString fontFilePath(const wxString& fileName)
{
    wxFileName name = assetPath(kFontsFolder, fileName);
    name.MakeAbsolute();
    return name.GetFullPath();
}

} // namespace

bool registerHeadlineFonts()
{
    if (g_registrationDone)
        return g_headlineUsable;
    // Set before the work, so a failed registration is not tried again and later calls return the
    // stored result.
    g_registrationDone = true;

    // Michroma is not loaded on this path, so the result is false even when the Cyrillic face
    // works. Should the language then change to a non-Cyrillic one in the same process,
    // headlineFont gives the UI font.
    if (isCyrillicLanguage(currentLanguage())) {
        registerCyrillicHeadlineFont();
        return g_headlineUsable;
    }

    const wxString path = headlineFontPath();
    bool usable = false;
    if (wxFileName::FileExists(path)) {
        const bool registered = registerPrivateFont(path);
        // The enumerator caches the list of faces; with an old list IsValidFacename could miss the
        // font just added.
        wxFontEnumerator::InvalidateCache();
        usable = registered && wxFontEnumerator::IsValidFacename(kHeadlineFace);
    }
    if (!usable)
        gLogger.log(LogLevels::Error, "Headline font not available from %s; falling back to the system UI font",
                    path.utf8_str().data());
    g_headlineUsable = usable;
    return g_headlineUsable;
}

// Each failed step logs and returns with g_cyrillicUsable still false. A missing file is logged as
// information, the other failures as errors.
void registerCyrillicHeadlineFont()
{
    const wxString path = fontFilePath(kCyrillicFile);
    if (!wxFileName::FileExists(path)) {
        gLogger.log(LogLevels::Info, "No %s shipped; Cyrillic headings will use the UI font",
                    kCyrillicFile.utf8_str().data());
        return;
    }
    if (!registerPrivateFont(path)) {
        gLogger.log(LogLevels::Error, "%s could not be registered; Cyrillic headings will use the UI font",
                    path.utf8_str().data());
        return;
    }
    wxFontEnumerator::InvalidateCache();

    // A font is requested by its face name, not by its file, so the name has to come out of the
    // file.
    g_cyrillicFace = readFontFamilyName(path);
    if (g_cyrillicFace.empty()) {
        gLogger.log(LogLevels::Error, "No family name could be read from %s; Cyrillic headings will use the UI font",
                    path.utf8_str().data());
        return;
    }
    if (wxFontEnumerator::IsValidFacename(g_cyrillicFace)) {
        g_cyrillicUsable = true;
        gLogger.log(LogLevels::Info, "Cyrillic headline face '%s' is available", g_cyrillicFace.utf8_str().data());
        return;
    }
    gLogger.log(LogLevels::Error,
                "The face '%s' declared by %s is not available; Cyrillic headings will use the UI font",
                g_cyrillicFace.utf8_str().data(), path.utf8_str().data());
    g_cyrillicFace.clear();
}

// The language is read at each call, not remembered from registration. A font that is not usable
// after all falls through to uiFont with the same size and weight.
wxFont headlineFont(int size, int weight)
{
    if (isCyrillicLanguage(currentLanguage())) {
        if (g_cyrillicUsable) {
            const wxFont font = faceFont(size, weight, g_cyrillicFace);
            if (font.IsOk())
                return font;
        }
    } else if (g_headlineUsable) {
        const wxFont font = faceFont(size, weight, kHeadlineFace);
        if (font.IsOk())
            return font;
    }
    return uiFont(size, weight);
}

wxFont uiFont(int size, int weight)
{
    // Starting from the system font keeps its face and style; only size and weight are replaced.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFractionalPointSize(pointSize(size));
    font.SetNumericWeight(weight);
    return font;
}

double pointSize(int size)
{
    return size;
}

wxString headlineFontPath()
{
    return fontFilePath(kHeadlineFile);
}

wxString readFontFamilyName(const wxString& path)
{
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, bytes))
        return {};
    const FontBytes font(std::move(bytes));

    // Table directory: 12-byte header, then 16-byte records.
    const std::uint64_t numTables = font.u16(4);
    std::uint64_t nameOffset = 0;
    for (std::uint64_t i = 0; i < numTables; ++i) {
        const std::uint64_t record = 12 + 16 * i;
        // Ends the loop at the end of the file, even when the table count claims more records.
        if (!font.holds(record, 16))
            break;
        if (font.byte(record) == 'n' && font.byte(record + 1) == 'a' && font.byte(record + 2) == 'm' &&
            font.byte(record + 3) == 'e') {
            // The record holds the tag, a checksum, the offset at byte 8 and the length; the
            // offset counts from the start of the file.
            nameOffset = font.u32(record + 8);
            break;
        }
    }
    // Offset 0 also stands for no name table found. The 6 bytes are the table's header: format,
    // record count and storage offset.
    if (nameOffset == 0 || !font.holds(nameOffset, 6))
        return {};

    const std::uint64_t count = font.u16(nameOffset + 2);
    // The storage offset counts from the start of the name table, and string offsets count from
    // the storage. A table at 300 with storage offset 54 and string offset 20 puts the text at
    // 374.
    const std::uint64_t storage = nameOffset + font.u16(nameOffset + 4);
    wxString fallback;
    bool haveFallback = false;
    for (std::uint64_t j = 0; j < count; ++j) {
        const std::uint64_t record = nameOffset + 6 + 12 * j;
        if (!font.holds(record, 12))
            break;
        const std::uint16_t platformId = font.u16(record);
        const std::uint16_t nameId = font.u16(record + 6);
        const std::uint64_t length = font.u16(record + 8);
        const std::uint64_t start = storage + font.u16(record + 10);
        // A record with another name ID, no text or text beyond the file is skipped, since a later
        // one may still serve.
        if (nameId != 1 || length == 0 || !font.holds(start, length))
            continue;
        // The first usable Windows record ends the search, even after a Macintosh one was found.
        if (platformId == 3)
            return decodeUtf16BigEndian(font, start, length);
        // Kept rather than returned, because a Windows record may still follow. The text has one
        // byte per character, and each byte is taken as a code point, which is exact for ASCII.
        if (platformId == 1 && !haveFallback) {
            haveFallback = true;
            for (std::uint64_t k = 0; k < length; ++k)
                fallback += wxUniChar(static_cast<unsigned int>(font.byte(start + k)));
        }
    }
    return fallback;
}

} // namespace appearance
