#!/usr/bin/env bash
# Compaction benchmark. Reports, in one run:
#   - compaction time of a generated 200 MB document against a plain copy (cp) on the same disk,
#     with the compactor's peak resident memory;
#   - files per second over 2,000 small documents;
#   - with --huge: peak resident memory while compacting a 3 GB document.
# Needs a built tree (./run or scripts/setup) and the document generator mkcfb from ../shared/tools.
# Usage: bench/compaction-bench.sh [--huge] [--runs N] [--build-dir DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=${KELVAMOR_SHARED_DIR:-$root/../shared}/tools
compact=$root/build/bin/kelvamor-compact
work=${KELVAMOR_BENCH_DIR:-$root/build/bench-work}
runs=3
huge=0
while (($#)); do
  case $1 in
    --huge) huge=1 ;;
    --runs) runs=$2; shift ;;
    --build-dir) compact=$(cd "$2" && pwd)/bin/kelvamor-compact; shift ;;
    *) echo "usage: $0 [--huge] [--runs N] [--build-dir DIR]" >&2; exit 2 ;;
  esac
  shift
done
[[ -x $compact ]] || { echo "build first: ./run --help" >&2; exit 2; }
[[ -x $tools/mkcfb ]] || { echo "needs $tools/mkcfb" >&2; exit 2; }
mkdir -p "$work/data"

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# One document per layout: fragmented (every stream cut into short runs scattered over the file,
# as in a document edited many times) and sequential (each stream contiguous, waste between them).
for layout in interleaved sequential; do
  big=$work/data/big-200mb-$layout.doc
  if [[ ! -f $big ]]; then
    echo "generating $big ..." >&2
    "$tools/mkcfb" "$big" --seed 200 --total-bytes $((200 * 1024 * 1024)) --streams 64 --storages 8 \
      --dead-fraction 0.25 --layout "$layout" --clsids --state-bits --times -q
  fi
  cp_times=(); cp_sync_times=(); verified_times=(); unverified_times=(); rss=0
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/copy.doc"
    t0=$(now); cp "$big" "$work/copy.doc"; t1=$(now)
    cp_times+=("$(elapsed "$t0" "$t1")")
    rm -f "$work/copy.doc"
    t0=$(now); cp "$big" "$work/copy.doc"; sync "$work/copy.doc"; t1=$(now)
    cp_sync_times+=("$(elapsed "$t0" "$t1")")
    rm -f "$work/copy.doc"
    # The compactor works in place: give it a fresh copy each run (not timed).
    for mode in verified unverified; do
      flags=(-q); [[ $mode == unverified ]] && flags+=(--no-verify)
      rm -f "$work/doc.doc"; cp "$big" "$work/doc.doc"
      t0=$(now)
      /usr/bin/time -f '%M' -o "$work/rss.txt" "$compact" "${flags[@]}" "$work/doc.doc" >/dev/null || true
      t1=$(now)
      if [[ $mode == verified ]]; then verified_times+=("$(elapsed "$t0" "$t1")"); else unverified_times+=("$(elapsed "$t0" "$t1")"); fi
      r=$(tail -1 "$work/rss.txt"); ((r > rss)) && rss=$r
    done
  done
  before=$(stat -c %s "$big"); after=$(stat -c %s "$work/doc.doc")
  cp_med=$(median "${cp_times[@]}"); cps_med=$(median "${cp_sync_times[@]}")
  v_med=$(median "${verified_times[@]}"); u_med=$(median "${unverified_times[@]}")
  ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
  echo "200 MB document, $layout layout: $before -> $after bytes (medians of $runs runs)"
  echo "  cp:                          ${cp_med} s"
  echo "  cp + fsync:                  ${cps_med} s"
  echo "  kelvamor-compact:            ${v_med} s   $(ratio "$v_med" "$cp_med")x cp, $(ratio "$v_med" "$cps_med")x cp+fsync"
  echo "  kelvamor-compact --no-verify: ${u_med} s   $(ratio "$u_med" "$cp_med")x cp, $(ratio "$u_med" "$cps_med")x cp+fsync; verification costs $(python3 -c "print(f'{($v_med / $u_med - 1) * 100:.0f}')") %"
  echo "  peak RSS: $((rss / 1024)) MiB"
done
rm -f "$work/copy.doc" "$work/doc.doc"

small=$work/small
if [[ ! -f $small/.complete ]]; then
  echo "generating 2,000 small documents ..." >&2
  rm -rf "$small" "$work/data/small-seeds"; mkdir -p "$small" "$work/data/small-seeds"
  for s in $(seq 1 20); do
    "$tools/mkcfb" "$work/data/small-seeds/$s.doc" --seed "$s" --total-bytes $((40 * 1024 + s * 3000)) \
      --streams 12 --storages 3 -q
  done
  for i in $(seq 0 1999); do
    d=$small/d$((i / 100)); mkdir -p "$d"
    cp "$work/data/small-seeds/$(( (i % 20) + 1 )).doc" "$d/doc$i.doc"
  done
  touch "$small/.complete"
fi
small_run() {
  rm -rf "$work/small-run"; cp -r "$small" "$work/small-run"; sync
  local t0 t1
  t0=$(now); "$compact" -q "$@" "$work/small-run" >/dev/null || true; t1=$(now)
  rm -rf "$work/small-run"
  elapsed "$t0" "$t1"
}
for variant in "" "--no-verify" "--jobs 2"; do
  times=()
  for ((i = 0; i < runs; i++)); do
    # shellcheck disable=SC2086
    times+=("$(small_run $variant)")
  done
  t=$(median "${times[@]}")
  echo "2,000 small documents ${variant:-(verified, 1 job)}: ${t} s   $(python3 -c "print(f'{2000 / $t:.0f}')") files/s"
done

if ((huge)); then
  hugefile=$work/data/huge-3gb.doc
  if [[ ! -f $hugefile ]]; then
    echo "generating $hugefile ..." >&2
    "$tools/mkcfb" "$hugefile" --seed 3000 --version 4 --big-streams 1:$((3000 * 1000 * 1000)) --dead-fraction 0.02 -q
  fi
  rm -f "$work/huge.doc"; cp "$hugefile" "$work/huge.doc"
  t0=$(now)
  /usr/bin/time -f '%M' -o "$work/rss.txt" "$compact" -q "$work/huge.doc" >/dev/null || true
  t1=$(now)
  echo "3 GB document: $(stat -c %s "$hugefile") -> $(stat -c %s "$work/huge.doc") bytes in $(elapsed "$t0" "$t1") s, peak RSS $(( $(tail -1 "$work/rss.txt") / 1024 )) MiB"
  rm -f "$work/huge.doc"
fi
