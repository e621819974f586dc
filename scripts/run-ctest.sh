#!/usr/bin/env bash
# Runs ctest with a pool of private Xvfb displays: every window test gets a
# display of its own (focus and grabs are per display), handed out by ctest's
# resource allocation. Usage: run-ctest.sh BUILD_DIR [ctest args...]
set -euo pipefail
build=$1
shift
source "$(dirname "$0")/xvfb-pool.sh"
start_xvfb_displays "${TB_DISPLAYS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}"

spec=$(mktemp)
{
  printf '{"version":{"major":1,"minor":0},"local":[{"display":['
  sep=""
  for n in "${xvfb_displays[@]}"; do printf '%s{"id":"%s","slots":1}' "$sep" "$n"; sep=","; done
  printf ']}]}\n'
} >"$spec"
ctest --test-dir "$build" --resource-spec-file "$spec" "$@"
