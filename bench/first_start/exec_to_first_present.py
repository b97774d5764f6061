#!/usr/bin/env python3
"""Start of a fresh program process, as a user meets it: from the exec of r_yaxo3d (headless,
on a private copy of the release stage, the debug log on) to the first frame the window
layer presents, which it notes in the debug log on the steady clock. The first start on the
copy is the first after installation (it registers and copies components, builds caches) and
is reported apart; every run after it is a new process on the same copy. The runs alternate
with starts of `true` through the same exec path (the cost of starting any process here).

    exec_to_first_present.py STAGE [runs] [core]

Prints one line per run and min / median / max. The start's own pauses before its first
frame (1 ms before the main window's first load) are subtracted in the "beyond pauses"
figure; the target is at most 100 ms beyond them.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

START_PAUSES_MS = 1.0
LINE = re.compile(rb"first frame presented at (\d+) us of the steady clock")


def first_present(root, pin):
    log = os.path.join(root, "log", "vdebug.txt")
    if os.path.exists(log):
        os.remove(log)
    program = os.path.join(root, "Yaxo", "Yaxo", "r_yaxo3d")
    args = pin + [program, "--root", root, "--headless", "--exit-after", "3000"]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    t0 = time.monotonic_ns() // 1000
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    seen = None
    # Waits for the line (or the program's end), then for the program to end.
    while seen is None:
        try:
            with open(log, "rb") as f:
                m = LINE.search(f.read())
                if m:
                    seen = int(m.group(1))
        except FileNotFoundError:
            pass
        if seen is None and proc.poll() is not None:
            break
        time.sleep(0.005)
    proc.wait(timeout=60)
    if seen is None:
        raise SystemExit("the program presented no frame (exit %d)" % proc.returncode)
    return (seen - t0) / 1000.0


def plain_exec(pin):
    t0 = time.monotonic_ns()
    subprocess.run(pin + ["true"], check=True)
    return (time.monotonic_ns() - t0) / 1e6


def main():
    stage = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    pin = ["taskset", "-c", sys.argv[3]] if len(sys.argv) > 3 else []
    work = tempfile.mkdtemp(prefix="first_present.")
    starts, beyond, execs = [], [], []
    try:
        root = os.path.join(work, "root")
        shutil.copytree(stage, root, symlinks=True)
        # The debug log is on while this file lies in the program folder.
        open(os.path.join(root, "Yaxo", "Yaxo", "yxlog"), "w").close()
        print("first start after installation: %.1f ms to the first present" % first_present(root, pin), flush=True)
        for run in range(runs):
            ms = first_present(root, pin)
            plain = plain_exec(pin)
            starts.append(ms)
            beyond.append(ms - START_PAUSES_MS)
            execs.append(plain)
            print("run %d: exec to the first present %.1f ms (%.1f ms beyond the start's pauses); "
                  "exec of `true` %.1f ms" % (run + 1, ms, ms - START_PAUSES_MS, plain), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    fmt = lambda v: "%.1f / %.1f / %.1f" % (min(v), statistics.median(v), max(v))
    print("exec to the first present, ms (min / median / max): " + fmt(starts))
    print("beyond the start's pauses, ms: " + fmt(beyond) + " (target at most 100)")
    print("exec of `true`, ms: " + fmt(execs))


if __name__ == "__main__":
    main()
