#!/usr/bin/env bash
# Runs ctest with a pool of private Xvfb displays: every window test gets a
# display of its own (focus and grabs are per display), handed out by ctest's
# resource allocation. Usage: run-ctest.sh BUILD_DIR [ctest args...]
set -euo pipefail
build=$1
shift
count=${TB_DISPLAYS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
displays=()
for n in $(seq 90 200); do
  (( ${#displays[@]} >= count )) && break
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    [[ -e /tmp/.X11-unix/X$n ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -e /tmp/.X11-unix/X$n ]]; then
    pids+=("$pid"); displays+=("$n")
  else
    kill "$pid" 2>/dev/null || true
  fi
done
if (( ${#displays[@]} == 0 )); then echo "could not start Xvfb" >&2; exit 1; fi

spec=$(mktemp)
{
  printf '{"version":{"major":1,"minor":0},"local":[{"display":['
  sep=""
  for n in "${displays[@]}"; do printf '%s{"id":"%s","slots":1}' "$sep" "$n"; sep=","; done
  printf ']}]}\n'
} >"$spec"
export DISPLAY=":${displays[0]}" TB_XVFB_DISPLAY=":${displays[0]}" NO_AT_BRIDGE=1 GTK_A11Y=none
unset DBUS_SESSION_BUS_ADDRESS
ctest --test-dir "$build" --resource-spec-file "$spec" "$@"
