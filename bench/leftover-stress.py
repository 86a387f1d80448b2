#!/usr/bin/env python3
"""Kills kelvamor-compact at random moments, runs it again, and counts what was left behind.

For each way of putting documents in place (the atomic exchange with unnamed new files, and the
named fallback of file systems without O_TMPFILE and RENAME_EXCHANGE, stood for by the LD_PRELOAD
shim named-fallback-shim.c), each round gives a fresh folder of bloated documents to one run, kills
it with SIGKILL after a random pause within the time a whole run takes, counts the files named as
our temporaries, then runs again without a kill and counts them once more (must be 0), and checks
that every document is whole and logically the original (cfbcmp). Then it races saves of another
program against the named fallback with replacement-race.py (lost changes must be 0).

This is a stress script, not a test: it takes minutes. Usage:
  bench/leftover-stress.py [--rounds N] [--documents N] [--jobs N] [--race-trials N] [--build-dir DIR]
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.dirname(os.path.abspath(__file__))


def load():
    return "{:.2f} {:.2f} {:.2f}".format(*os.getloadavg())


def temporaries(folder):
    return [n for n in os.listdir(folder) if n.startswith(".kelvamor-") and n.endswith(".tmp")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=25, help="killed runs per way of replacing")
    parser.add_argument("--documents", type=int, default=6)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--race-trials", type=int, default=50, help="trials per way of saving, 0 for none")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    compact = os.path.join(build, "bin", "kelvamor-compact")
    tools = os.path.join(os.environ.get("KELVAMOR_SHARED_DIR", os.path.join(ROOT, "..", "shared")), "tools")
    work = os.path.join(build, "leftover-stress")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shim = os.path.join(work, "named-fallback-shim.so")
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", shim, os.path.join(BENCH, "named-fallback-shim.c"), "-ldl"],
                   check=True)

    print("command:", " ".join([os.path.relpath(sys.argv[0], ROOT)] + sys.argv[1:]))
    print(f"rounds {args.rounds} per way, {args.documents} documents, jobs {args.jobs}, race trials {args.race_trials}")
    print(f"load average at start: {load()} on {os.cpu_count()} cores")
    sources = os.path.join(work, "sources")
    os.makedirs(sources)
    for i in range(args.documents):
        subprocess.run([os.path.join(tools, "mkcfb"), os.path.join(sources, f"d{i}.doc"), "--seed", str(100 + i),
                        "--total-bytes", str(1500 * 1024), "--streams", "80", "--dead-fraction", "0.3",
                        "--layout", "interleaved", "-q"], check=True)

    ways = {"exchange": dict(os.environ), "named fallback": dict(os.environ, LD_PRELOAD=shim)}
    rng = random.Random(2026)
    failures = 0
    for way, env in ways.items():
        folder = os.path.join(work, "docs")
        command = [compact, "-q", "--jobs", str(args.jobs), folder]
        # How long a whole run takes: the kills fall anywhere within it.
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(sources, folder)
        started = time.monotonic()
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        whole_run = time.monotonic() - started
        after_kill = after_second = not_whole = killed_done = 0
        worst = 0
        for _ in range(args.rounds):
            shutil.rmtree(folder, ignore_errors=True)
            shutil.copytree(sources, folder)
            run = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, whole_run))
            if run.poll() is None:
                run.send_signal(signal.SIGKILL)
            else:
                killed_done += 1
            run.wait()
            left = len(temporaries(folder))
            after_kill += left
            worst = max(worst, left)
            subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            after_second += len(temporaries(folder))
            for i in range(args.documents):
                name = f"d{i}.doc"
                same = subprocess.run([os.path.join(tools, "cfbcmp"), "-q", os.path.join(sources, name),
                                       os.path.join(folder, name)], stdout=subprocess.DEVNULL).returncode == 0
                not_whole += 0 if same else 1
        print(f"{way}: a whole run takes {whole_run * 1000:.0f} ms; {args.rounds} kills ({killed_done} came after the "
              f"run ended): {after_kill} leftovers after the kills (at most {worst} at once), {after_second} after "
              f"the second runs, {not_whole} documents not whole or not the original's content")
        failures += after_second + not_whole

    if args.race_trials > 0:
        print(f"named fallback against another program's saves ({args.race_trials} trials per way of saving):",
              flush=True)
        race = subprocess.run([sys.executable, os.path.join(BENCH, "replacement-race.py"), "--trials",
                               str(args.race_trials), "--build-dir", build, "--work", os.path.join(work, "race")],
                              env=dict(os.environ, LD_PRELOAD=shim))
        failures += race.returncode
    print(f"load average at the end: {load()}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
