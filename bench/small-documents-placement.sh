#!/usr/bin/env bash
# Many small documents in one folder, compacted by this build's kelvamor-compact and by another
# build's (--baseline DIR), side by side in each round, each from a fresh copy: what a change to
# the way a batch is placed (flushes, swaps, settling) costs small documents.
# Prints the command, the rounds, the medians and the load average before and after.
# Usage: bench/small-documents-placement.sh --baseline DIR [--documents N] [--runs N] [--build-dir DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=${KELVAMOR_SHARED_DIR:-$root/../shared}/tools
build=$root/build
baseline=
documents=500
runs=5
echo "command: bench/small-documents-placement.sh $*"
while (($#)); do
  case $1 in
    --baseline) baseline=$(cd "$2" && pwd); shift 2 ;;
    --documents) documents=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build-dir) build=$(cd "$2" && pwd); shift 2 ;;
    *) echo "usage: $0 --baseline DIR [--documents N] [--runs N] [--build-dir DIR]" >&2; exit 2 ;;
  esac
done
[[ -n $baseline ]] || { echo "--baseline DIR is needed" >&2; exit 2; }
work=$build/bench-work/small-placement
rm -rf "$work" && mkdir -p "$work/source"
for ((i = 0; i < documents; i++)); do
  "$tools/mkcfb" "$work/source/d$i.doc" --seed $((1000 + i)) --total-bytes 40000 --streams 8 --dead-fraction 0.3 -q
done
echo "rounds: $runs, documents: $documents of about 40 kB"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
declare -A times
for ((round = 1; round <= runs; round++)); do
  for contender in this baseline; do
    compact=$build/bin/kelvamor-compact
    [[ $contender == baseline ]] && compact=$baseline/bin/kelvamor-compact
    rm -rf "$work/docs" && cp -r "$work/source" "$work/docs" && sync
    start=$(date +%s.%N)
    "$compact" -q "$work/docs" >/dev/null || true
    end=$(date +%s.%N)
    times[$contender]+="$(echo "$end - $start" | bc) "
  done
done
for contender in this baseline; do
  median=$(printf '%s\n' ${times[$contender]} | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$contender: median $median s over $runs rounds ($(echo "$documents / $median" | bc) documents per second); all: ${times[$contender]}"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
