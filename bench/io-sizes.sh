#!/usr/bin/env bash
# Reads and writes of each size on this machine (bench/io-sizes.c): why the copy of a fragmented
# document reads in 1 MiB windows, and what the flush of its new file costs whatever the write-back
# did before it. Reads the 200 MB fragmented document of bench/compaction-bench.sh (which that
# script generates) from the system's cache; writes a file of 183 MB beside it.
# Usage: bench/io-sizes.sh [ROUNDS]   (default 5; medians over the rounds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
work=${KELVAMOR_BENCH_DIR:-$root/build/bench-work}
document=$work/data/big-200mb.doc
[[ -f $document ]] || { echo "no $document (bench/compaction-bench.sh --only big makes it)" >&2; exit 2; }
program=$work/io-sizes
if [[ ! -x $program || $root/bench/io-sizes.c -nt $program ]]; then
  cc -O2 "$root/bench/io-sizes.c" -o "$program"
fi
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "machine: $(nproc) cores, load average at start $(load); $rounds rounds, medians; $(findmnt -no FSTYPE,OPTIONS -T "$work" || true)"
cat "$document" >/dev/null # into the cache
"$program" read "$document" "$rounds"
"$program" write "$work" "$rounds"
"$program" flush "$work" "$rounds"
echo "load average at the end $(load)"
