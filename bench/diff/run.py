#!/usr/bin/env python3
"""The checker's benchmark: measures and prints, checks nothing but that
every run ends as it must.

A class of 300 submissions is made in a temporary folder: answers to the
square exercise of tests/diff/programs (right in another order, a pixel
off, a side missing, in another colour, stopping with an error), and as many
copies of examples/flower.kos, a picture of arcs and circles that fills much
of the screen, changed here and there. kospeldiff checks each class against
its reference with all processors, with one, and with the traces compared.
Every configuration runs RUNS times, the configurations interleaved, and the
median is printed; every run's exit status must be 1 (some answers fail).

    bench/diff/run.py [BUILD_DIR]        (default: build)
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PROGRAMS = os.path.join(ROOT, "tests", "diff", "programs")
SUBMISSIONS = 300
RUNS = 5

SQUARE_ANSWERS = ["square.kos", "square_other_way.kos", "square_shifted.kos", "square_three_sides.kos",
                  "square_red.kos", "error.kos", "waits.kos"]


def make_class(folder, reference, answers):
    os.makedirs(folder)
    for i in range(SUBMISSIONS):
        text = answers[i % len(answers)]
        with open(os.path.join(folder, f"student{i:03}.kos"), "w") as f:
            f.write(f"[ submission {i} ]\n" + text)


def square_class(folder):
    answers = [open(os.path.join(PROGRAMS, name)).read() for name in SQUARE_ANSWERS]
    make_class(folder, "square.kos", answers)
    return os.path.join(PROGRAMS, "square.kos")


def flower_class(folder):
    reference = os.path.join(ROOT, "examples", "flower.kos")
    flower = open(reference).read()
    answers = [flower, flower.replace("ARC 150 120", "ARC 150 121"), flower.replace("FG 14", "FG 13"),
               flower.replace("CIRCLE 8", "CIRCLE 9"), flower.replace("ADD A 30", "ADD A 31")]
    make_class(folder, "flower.kos", answers)
    return reference


def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 1:
        raise SystemExit(f"{' '.join(command)}: exit status {done.returncode}, not 1\n{done.stderr.decode()}")
    return seconds


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    kospeldiff = os.path.join(build, "kospeldiff")
    cores = os.cpu_count()
    with tempfile.TemporaryDirectory() as work:
        classes = []
        for name, make in [("square", square_class), ("flower", flower_class)]:
            folder = os.path.join(work, name)
            classes.append((name, make(folder), folder))
        configurations = []
        for name, reference, folder in classes:
            configurations.append((f"{name}, --jobs {cores}", [kospeldiff, reference, folder]))
            configurations.append((f"{name}, --jobs {cores} --trace", [kospeldiff, "--trace", reference, folder]))
            configurations.append((f"{name}, --jobs 1", [kospeldiff, "--jobs", "1", reference, folder]))
        times = {label: [] for label, _ in configurations}
        for _ in range(RUNS):
            for label, command in configurations:
                times[label].append(timed(command))
    print(f"kospeldiff, {SUBMISSIONS} submissions against a reference; median of {RUNS} interleaved runs")
    print(f"{'class and options':<32} {'seconds':>8} {'per program':>12}")
    for label, _ in configurations:
        median = statistics.median(times[label])
        print(f"{label:<32} {median:>8.3f} {1000 * median / SUBMISSIONS:>9.2f} ms")


if __name__ == "__main__":
    main()
