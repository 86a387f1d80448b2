#!/usr/bin/env python3
"""Races another program's save against kelvamor-compact, a few hundred times, and counts lost changes.

Each trial gives a fresh copy of a bloated 1.7 MB document to kelvamor-compact and, after a random
pause of 0 to 45 ms, saves a new version of the document the way other programs do:
  - in place: the new version written over the old file without truncating it (as dd conv=notrunc);
  - by rename: the new version written to a file beside it and renamed over it (as editors and sync
    clients save).
Afterwards the document must hold the other program's version, either as that program left it or
compacted (when the save was complete before the compaction read the document). Anything else,
the compacted old version in particular, is a lost change. The compactor's status for the document
and its exit status are counted too: a document whose change it saw is "changed during compaction",
and the run then exits 1.

This is a stress script, not a test: it takes minutes. Usage:
  bench/replacement-race.py [--trials N] [--build-dir DIR] [--work DIR]
"""
import argparse
import collections
import os
import random
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def mkcfb(tools, path, seed):
    subprocess.run([os.path.join(tools, "mkcfb"), path, "--seed", str(seed), "--total-bytes", str(1700 * 1024),
                    "--streams", "120", "--storages", "6", "--dead-fraction", "0.2", "--layout", "interleaved",
                    "--clsids", "--times", "-q"], check=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def compacted(compact, work, content):
    path = os.path.join(work, "reference.doc")
    with open(path, "wb") as f:
        f.write(content)
    subprocess.run([compact, "-q", path], check=True)
    result = read(path)
    os.remove(path)
    return result


def write_in_place(path, content):
    fd = os.open(path, os.O_WRONLY)  # no O_TRUNC: the bytes are written over the old ones
    try:
        for offset in range(0, len(content), 65536):
            os.pwrite(fd, content[offset:offset + 65536], offset)
    finally:
        os.close(fd)


def save_by_rename(path, content):
    temporary = path + ".saving~"
    with open(temporary, "wb") as f:
        f.write(content)
    os.rename(temporary, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--trials", type=int, default=200, help="trials per way of saving")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build"))
    parser.add_argument("--work", default=None)
    parser.add_argument("--max-delay-ms", type=float, default=45.0)
    args = parser.parse_args()
    compact = os.path.join(os.path.abspath(args.build_dir), "bin", "kelvamor-compact")
    tools = os.path.join(os.environ.get("KELVAMOR_SHARED_DIR", os.path.join(ROOT, "..", "shared")), "tools")
    work = args.work or os.path.join(os.path.abspath(args.build_dir), "race-work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    old_path, new_path = os.path.join(work, "old.src"), os.path.join(work, "new.src")
    mkcfb(tools, old_path, 11)
    mkcfb(tools, new_path, 12)
    old, new = read(old_path), read(new_path)
    # What each way of saving leaves: in place, the new bytes over the old (a longer old tail stays).
    made = {"in place": new + old[len(new):], "by rename": new}
    accepted = {way: {content, compacted(compact, work, content)} for way, content in made.items()}
    old_compacted = compacted(compact, work, old)

    doc = os.path.join(work, "doc.doc")
    report = os.path.join(work, "report.tsv")
    rng = random.Random(2026)
    print(f"load average at start: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}"
          f" on {os.cpu_count()} cores")
    summary = {}
    for way, save in (("in place", write_in_place), ("by rename", save_by_rename)):
        statuses = collections.Counter()
        exits = collections.Counter()
        lost = lost_reported_compacted = 0
        started = time.monotonic()
        for _ in range(args.trials):
            with open(doc, "wb") as f:
                f.write(old)
            delay = rng.uniform(0, args.max_delay_ms) / 1000
            run = subprocess.Popen([compact, "-q", "--report", report, doc], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            time.sleep(delay)
            save(doc, made[way])
            exit_status = run.wait()
            status = "?"
            with open(report, encoding="utf-8", errors="replace") as f:
                for line in f:
                    cells = line.rstrip("\n").split("\t")
                    if not line.startswith("#") and len(cells) > 5:
                        status = cells[5]
            statuses[status] += 1
            exits[exit_status] += 1
            final = read(doc) if os.path.exists(doc) else None
            if final not in accepted[way]:
                lost += 1
                if status == "compacted":
                    lost_reported_compacted += 1
                kind = "the compacted old version" if final == old_compacted else "something else"
                print(f"  LOST ({way}, pause {delay * 1000:.1f} ms, status {status}): the document holds {kind}")
            leftovers = [n for n in os.listdir(work) if n.startswith(".kelvamor-")]
            if leftovers:
                print(f"  left behind: {leftovers}")
        elapsed = time.monotonic() - started
        summary[way] = (lost, lost_reported_compacted, statuses, exits, elapsed)
    for way, (lost, lost_compacted, statuses, exits, elapsed) in summary.items():
        print(f"{way}: {args.trials} trials in {elapsed:.0f} s, {lost} lost changes "
              f"({lost_compacted} of them reported compacted); statuses {dict(statuses)}; exit statuses {dict(exits)}")
    print(f"load average at the end: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}")
    return 1 if any(s[0] for s in summary.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
