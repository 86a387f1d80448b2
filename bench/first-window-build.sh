#!/usr/bin/env bash
# How much a fresh clone builds before ./run can open the first window, against what ./test builds:
# configures a new build folder (as scripts/setup does) and counts the build steps Ninja would run
# for ./run's targets and for everything (ninja -t commands), without building. The count does not
# depend on the machine; the load average is printed anyway, as for every figure here.
# Usage: bench/first-window-build.sh [--rounds N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=1
if [[ "${1:-}" == --rounds ]]; then rounds=$2; fi
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; round++)); do
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  first=$(ninja -C "$dir" -t commands kelvamor kelvamor-compact | wc -l)
  all=$(ninja -C "$dir" -t commands all | wc -l)
  echo "round $round: ./run builds $first steps (kelvamor, kelvamor-compact, language files); ./test builds $all"
  rm -rf "$dir"
  trap - EXIT
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "command: bench/first-window-build.sh --rounds $rounds"
