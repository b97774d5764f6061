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
figure; the target is at most 100 ms beyond them. The first frame is the splash; the main
page follows once the logo has sounded: the time to the main loop's start (its line in the
debug log, taken from the log's modification time) is printed beside it with the logo's
length, the splash's own pause.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import wave

START_PAUSES_MS = 1.0
LINE = re.compile(rb"first frame presented at (\d+) us of the steady clock")
MAIN_LOOP = b"main loop: running"


def first_present(root, pin):
    log = os.path.join(root, "log", "vdebug.txt")
    if os.path.exists(log):
        os.remove(log)
    program = os.path.join(root, "Yaxo", "Yaxo", "r_yaxo3d")
    args = pin + [program, "--root", root, "--headless", "--exit-after", "3000"]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    t0 = time.monotonic_ns() // 1000
    wall0 = time.time_ns()
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    seen = main_loop = None
    # Waits for both lines (or the program's end), then for the program to end.
    while seen is None or main_loop is None:
        try:
            with open(log, "rb") as f:
                text = f.read()
                changed = os.fstat(f.fileno()).st_mtime_ns
            m = LINE.search(text)
            if m:
                seen = int(m.group(1))
            if main_loop is None and MAIN_LOOP in text:
                main_loop = (changed - wall0) / 1e6
        except FileNotFoundError:
            pass
        if proc.poll() is not None:
            break
        time.sleep(0.002)
    proc.wait(timeout=60)
    if seen is None or main_loop is None:
        raise SystemExit("the program presented no frame or never ran its main loop (exit %d)" % proc.returncode)
    return (seen - t0) / 1000.0, main_loop


def logo_ms(root):
    with wave.open(os.path.join(root, "Yaxo", "Yaxo", "logo.wav"), "rb") as w:
        return 1000.0 * w.getnframes() / w.getframerate()


def plain_exec(pin):
    t0 = time.monotonic_ns()
    subprocess.run(pin + ["true"], check=True)
    return (time.monotonic_ns() - t0) / 1e6


def main():
    stage = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    pin = ["taskset", "-c", sys.argv[3]] if len(sys.argv) > 3 else []
    work = tempfile.mkdtemp(prefix="first_present.")
    starts, beyond, execs, mains = [], [], [], []
    try:
        root = os.path.join(work, "root")
        shutil.copytree(stage, root, symlinks=True)
        # The debug log is on while this file lies in the program folder.
        open(os.path.join(root, "Yaxo", "Yaxo", "yxlog"), "w").close()
        print("first start after installation: %.1f ms to the first present" % first_present(root, pin)[0], flush=True)
        logo = logo_ms(root)
        for run in range(runs):
            ms, main_page = first_present(root, pin)
            plain = plain_exec(pin)
            starts.append(ms)
            beyond.append(ms - START_PAUSES_MS)
            execs.append(plain)
            mains.append(main_page)
            print("run %d: exec to the first present %.1f ms (%.1f ms beyond the start's pauses); "
                  "to the main loop %.1f ms (the logo sounds %.0f ms); exec of `true` %.1f ms"
                  % (run + 1, ms, ms - START_PAUSES_MS, main_page, logo, plain), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    fmt = lambda v: "%.1f / %.1f / %.1f" % (min(v), statistics.median(v), max(v))
    print("exec to the first present, ms (min / median / max): " + fmt(starts))
    print("beyond the start's pauses, ms: " + fmt(beyond) + " (target at most 100)")
    print("exec to the main loop, ms: " + fmt(mains))
    print("exec of `true`, ms: " + fmt(execs))


if __name__ == "__main__":
    main()
