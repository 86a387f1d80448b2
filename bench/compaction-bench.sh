#!/usr/bin/env bash
# Compaction benchmark. Every contender of a comparison runs in the same round, one after the other,
# and each round repeats the whole set, so that a machine whose load changes over the run slows all
# of them alike; the figures are medians over the rounds. Reports:
#   - a generated 200 MB bloated, fragmented document: cp + sync, kelvamor-compact (verified, flush
#     included), kelvamor-compact --no-verify, and libgsf's rewrite (bench/gsf-rewrite.c, flushed
#     the same way), with peak resident memory and bytes written per document byte;
#   - 2,000 small documents: files per second, verified, one job (and --no-verify, --jobs 2), beside
#     what the disk allows for replacing as many files (bench/flush-baseline.c, three modes);
#   - with --huge: a 3 GB version-4 document against cp + sync, with peak resident memory;
#   - with --reads: for each large document, one more run of cp and of kelvamor-compact (verified)
#     under strace -c -f, and the system calls each made to read and write (strace must be there);
#   - with --baseline DIR: the kelvamor-compact of another build (DIR/bin) as one more contender of
#     the large documents (verified), right after ours in each round, and of the small documents
#     (verified, 1 job), last in each round: before and after a change, measured side by side under
#     the same load.
# The machine (cores, load average, uptime) is printed before and after, since it may be shared,
# with the number of rounds and the order in which the contenders run in each round.
# Needs a built tree, ../shared/tools/mkcfb, and for the libgsf peer a C compiler and libgsf-1-dev.
# Usage: bench/compaction-bench.sh [--huge] [--reads] [--baseline DIR] [--runs N] [--build-dir DIR]
#                                  [--only big|small|huge]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=${KELVAMOR_SHARED_DIR:-$root/../shared}/tools
build=$root/build
work=${KELVAMOR_BENCH_DIR:-}
runs=7
huge=0
reads=0
baseline_compact=
only=
while (($#)); do
  case $1 in
    --huge) huge=1 ;;
    --reads) reads=1 ;;
    --baseline) baseline_compact=$(cd "$2" && pwd)/bin/kelvamor-compact; shift ;;
    --runs) runs=$2; shift ;;
    --build-dir) build=$(cd "$2" && pwd); shift ;;
    --only) only=$2; shift ;;
    *) echo "usage: $0 [--huge] [--reads] [--baseline DIR] [--runs N] [--build-dir DIR] [--only big|small|huge]" >&2
       exit 2 ;;
  esac
  shift
done
compact=$build/bin/kelvamor-compact
work=${work:-$build/bench-work}
[[ -x $compact ]] || { echo "build kelvamor-compact first" >&2; exit 2; }
[[ -z $baseline_compact || -x $baseline_compact ]] || { echo "no $baseline_compact" >&2; exit 2; }
[[ -x $tools/mkcfb ]] || { echo "needs $tools/mkcfb" >&2; exit 2; }
mkdir -p "$work/data"

gsf=$work/gsf-rewrite
if [[ ! -x $gsf || $root/bench/gsf-rewrite.c -nt $gsf ]]; then
  if pkg-config --exists libgsf-1; then
    cc -O2 "$root/bench/gsf-rewrite.c" $(pkg-config --cflags --libs libgsf-1) -o "$gsf"
  else
    echo "libgsf-1-dev is missing: the libgsf peer is left out" >&2
    gsf=
  fi
fi

baseline=$work/flush-baseline
if [[ ! -x $baseline || $root/bench/flush-baseline.c -nt $baseline ]]; then
  cc -O2 "$root/bench/flush-baseline.c" -o "$baseline"
fi

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
if ((reads)) && ! command -v strace >/dev/null; then
  echo "strace is missing: the counts of system calls (--reads) are left out" >&2
  reads=0
fi
# Runs a command under GNU time; prints "seconds peak-KiB blocks-written cpu-seconds" (blocks of 512
# bytes, the same counter as write_bytes in /proc/<pid>/io; CPU is user + system time, which a busy
# machine disturbs less than the elapsed time).
measure() {
  /usr/bin/time -f '%e %M %O %U %S' -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" || {
    echo "failed: $* ($(cat "$work/stderr.txt"))" >&2; }
  tail -1 "$work/time.txt" | awk '{printf "%s %s %s %.2f\n", $1, $2, $3, $4 + $5}'
}

