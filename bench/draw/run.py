#!/usr/bin/env python3
"""The drawing benchmark: measures and prints, checks nothing.

kospelpng draws 100,000 lines of typical length (lines.kos), 10,000 circles
and ellipses, some partly or far off the screen (figures.kos), and both
together (mixed.kos); the same lines with the pen up give the cost of the
interpreter alone. Then kospel draws mixed.kos in a window on an Xvfb screen
of its own, a key being sent as soon as the window is there (it is kept and
ends the final wait), timed from start to exit. Times are the best of five.

    bench/draw/run.py [BUILD_DIR]        (default: build)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "window"))
from xvfb import Xvfb, XvfbError  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RUNS = 5


def best_of(run):
    return min(run() for _ in range(RUNS))


def timed(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)
    return time.perf_counter() - start


def start_xvfb():
    try:
        return Xvfb(640, 480, 10)
    except XvfbError as error:
        raise SystemExit(str(error)) from error


def window_run(kospel, source, display):
    """Seconds from start to exit, the key sent once the window exists."""
    env = dict(os.environ, DISPLAY=display)
    env.pop("SDL_VIDEODRIVER", None)
    title = os.path.basename(source)
    start = time.perf_counter()
    process = subprocess.Popen([kospel, source], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL)
    while process.poll() is None:
        found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=env,
                               capture_output=True).stdout.strip()
        if found:
            subprocess.run(["xdotool", "key", "space"], env=env, check=True)
            break
        time.sleep(0.005)
    process.wait(timeout=120)
    elapsed = time.perf_counter() - start
    if process.returncode != 0:
        raise SystemExit(f"kospel ended with {process.returncode}")
    return elapsed


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    kospelpng = os.path.join(build, "kospelpng")
    kospel = os.path.join(build, "kospel")
    if not os.access(kospelpng, os.X_OK):
        raise SystemExit(f"no {kospelpng}: build first")

    with tempfile.TemporaryDirectory(prefix="kospel-bench-") as work:
        image = os.path.join(work, "out.png")
        lines = os.path.join(HERE, "lines.kos")
        pen_up = os.path.join(work, "lines-pen-up.kos")
        with open(lines) as f:
            text = f.read()
        # The same program with the pen lifted before the first line: it is
        # interpreted alike and draws nothing.
        with open(pen_up, "w") as f:
            f.write(text.replace("ASSIGN I 0", "PENUP ASSIGN I 0", 1))
        empty = os.path.join(work, "empty.kos")
        open(empty, "w").close()

        t = {}
        for name, source in [("lines", lines), ("pen up", pen_up),
                             ("figures", os.path.join(HERE, "figures.kos")),
                             ("mixed", os.path.join(HERE, "mixed.kos")), ("empty", empty)]:
            t[name] = best_of(lambda: timed([kospelpng, source, image]))

        print("kospelpng (best of %d, wall clock, start to exit, PNG written):" % RUNS)
        print(f"  empty program:                    {t['empty'] * 1000:8.1f} ms")
        print(f"  100,000 lines:                    {t['lines'] * 1000:8.1f} ms  "
              f"{100000 / t['lines'] / 1e6:6.2f} million lines/s")
        print(f"  the same with the pen up:         {t['pen up'] * 1000:8.1f} ms  (interpreter alone)")
        drawing = max(t["lines"] - t["pen up"], 1e-9)
        print(f"  drawing the lines alone:          {drawing * 1000:8.1f} ms  "
              f"{100000 / drawing / 1e6:6.2f} million lines/s")
        print(f"  10,000 circles and ellipses:      {t['figures'] * 1000:8.1f} ms  "
              f"{10000 / t['figures'] / 1e3:6.1f} thousand figures/s")
        print(f"  mixed, 110,000 primitives:        {t['mixed'] * 1000:8.1f} ms  "
              f"{110000 / t['mixed'] / 1e6:6.2f} million primitives/s")

        if not (os.access(kospel, os.X_OK) and shutil.which("Xvfb") and shutil.which("xdotool")):
            print("kospel in a window: skipped (no kospel, Xvfb or xdotool)")
            return 0
        with start_xvfb() as xvfb:
            w_mixed = best_of(lambda: window_run(kospel, os.path.join(HERE, "mixed.kos"), xvfb.display))
            w_empty = best_of(lambda: window_run(kospel, empty, xvfb.display))
        print("kospel in a window on Xvfb (best of %d, start to exit, key sent when the window appears):" % RUNS)
        print(f"  empty program:                    {w_empty * 1000:8.1f} ms")
        print(f"  mixed, 110,000 primitives:        {w_mixed * 1000:8.1f} ms")
        print(f"  ratio kospel/kospelpng, mixed:    {w_mixed / t['mixed']:8.2f}  (aim: at most 1.5)")
        print(f"  ratio less each one's empty run:  "
              f"{(w_mixed - w_empty) / max(t['mixed'] - t['empty'], 1e-9):8.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
