#!/usr/bin/env bash
# Soak and responsiveness run of the real program, outside CI: 500 targets of
# three services each against loopback servers, a third of the targets
# silent, at the shortest scan period (30 s). Prints the resident memory per
# scan pass, the GUI thread's longest answer to a ping and the close time.
#
#   tests/robustness/soak.sh [PASSES (120)] [TARGETS (500)]
#
# Builds a release program in build-rel and the driver in build-test. Runs in
# a private network namespace with only loopback, under its own Xvfb, with
# the program's home and XDG folders in a temporary folder. 120 passes take
# about an hour.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
passes=${1:-120}
targets=${2:-500}
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$root/build-rel" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTB_BUILD_TESTS=OFF -DTB_BUILD_BENCH=OFF \
    "${launcher[@]}" >/dev/null
cmake --build "$root/build-rel" -j8 --target tallowbrook >/dev/null
cmake --build "$root/build-test" -j8 --target tb_soak >/dev/null
export ASAN_OPTIONS=detect_leaks=0
exec bash "$root/scripts/in-netns.sh" bash "$root/scripts/with-xvfb.sh" \
    "$root/build-test/bin/tb_soak" "$root/build-rel/bin/tallowbrook" "$passes" "$targets"
