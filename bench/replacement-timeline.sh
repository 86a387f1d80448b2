#!/usr/bin/env bash
# Where the time of one large document's replacement goes: runs kelvamor-compact over a copy of a
# document under strace, tracing only the few system calls that mark the replacement's steps (the
# others go untraced through a seccomp filter, so the run keeps its speed), and prints when each
# step began, in seconds from the program's start:
#   opened     the document is opened (before: the program's start)
#   new file   the unnamed new file is made (before: the document's tables read, the copy planned)
#   write-back the system is asked to write a large span of the new file back (for a fragmented
#              document, once, with the copy mostly done)
#   helpers    the next thread started: for a fragmented document, the read-back check's second
#              reader (the copy done)
#   durable    the new file is flushed (the read-back check done)
#   swapped    the new file takes the document's place
#   end        the program ends (after the swap; for a large document the old content's blocks
#              are freed by a closing process of the program's own, which the program does not
#              wait for)
#   freed      that closing process ends: the old content's blocks are freed
# Usage: bench/replacement-timeline.sh [ROUNDS [DOCUMENT]]  (default: 3 rounds, the 200 MB
# fragmented document of bench/compaction-bench.sh, which that script generates). Needs strace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
document=${2:-$root/build/bench-work/data/big-200mb.doc}
compact=$root/build/bin/kelvamor-compact
[[ -x $compact ]] || { echo "build kelvamor-compact first" >&2; exit 2; }
[[ -f $document ]] || { echo "no $document (bench/compaction-bench.sh --only big makes it)" >&2; exit 2; }
command -v strace >/dev/null || { echo "needs strace" >&2; exit 2; }
work=$(mktemp -d "$(dirname "$document")/timeline.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "machine: $(nproc) cores, load average at start $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds of $document"
for ((round = 1; round <= rounds; round++)); do
  cp "$document" "$work/doc.doc"
  sync
  strace --seccomp-bpf -f -ttt -e trace=execve,openat,sync_file_range,clone,clone3,fsync,renameat2,exit_group \
    -e signal=none -o "$work/trace" "$compact" -q "$work/doc.doc"
  python3 - "$work/trace" "$round" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
def at(line): return float(line.split()[1])
start = at(lines[0])
marks, seen = [], set()
def mark(name, line):
    if name not in seen:
        seen.add(name)
        marks.append(f"{name} {at(line) - start:.3f}")
for line in lines:
    if 'doc.doc"' in line and 'openat' in line: mark('opened', line)
    elif 'O_TMPFILE' in line: mark('new file', line)
    elif re.search(r'sync_file_range\(\d+, [1-9]', line): mark('write-back', line)
    elif 'clone3' in line and 'write-back' in seen and 'helpers' not in seen: mark('helpers', line)
    elif re.search(r' fsync\(', line) and 'durable' not in seen: mark('durable', line)
    elif 'renameat2' in line: mark('swapped', line)
program = lines[0].split()[0]
timed = [l for l in lines if l.split()[1][0].isdigit()]
ends = [l for l in timed if l.split()[0] == program and ('exit_group' in l or '+++ exited' in l)]
marks.append(f"end {at(ends[-1] if ends else timed[-1]) - start:.3f}")
# The closing process: the last process started with clone (not clone3, the threads' call).
children = [l.split()[-1] for l in timed if re.search(r' clone(\(| resumed>)', l) and l.split()[-1].isdigit()]
freed = [l for l in timed if children and l.split()[0] == children[-1] and '+++ exited' in l]
if freed:
    marks.append(f"freed {at(freed[-1]) - start:.3f}")
print(f"round {sys.argv[2]}: " + ", ".join(marks))
PY
done
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
