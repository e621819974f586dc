#!/usr/bin/env bash
# Runs a command with a private Xvfb display (1920x1080, 24 bits).
set -euo pipefail
if [[ -n ${TB_XVFB_DISPLAY:-} ]]; then exec "$@"; fi
source "$(dirname "$0")/xvfb-pool.sh"
start_xvfb_displays 1
"$@"
