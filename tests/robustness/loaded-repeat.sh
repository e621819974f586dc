#!/usr/bin/env bash
# The window tests that drive the real executable, run again and again while
# every core is kept busy: input that races the program's windows fails here
# long before it fails once in CI.
#
#   tests/robustness/loaded-repeat.sh [--rounds N] [--regex R] [BUILD_DIR]
#
# Defaults: 20 rounds of the tests matching "Acceptance", 4 at a time, in
# build-test (as scripts/test.sh builds it; built here when missing). One
# busy loop per core (stress-ng) runs for exactly as long as the tests and is
# stopped however the run ends. Prints the command's summary; exits non-zero
# on the first round that fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=20
regex=Acceptance
build=$root/build-test
while (($#)); do
  case $1 in
    --rounds) rounds=$2; shift ;;
    --regex) regex=$2; shift ;;
    -*) echo "usage: $0 [--rounds N] [--regex R] [BUILD_DIR]" >&2; exit 2 ;;
    *) build=$1 ;;
  esac
  shift
done
command -v stress-ng >/dev/null || { echo "stress-ng is missing: run scripts/install-deps.sh" >&2; exit 2; }
if [[ ! -d $build ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTB_SANITIZE=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" >/dev/null

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TB_SCREENSHOT_DIR="$build/screenshots"

# In a session of its own, so that its workers go with it.
setsid stress-ng --cpu "$(nproc)" --quiet &
load=$!
trap 'kill -- -"$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT
echo "load: stress-ng --cpu $(nproc) (pid $load); $rounds rounds of '$regex', 4 at a time"
cd "$root"
bash scripts/in-netns.sh bash scripts/run-ctest.sh "$build" -R "$regex" \
  --repeat until-fail:"$rounds" -j4 --output-on-failure --timeout 300
