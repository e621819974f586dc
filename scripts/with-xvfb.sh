#!/usr/bin/env bash
# Runs a command with a private Xvfb display (1920x1080, 24 bits).
set -euo pipefail
if [[ -n ${TB_XVFB_DISPLAY:-} ]]; then exec "$@"; fi
for n in $(seq 90 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 1 100); do
    [[ -e /tmp/.X11-unix/X$n ]] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -e /tmp/.X11-unix/X$n ]]; then
    trap 'kill $xpid 2>/dev/null || true' EXIT
    export DISPLAY=":$n" TB_XVFB_DISPLAY=":$n"
    # No session bus, no accessibility bus: nothing of the desktop may block a run.
    export NO_AT_BRIDGE=1 GTK_A11Y=none
    unset DBUS_SESSION_BUS_ADDRESS
    "$@"
    exit $?
  fi
  kill "$xpid" 2>/dev/null || true
done
echo "could not start Xvfb" >&2
exit 1
