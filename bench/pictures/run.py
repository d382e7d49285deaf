#!/usr/bin/env python3
"""The pictures benchmark: measures and prints, checks nothing but that every
run ended with status 0.

kospelpng, kospelsvg and kospelgif each draw the 100,000 lines of
bench/draw/lines.kos (and the 10,000 figures of bench/draw/figures.kos),
their runs interleaved, so that a slower moment of the machine falls on all
three alike. Times are wall clock from start to exit, the median of the
rounds; the ratios are to kospelpng's median (the aims: kospelsvg within 2x,
kospelgif within 3x). Then, where Debian's chromium is installed, how long
it takes headless to open the 100,000-line SVG and save a screenshot of it,
beside the same for an empty SVG (the browser's own start).

    bench/pictures/run.py [BUILD_DIR] [ROUNDS]     (defaults: build, 11)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PROGRAMS = ["kospelpng", "kospelsvg", "kospelgif"]
WORK = [("100,000 lines", os.path.join(ROOT, "bench", "draw", "lines.kos")),
        ("10,000 figures", os.path.join(ROOT, "bench", "draw", "figures.kos"))]


def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(command)} ended with {done.returncode}: {done.stderr!r}")
    return elapsed


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    for program in PROGRAMS:
        if not os.access(os.path.join(build, program), os.X_OK):
            raise SystemExit(f"no {os.path.join(build, program)}: build first")
    with tempfile.TemporaryDirectory(prefix="kospel-bench-") as work:
        print(f"median of {rounds} interleaved runs, wall clock, start to exit, picture written")
        print("| work | kospelpng | kospelsvg | kospelgif | svg / png | gif / png | SVG size | GIF size |")
        print("|---|---|---|---|---|---|---|---|")
        for name, source in WORK:
            times = {program: [] for program in PROGRAMS}
            for _ in range(rounds):
                for program in PROGRAMS:
                    image = os.path.join(work, "out." + program[-3:])
                    times[program].append(timed([os.path.join(build, program), source, image]))
            median = {program: statistics.median(times[program]) for program in PROGRAMS}
            sizes = {kind: os.path.getsize(os.path.join(work, "out." + kind)) for kind in ["svg", "gif"]}
            print(f"| {name} | {median['kospelpng'] * 1000:.1f} ms | {median['kospelsvg'] * 1000:.1f} ms | "
                  f"{median['kospelgif'] * 1000:.1f} ms | {median['kospelsvg'] / median['kospelpng']:.2f}x | "
                  f"{median['kospelgif'] / median['kospelpng']:.2f}x | {sizes['svg'] / 1e6:.2f} MB | "
                  f"{sizes['gif'] / 1e3:.0f} kB |")
        browser = shutil.which("chromium")
        if browser is None:
            print("chromium: skipped (not installed)")
            return 0
        svg = os.path.join(work, "lines.svg")
        subprocess.run([os.path.join(build, "kospelsvg"), WORK[0][1], svg], check=True)
        empty = os.path.join(work, "empty.svg")
        with open(empty, "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="640" height="480"/>\n')
        shot = "--screenshot=" + os.path.join(work, "shot.png")
        opened = {svg: [], empty: []}
        for _ in range(5):
            for picture in opened:
                opened[picture].append(timed([browser, "--headless=new", "--no-sandbox", "--disable-gpu", shot,
                                              "--window-size=640,480", "file://" + picture]))
        print(f"chromium, headless, opening and saving a screenshot (median of 5): the 100,000-line SVG "
              f"{statistics.median(opened[svg]):.2f} s, an empty SVG {statistics.median(opened[empty]):.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
