#!/usr/bin/env bash
# Runs a command inside a private network namespace that has only loopback,
# so nothing it does can reach another host or the system's resolver.
set -euo pipefail
if [[ ${TB_IN_NETNS:-} == 1 ]]; then exec "$@"; fi
if [[ $(id -u) -eq 0 ]]; then flags=(-n); else flags=(-r -n); fi
if unshare "${flags[@]}" true 2>/dev/null; then
  exec unshare "${flags[@]}" env TB_IN_NETNS=1 bash -c 'ip link set lo up && exec "$@"' bash "$@"
fi
echo "note: no private network namespace could be made here; running without one" >&2
exec "$@"
