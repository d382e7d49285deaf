#!/usr/bin/env python3
"""The drawing benchmark: measures and prints, checks nothing.

kospelpng draws 100,000 lines of typical length (lines.kos), 10,000 circles
and ellipses, some partly or far off the screen (figures.kos), and both
together (mixed.kos); the same lines with the pen up give the cost of the
interpreter alone. Then kospel draws mixed.kos in a window on an Xvfb screen
of its own, timed from X events by window_timer.c: the window's mapping, a
key sent at that moment (kept, it ends the final wait), and the exit. Times
are medians of interleaved runs, every exit status checked.

    bench/draw/run.py [BUILD_DIR]        (default: build)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "window"))
from xvfb import Xvfb, XvfbError  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ROUNDS = 11
sys.path.insert(0, os.path.dirname(HERE))
import timing  # noqa: E402  (bench/timing.py)


def start_xvfb():
    try:
        return Xvfb(640, 480, 10)
    except XvfbError as error:
        raise SystemExit(str(error)) from error


def build_window_timer(folder):
    """The X client that times kospel from its window's events, or None."""
    if shutil.which("cc") is None:
        return None
    timer = os.path.join(folder, "window_timer")
    done = subprocess.run(["cc", "-O2", "-o", timer, os.path.join(HERE, "window_timer.c"), "-lX11"],
                          capture_output=True)
    return timer if done.returncode == 0 else None


def window_run(timer, kospel, source, display):
    """Milliseconds until the window was mapped and until kospel exited, from
    X events: the timer sends the key as soon as the window is mapped."""
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    done = subprocess.run([timer, kospel, source], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=120)
    if done.returncode != 0:
        raise SystemExit(f"kospel under the window timer failed: {done.stderr}")
    mapped, total = (float(v) for v in done.stdout.split())
    return mapped, total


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

        sources = {"lines": lines, "pen up": pen_up, "figures": os.path.join(HERE, "figures.kos"),
                   "mixed": os.path.join(HERE, "mixed.kos"), "empty": empty}
        t = timing.interleaved_medians({name: [kospelpng, source, image] for name, source in sources.items()},
                                       rounds=ROUNDS)

        print("kospelpng (median of %d interleaved runs, wall clock, start to exit, PNG written):" % ROUNDS)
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

        timer = build_window_timer(work) if shutil.which("Xvfb") else None
        if not (os.access(kospel, os.X_OK) and timer):
            print("kospel in a window: skipped (no kospel, Xvfb, or a C compiler with Xlib)")
            return 0
        runs = {"mixed": [], "empty": [], "png": []}
        with start_xvfb() as xvfb:
            display = xvfb.display
            # Interleaved with kospelpng on the same program, so that both
            # see the same load.
            for round_index in range(ROUNDS + 1):
                mixed = window_run(timer, kospel, sources["mixed"], display)
                empty_run = window_run(timer, kospel, empty, display)
                png = timing.run_once([kospelpng, sources["mixed"], image]) * 1000
                if round_index > 0:
                    runs["mixed"].append(mixed)
                    runs["empty"].append(empty_run)
                    runs["png"].append(png)
        shown = statistics.median(m for m, _ in runs["mixed"] + runs["empty"])
        w_mixed = statistics.median(total for _, total in runs["mixed"])
        w_empty = statistics.median(total for _, total in runs["empty"])
        png_mixed = statistics.median(runs["png"])
        print("kospel in a window on Xvfb (median of %d interleaved runs, timed from X events: the key is sent"
              " when the window is mapped):" % ROUNDS)
        print(f"  window mapped after:              {shown:8.1f} ms  (aim: at most 20)")
        print(f"  empty program, start to exit:     {w_empty:8.1f} ms")
        print(f"  mixed, 110,000 primitives:        {w_mixed:8.1f} ms  (kospelpng beside it: {png_mixed:.1f} ms)")
        print(f"  ratio kospel/kospelpng, mixed:    {w_mixed / png_mixed:8.2f}  (aim: at most 1.2)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