# The old file of a replaced large document is closed by a short-lived process of kelvamor-compact's
# own (its blocks are freed then), which the program does not wait for; waits until no process of it
# is left, so that nothing of it falls into the next contender's time, and prints how long that took
# after the timed end (0 when the program's own time included the freeing).
released() {
  local start=$EPOCHREALTIME
  while pgrep -f -- "$compact" >/dev/null; do sleep 0.005; done
  python3 -c "print(f'{$EPOCHREALTIME - $start:.2f}')"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load average at start $(load) ($(uptime))"
echo "rounds: $runs (the 3 GB document: 3); medians over the rounds; in each round the contenders run one after the other in the order they are listed"

# System calls of one run of a command under strace -c -f (threads and children included): prints
# "reads writes copies total", reads being read/pread64/readv/preadv/preadv2 calls, writes the
# write family, copies copy_file_range/sendfile/splice.
syscalls() {
  strace -f -c -o "$work/strace.txt" "$@" >/dev/null 2>"$work/stderr.txt" || {
    echo "failed: $* ($(cat "$work/stderr.txt"))" >&2; }
  awk '
    $NF ~ /^(read|pread64|readv|preadv|preadv2)$/ { r += $4 }
    $NF ~ /^(write|pwrite64|writev|pwritev|pwritev2)$/ { w += $4 }
    $NF ~ /^(copy_file_range|sendfile|splice)$/ { c += $4 }
    $1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" { t += $4 }
    END { printf "%d %d %d %d\n", r, w, c, t }' "$work/strace.txt"
}

# One round of the big-document comparison; prints the medians.
compare_big() { # label source [runs]
  local label=$1 source=$2 n=${3:-$runs}
  local -a t_cp t_v t_u t_g t_rm t_free c_cp c_v c_u c_g t_b c_b
  local rss_v=0 rss_u=0 rss_g=0 rss_b=0 out_v=0 after=0
  for ((i = 0; i < n; i++)); do
    # Every contender starts from the same state: a fresh copy of the document, written out, as
    # its input. (Starting cp from the untouched source while the compactor starts after a setup
    # copy favoured cp on machines where new page-cache memory costs more than memory just freed.)
    rm -f "$work/cp.doc"; cp "$source" "$work/doc.doc"; sync
    read -r s _ _ c < <(measure sh -c "cp '$work/doc.doc' '$work/cp.doc' && sync '$work/cp.doc'")
    t_cp+=("$s"); c_cp+=("$c")
    rm -f "$work/doc.doc"
    # Removing a file of that size: what a replacement pays on top of a copy when the old file's
    # blocks are freed (slow on mounts with online discard).
    read -r s _ _ < <(measure rm -f "$work/cp.doc")
    t_rm+=("$s")
    local modes=(verified); [[ -n $baseline_compact ]] && modes+=(baseline); modes+=(unverified)
    for mode in "${modes[@]}"; do
      # The compactor works in place: a fresh copy each time, written out before the clock starts.
      cp "$source" "$work/doc.doc"; sync
      flags=(-q); [[ $mode == unverified ]] && flags+=(--no-verify)
      program=$compact; [[ $mode == baseline ]] && program=$baseline_compact
      read -r s r o c < <(measure "$program" "${flags[@]}" "$work/doc.doc")
      t_free+=("$(compact=$program released)")
      case $mode in
        verified) t_v+=("$s"); c_v+=("$c"); ((r > rss_v)) && rss_v=$r; out_v=$o ;;
        baseline) t_b+=("$s"); c_b+=("$c"); ((r > rss_b)) && rss_b=$r ;;
        *) t_u+=("$s"); c_u+=("$c"); ((r > rss_u)) && rss_u=$r ;;
      esac
      after=$(stat -c %s "$work/doc.doc")
      rm -f "$work/doc.doc"
    done
    if [[ -n $gsf ]]; then
      rm -f "$work/gsf.doc"; cp "$source" "$work/doc.doc"; sync
      read -r s r _ c < <(measure "$gsf" "$work/doc.doc" "$work/gsf.doc")
      t_g+=("$s"); c_g+=("$c"); ((r > rss_g)) && rss_g=$r; rm -f "$work/gsf.doc" "$work/doc.doc"
    fi
  done
  local cp v u
  cp=$(median "${t_cp[@]}"); v=$(median "${t_v[@]}"); u=$(median "${t_u[@]}")
  echo "$label: $(stat -c %s "$source") -> $after bytes; medians of $n rounds; order: cp + sync, rm, kelvamor verified${baseline_compact:+, baseline verified}, kelvamor --no-verify${gsf:+, libgsf}"
  echo "  cp + sync                       ${cp} s   CPU $(median "${c_cp[@]}") s   (removing such a file afterwards: $(median "${t_rm[@]}") s)"
  echo "  kelvamor-compact (verified)     ${v} s   $(ratio "$v" "$cp") x cp+sync   CPU $(median "${c_v[@]}") s   peak RSS $((rss_v / 1024)) MiB   written $(python3 -c "print(f'{$out_v * 512 / $after:.2f}')") x its size"
  if [[ -n $baseline_compact ]]; then
    local b; b=$(median "${t_b[@]}")
    echo "  baseline (verified)             ${b} s   $(ratio "$b" "$cp") x cp+sync   CPU $(median "${c_b[@]}") s   peak RSS $((rss_b / 1024)) MiB   ($baseline_compact)"
  fi
  echo "  kelvamor-compact --no-verify    ${u} s   $(ratio "$u" "$cp") x cp+sync   CPU $(median "${c_u[@]}") s   peak RSS $((rss_u / 1024)) MiB"
  echo "  (kelvamor's processes all gone $(median "${t_free[@]}") s after its timed end)"
  if [[ -n $gsf && ${#t_g[@]} -gt 0 ]]; then
    local g; g=$(median "${t_g[@]}")
    echo "  libgsf rewrite (+ fsync)        ${g} s   $(ratio "$g" "$cp") x cp+sync   CPU $(median "${c_g[@]}") s   peak RSS $((rss_g / 1024)) MiB   kelvamor verified is $(ratio "$g" "$v") x faster"
  fi
  if ((reads)); then
    local r w c t
    rm -f "$work/cp.doc"; cp "$source" "$work/doc.doc"; sync
    read -r r w c t < <(syscalls sh -c "cp '$work/doc.doc' '$work/cp.doc' && sync '$work/cp.doc'")
    echo "  system calls, one run under strace -c -f: cp + sync: $r reads, $w writes, $c copies ($t calls in all)"
    rm -f "$work/cp.doc" "$work/doc.doc"
    cp "$source" "$work/doc.doc"; sync
    read -r r w c t < <(syscalls "$compact" -q "$work/doc.doc")
    released >/dev/null
    echo "  system calls, one run under strace -c -f: kelvamor-compact (verified): $r reads, $w writes, $c copies ($t calls in all)"
    rm -f "$work/doc.doc"
    if [[ -n $baseline_compact ]]; then
      cp "$source" "$work/doc.doc"; sync
      read -r r w c t < <(syscalls "$baseline_compact" -q "$work/doc.doc")
      compact=$baseline_compact released >/dev/null
      echo "  system calls, one run under strace -c -f: baseline (verified): $r reads, $w writes, $c copies ($t calls in all)"
      rm -f "$work/doc.doc"
    fi
  fi
}

if [[ -z $only || $only == big ]]; then
  big=$work/data/big-200mb.doc
  if [[ ! -f $big ]]; then
    echo "generating $big ..." >&2
    "$tools/mkcfb" "$big" --seed 7 --big-streams 6:30000000 --streams 400 --storages 20 --dead-fraction 0.15 \
      --layout interleaved --clsids --state-bits --times -q
  fi
  compare_big "200 MB document (6 x 30 MB + 400 streams, 20 storages, 15 % waste, fragmented)" "$big"
fi

if [[ -z $only || $only == small ]]; then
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
  names=("verified, 1 job" "--no-verify" "--jobs 2")
  flags=("" "--no-verify" "--jobs 2")
  programs=("$compact" "$compact" "$compact")
  small_times=("" "" "")
  if [[ -n $baseline_compact ]]; then
    names+=("baseline, verified, 1 job")
    flags+=("")
    programs+=("$baseline_compact")
    small_times+=("")
  fi
  base_each=(); base_batch=(); base_syncfs=()
  for ((i = 0; i < runs; i++)); do
    mkdir -p "$work/baseline"
    base_each+=("$("$baseline" each "$work/baseline")")
    base_batch+=("$("$baseline" batch "$work/baseline")")
    base_syncfs+=("$("$baseline" syncfs "$work/baseline")")
    for k in "${!names[@]}"; do
      rm -rf "$work/small-run"; cp -r "$small" "$work/small-run"; sync
      # shellcheck disable=SC2086
      read -r s _ o _ < <(measure "${programs[$k]}" -q ${flags[$k]} "$work/small-run")
      small_times[$k]+="$s "
      ((k == 0)) && small_out=$o
      rm -rf "$work/small-run"
    done
  done
  small_bytes=$(du -sb --exclude=.complete "$small" | cut -f1)
  echo "2,000 small documents: medians of $runs rounds; order: the three disk baselines, then kelvamor $(IFS=';' && echo "${names[*]}" | sed 's/;/, then /g')"
  for kind in each batch syncfs; do
    case $kind in
      each) t=$(median "${base_each[@]}"); how="fsync each, folder flushed per file" ;;
      batch) t=$(median "${base_batch[@]}"); how="fsync each, folder flushed per batch of 64" ;;
      syncfs) t=$(median "${base_syncfs[@]}"); how="one syncfs per batch of 64, folder flushed per batch" ;;
    esac
    echo "baseline: 2,000 files of 48 KiB, write + durable + rename, ${how}: ${t} s   $(python3 -c "print(f'{2000 / $t:.0f}')") files/s"
  done
  for k in "${!names[@]}"; do
    # shellcheck disable=SC2086
    t=$(median ${small_times[$k]})
    echo "2,000 small documents (${names[$k]}): ${t} s   $(python3 -c "print(f'{2000 / $t:.0f}')") files/s"
  done
  echo "  written (verified run): $(python3 -c "print(f'{$small_out * 512 / $small_bytes:.2f}')") x the documents' size"
fi

if ((huge)) || [[ $only == huge ]]; then
  hugefile=$work/data/huge-3gb.doc
  if [[ ! -f $hugefile ]]; then
    echo "generating $hugefile ..." >&2
    "$tools/mkcfb" "$hugefile" --seed 3000 --version 4 --big-streams 1:$((3000 * 1000 * 1000)) --dead-fraction 0.02 -q
  fi
  compare_big "3 GB version-4 document" "$hugefile" 3
fi
echo "load average at the end $(load) ($(uptime))"
