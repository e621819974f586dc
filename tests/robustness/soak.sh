#!/usr/bin/env bash
# Soak and scan-period run of the real program, outside CI: for each case,
# TARGETS targets of three services on loopback servers, none, a tenth or a
# third of them silent (a silent host accepts nothing, so each of its probes
# waits out the 5 s time-out), at the shortest scan period (30 s). Prints per
# period the resident memory, threads and the GUI thread's answers to pings;
# per case the gap between a host's probes (answering and silent hosts
# apart), results stored per second, the program's CPU share and the close;
# at the end one table of every case. No delay or loss is put on loopback
# (these kernels have no netem): the silent hosts alone load the scheduler.
#
#   tests/robustness/soak.sh [--short] [--periods N] [TARGETS:none|tenth|third[:LIMIT...] ...]
#
# LIMITs put the program at the system's limits:
#   names        hosts by name: the answering ones in a hosts file, on periods
#                of their own (31-50 s), the silent ones known only to a name
#                server that never answers (in a mount namespace of the run's own)
#   files=S:H    the program's soft and hard open-file limits (prlimit)
#   threads=N    the program's threads refused past N (thread_limit_shim.so)
# e.g. 2000:third:names:files=1024:1024 or 2000:third:names:threads=400.
#
# Without cases it runs 500 and 1000 targets with none, a tenth and a third
# silent, 11 periods each (the first is the start-up, left out of the
# figures): about 35 minutes. --short runs 3 periods (500:third unless cases
# are given). Builds the program and the driver in build-soak (release with
# debug information). Each case runs in a private network namespace with only
# loopback, under its own Xvfb, with the program's home and XDG folders in a
# temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
periods=11
cases=()
while (($#)); do
  case $1 in
    --short) periods=3; short=1 ;;
    --periods) periods=$2; shift ;;
    *:none | *:tenth | *:third | *:none:* | *:tenth:* | *:third:*) cases+=("$1") ;;
    *) echo "usage: $0 [--short] [--periods N] [TARGETS:none|tenth|third[:LIMIT...] ...]" >&2; exit 2 ;;
  esac
  shift
done
if ((${#cases[@]} == 0)); then
  if [[ -n ${short:-} ]]; then cases=(500:third); else
    cases=(500:none 500:tenth 500:third 1000:none 1000:tenth 1000:third)
  fi
fi

# The program and the driver in one release folder: a driver built with the
# sanitizers answers too slowly and becomes the bottleneck it should measure.
build=$root/build-soak
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTB_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j6 --target tallowbrook tb_soak >/dev/null
shim=$build/thread_limit_shim.so
cc -shared -fPIC -O2 -o "$shim" "$root/tests/robustness/thread_limit_shim.c" -ldl -lpthread

rows=()
status=0
for c in "${cases[@]}"; do
  IFS=: read -r -a fields <<<"$c"
  count=${fields[0]} silence=${fields[1]}
  settings=()
  for ((i = 2; i < ${#fields[@]}; i++)); do
    case ${fields[i]} in
      names) settings+=(TB_SOAK_NAMES=1) ;;
      files=*) settings+=("TB_SOAK_NOFILE=${fields[i]#files=}:${fields[i + 1]}"); ((++i)) ;;
      threads=*) settings+=("TB_SOAK_THREADS=${fields[i]#threads=}" "TB_SOAK_SHIM=$shim") ;;
      *) echo "unknown limit ${fields[i]}" >&2; exit 2 ;;
    esac
  done
  echo "== case $count targets, silent: $silence ${settings[*]} ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
  out=$(mktemp)
  if ! bash "$root/scripts/in-netns.sh" env "${settings[@]}" bash "$root/scripts/with-xvfb.sh" \
      "$build/bin/tb_soak" "$build/bin/tallowbrook" "$periods" "$count" "$silence" |
      tee "$out"; then
    status=1
  fi
  rows+=("$(sed -n 's/^summary: //p' "$out")")
  rm -f "$out"
done

echo
echo "gaps in s as median / p99 / max (a host on a period of its own measured against 30 s); CPU as a share of"
echo "one core; memory the highest resident size of a period; descriptors the most open of the soft limit;"
echo "unearned: answering hosts' results their servers did not give; ERROR / WARN: log lines for own limits / refused threads;"
echo "log: the history the two log files of 16 MiB hold at this rate"
echo "| targets | silent | hosts, limits | answering hosts' gap | silent hosts' gap | results/s | CPU | MB | threads | descriptors | unearned | ERROR / WARN | program | log | GUI longest wait | load |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
exit $status
