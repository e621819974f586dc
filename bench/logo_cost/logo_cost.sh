#!/usr/bin/env bash
# What the pulse logo costs, outside CI: under one Xvfb with openbox, in a
# private network namespace (loopback only) with the home and XDG folders in a
# temporary folder, it measures
#   (a) the release program with its main window shown and nothing else happening,
#   (b) the same window minimised (iconified through the window manager),
#   (c) the floor: a plain GTK window of ours (logo_floor.c) that animates an
#       area of the logo's size at 30 frames a second with three cairo waves
#       and a radial glow,
# each as the share of one core taken by the client and by the X server over
# SECONDS (from utime + stime in /proc/PID/stat), then, in a separate window
# of STRACE_SECONDS under strace, the bytes the client wrote to its X
# connection (write, writev and sendmsg on the X socket).
#
#   bench/logo_cost/logo_cost.sh [SECONDS (30)] [STRACE_SECONDS (10)]
#
# Builds a Release tree in build-rel (TB_BENCH_BUILD_DIR overrides it).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/bench/logo_cost"
seconds=${1:-30}
strace_seconds=${2:-10}

if [[ ${TB_LOGO_COST_INSIDE:-} != 1 ]]; then
  build=${TB_BENCH_BUILD_DIR:-$root/build-rel}
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTB_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
  cmake --build "$build" -j6 --target tallowbrook tb_logo_floor tb_x_iconify >/dev/null
  export TB_LOGO_COST_INSIDE=1 TB_LOGO_COST_BIN="$build/bin"
  exec bash "$root/scripts/in-netns.sh" bash "$root/scripts/with-xvfb.sh" bash "$0" "$seconds" "$strace_seconds"
fi

bin=$TB_LOGO_COST_BIN
scratch=$(mktemp -d /tmp/tb-logo-cost.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/state" "$scratch/tmp" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime" \
  TMPDIR="$scratch/tmp"

display_number=${DISPLAY#:}
xserver=$(tr -d ' ' <"/tmp/.X${display_number%%.*}-lock")
ticks_per_second=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks (the fields after the command name).
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# "client% server%": shares of one core over $seconds.
cpu_shares() {
  local client=$1 c0 x0 c1 x1
  c0=$(ticks "$client"); x0=$(ticks "$xserver")
  sleep "$seconds"
  c1=$(ticks "$client"); x1=$(ticks "$xserver")
  awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%.2f %.2f", 100 * c / hz / s, 100 * x / hz / s }'
}

# Bytes per second the client writes to its X connection, under strace.
x_bytes_per_second() {
  local client=$1 log="$scratch/strace.$1" tracer
  if ! command -v strace >/dev/null; then echo "n/a"; return; fi
  strace -f -qq -yy -e trace=write,writev,sendmsg -e signal=none -o "$log" -p "$client" &
  tracer=$!
  sleep "$strace_seconds"
  kill -INT "$tracer" 2>/dev/null || true
  wait "$tracer" 2>/dev/null || true
  # The X server's end of each connection is named after its socket file.
  awk '/X11-unix/ { print $7 }' /proc/net/unix >"$scratch/x-inodes"
  awk -v s="$strace_seconds" '
    NR == FNR { x[$1] = 1; next }
    match($0, /UNIX-STREAM:\[[0-9]+->[0-9]+\]/) {
      peer = substr($0, RSTART, RLENGTH); sub(/.*->/, "", peer); sub(/\]/, "", peer)
      if ((peer in x) && match($0, /= [0-9]+$/)) sum += substr($0, RSTART + 2)
    }
    END { printf "%.0f", sum / s }' "$scratch/x-inodes" "$log"
}

window_of() {
  local name=$1 id=""
  for _ in $(seq 1 200); do
    id=$(xwininfo -name "$name" 2>/dev/null | awk '/Window id:/ { print $4; exit }')
    [[ -n $id ]] && break
    sleep 0.1
  done
  echo "$id"
}

report() {
  local what=$1 shares=$2 bytes=$3
  read -r c x <<<"$shares"
  printf '%-34s client %6s %%  X server %6s %%  sum %6s %%  X writes %s B/s\n' "$what" "$c" "$x" \
    "$(awk -v c="$c" -v x="$x" 'BEGIN { printf "%.2f", c + x }')" "$bytes"
}

openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

echo "Xvfb $DISPLAY, ${seconds} s per CPU figure, ${strace_seconds} s per byte figure"

"$bin/tallowbrook" >"$scratch/program.log" 2>&1 &
program=$!
pids+=("$program")
frame=$(window_of Tallowbrook)
[[ -n $frame ]] || { echo "the program's window never appeared" >&2; exit 1; }
sleep 5
report "program, window shown" "$(cpu_shares "$program")" "$(x_bytes_per_second "$program")"
"$bin/tb_x_iconify" "$frame"
sleep 3
report "program, window minimised" "$(cpu_shares "$program")" "$(x_bytes_per_second "$program")"
kill "$program"
wait "$program" 2>/dev/null || true

"$bin/tb_logo_floor" >"$scratch/floor.log" 2>&1 &
floor=$!
pids+=("$floor")
[[ -n $(window_of "logo floor") ]] || { echo "the floor's window never appeared" >&2; exit 1; }
sleep 3
report "floor (plain GTK, 260 x 74)" "$(cpu_shares "$floor")" "$(x_bytes_per_second "$floor")"
