#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each for a fixed time, starting from
# its seed corpus under tests/fuzz/corpus/<target>/. Not part of CI.
#
#   tests/fuzz/run-fuzzers.sh [seconds per target] [target...]
#
# Needs Debian's clang and libclang-rt-14-dev. Inputs that crash land in
# build-fuzz/findings/<target>/; the grown corpus stays in build-fuzz/corpus/.
# Exit status: non-zero when any target found a fault.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
shift || true
all=(http_status_line icmp_reply font_name_table import_file settings_file network_files)
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")
build=${TB_FUZZ_BUILD:-$root/build-fuzz}
jobs=${TB_FUZZ_PARALLEL:-3}

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DTB_SANITIZE=ON -DTB_FUZZ=ON -DTB_BUILD_TESTS=OFF -DTB_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j8 --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The targets that take a path write each input to a scratch file (and the
# settings one syncs it): in memory that costs little.
scratch_base=/tmp
[[ -w /dev/shm ]] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/tb-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

run_one() {
    local name=$1 corpus=$build/corpus/$1 findings=$build/findings/$1
    mkdir -p "$corpus" "$findings"
    cp -n "$root/tests/fuzz/corpus/$name/"* "$corpus/" 2>/dev/null || true
    local log=$build/logs/$name.log
    mkdir -p "$build/logs"
    if "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1; then
        echo "$name: clean after ${seconds}s ($(grep -a -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, corpus $(ls "$corpus" | wc -l))"
    else
        echo "$name: FOUND A FAULT, see $log and $findings/"
        return 1
    fi
}

status=0
pids=()
for name in "${targets[@]}"; do
    run_one "$name" &
    pids+=($!)
    if ((${#pids[@]} >= jobs)); then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
