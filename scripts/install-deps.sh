#!/usr/bin/env bash
# Installs what Tallowbrook needs to build, run and test on Debian 12.
# Safe to run again: only missing packages are installed. Uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  libwxgtk3.2-dev libgtk-3-dev libsqlite3-dev libssl-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  gettext xvfb xauth iproute2 util-linux openssl
  fonts-play python3-fonttools
  dbus-daemon dbus-bin dunst openbox ctwm trayer x11-utils x11-apps imagemagick
  stress-ng
)
# npm fetches the headline font; a machine may already have its own Node.js.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Third-party files that are not committed (fonts) are fetched here.
here=$(cd "$(dirname "$0")" && pwd)
for fetch in "$here"/fetch-*.sh; do
  [[ -e $fetch ]] && bash "$fetch"
done
exit 0
