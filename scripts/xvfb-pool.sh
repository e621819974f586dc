# Sourced by the scripts that need private Xvfb displays.
# start_xvfb_displays N: starts up to N servers (1920x1080, 24 bits) on free
# display numbers, fills the array xvfb_displays with their numbers and
# stops them when the calling shell exits.
xvfb_pids=()
xvfb_displays=()
stop_xvfb_displays() { for p in "${xvfb_pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
start_xvfb_displays() {
  local count=$1 n pid
  trap stop_xvfb_displays EXIT
  for n in $(seq 90 200); do
    (( ${#xvfb_displays[@]} >= count )) && break
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      [[ -e /tmp/.X11-unix/X$n ]] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    # Another run may have taken the same number at the same moment: the
    # display is ours only when the lock file names our server.
    if [[ -e /tmp/.X11-unix/X$n ]] && [[ $(tr -d ' ' </tmp/.X$n-lock 2>/dev/null) == "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
      xvfb_pids+=("$pid"); xvfb_displays+=("$n")
    else
      kill "$pid" 2>/dev/null || true
    fi
  done
  if (( ${#xvfb_displays[@]} == 0 )); then echo "could not start Xvfb" >&2; return 1; fi
  # No session bus, no accessibility bus: nothing of the desktop may block a run.
  export DISPLAY=":${xvfb_displays[0]}" TB_XVFB_DISPLAY=":${xvfb_displays[0]}" NO_AT_BRIDGE=1 GTK_A11Y=none
  unset DBUS_SESSION_BUS_ADDRESS
}
