#!/usr/bin/env bash
# The crash-safety test with many more kills than CI runs: a recorder of scan
# results is killed with SIGKILL at random moments ROUNDS times (default 500)
# on one database, which is checked after every kill. Not part of CI.
#
#   tests/robustness/crash-kill-loop.sh [BUILD-DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-test}
rounds=${2:-500}
cmake --build "$build" -j8 --target test_core_crash_safety tb_result_recorder >/dev/null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
cd "$build/bin"
exec bash "$root/scripts/in-netns.sh" env TB_CRASH_ROUNDS="$rounds" ./test_core_crash_safety
