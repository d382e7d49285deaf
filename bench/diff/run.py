#!/usr/bin/env python3
"""The checker's benchmark: measures and prints, checks nothing but that
every run ends as it must.

Classes of 300 submissions are made in a temporary folder, one subfolder a
learner as course systems hand them out: answers to the house exercise of
tests/diff/programs/house (right in other orders, a pixel off, a door
without its top, a red roof, drawn five times over, empty, misspelt), the
same class with one endless loop among them, answers to the square exercise,
and as many copies of examples/flower.kos, a picture of arcs and circles
that fills much of the screen, changed here and there. kospeldiff checks
them with all processors, with the report, the CSV file and the
autograder's results written, with the traces compared, and with one
processor. Every configuration runs RUNS times, the configurations
interleaved, and the median is printed; every run's exit status must be 1
(some answers fail).

    bench/diff/run.py [BUILD_DIR]...     (default: build)

With several build folders (one of an earlier commit, say) each
configuration runs with each build's kospeldiff, all interleaved, so that
the figures of two versions compare under the same load. The clock class
(tests/diff/programs/clock) runs with its rubric where the build takes one.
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
RUNS = int(os.environ.get("RUNS", "5"))

SQUARE_ANSWERS = ["square.kos", "square_other_way.kos", "square_shifted.kos", "square_three_sides.kos",
                  "square_red.kos", "error.kos", "waits.kos"]
HOUSE_ANSWERS = ["turtle.kos", "roof_140.kos", "door_first.kos", "door_last.kos", "door_no_top.kos",
                 "roof_red.kos", "roof_high.kos", "five_times.kos", "nothing.kos", "typo.kos"]


def make_class(folder, answers, endless=None):
    os.makedirs(folder)
    for i in range(SUBMISSIONS):
        text = endless if endless is not None and i == SUBMISSIONS // 2 else answers[i % len(answers)]
        os.makedirs(os.path.join(folder, f"learner{i:03}"))
        with open(os.path.join(folder, f"learner{i:03}", "answer.kos"), "w") as f:
            f.write(f"[ submission {i} ]\n" + text)


def read(*parts):
    with open(os.path.join(*parts)) as f:
        return f.read()


def house_class(folder):
    make_class(folder, [read(PROGRAMS, "house", "answers", name) for name in HOUSE_ANSWERS])
    return os.path.join(PROGRAMS, "house", "house.kos")


def house_class_with_an_endless_loop(folder):
    make_class(folder, [read(PROGRAMS, "house", "answers", name) for name in HOUSE_ANSWERS],
               endless=read(PROGRAMS, "house", "answers", "endless.kos"))
    return os.path.join(PROGRAMS, "house", "house.kos")


def square_class(folder):
    make_class(folder, [read(PROGRAMS, name) for name in SQUARE_ANSWERS])
    return os.path.join(PROGRAMS, "square.kos")


def flower_class(folder):
    reference = os.path.join(ROOT, "examples", "flower.kos")
    flower = read(reference)
    answers = [flower, flower.replace("ARC 150 120", "ARC 150 121"), flower.replace("FG 14", "FG 13"),
               flower.replace("CIRCLE 8", "CIRCLE 9"), flower.replace("ADD A 30", "ADD A 31")]
    make_class(folder, answers)
    return reference


def clock_class(folder):
    make_class(folder, [read(PROGRAMS, "clock", "answers", name)
                        for name in sorted(os.listdir(os.path.join(PROGRAMS, "clock", "answers")))])
    return os.path.join(PROGRAMS, "clock", "clock.kos")


def takes_rubric(kospeldiff):
    done = subprocess.run([kospeldiff, "--help"], capture_output=True)
    return b"--rubric" in done.stdout


def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 1:
        raise SystemExit(f"{' '.join(command)}: exit status {done.returncode}, not 1\n{done.stderr.decode()}")
    return seconds


def main():
    builds = sys.argv[1:] or [os.path.join(ROOT, "build")]
    cores = os.cpu_count()
    with tempfile.TemporaryDirectory() as work:
        classes = []
        for name, make in [("house", house_class), ("house, one endless", house_class_with_an_endless_loop),
                           ("square", square_class), ("flower", flower_class), ("clock", clock_class)]:
            folder = os.path.join(work, name.replace(" ", "_").replace(",", ""))
            classes.append((name, make(folder), folder))
        configurations = []
        os.makedirs(os.path.join(work, "reports"))
        for build_index, build in enumerate(builds):
            kospeldiff = os.path.join(build, "kospeldiff")
            tag = f" [{build_index + 1}]" if len(builds) > 1 else ""
            rubric = ["--rubric", os.path.join(PROGRAMS, "clock", "rubric.toml")] if takes_rubric(kospeldiff) else []
            for name, reference, folder in classes:
                configurations.append((f"{name}, --jobs {cores}{tag}", [kospeldiff, reference, folder]))
                reports = os.path.join(work, "reports", f"{os.path.basename(folder)}{build_index}")
                configurations.append((f"{name}, with every report{tag}",
                                       [kospeldiff, "--report", reports, "--csv", reports + ".csv",
                                        "--gradescope", reports + ".json"] + (rubric if name == "clock" else []) +
                                       [reference, folder]))
                if name in ("square", "flower"):
                    configurations.append((f"{name}, --trace{tag}", [kospeldiff, "--trace", reference, folder]))
                    configurations.append((f"{name}, --jobs 1{tag}", [kospeldiff, "--jobs", "1", reference, folder]))
        times = {label: [] for label, _ in configurations}
        for _ in range(RUNS):
            for label, command in configurations:
                times[label].append(timed(command))
    print(f"kospeldiff, {SUBMISSIONS} submissions against a reference; median of {RUNS} interleaved runs "
          f"on {cores} processors")
    for index, build in enumerate(builds):
        if len(builds) > 1:
            print(f"[{index + 1}] {build}")
    print(f"{'class and options':<44} {'seconds':>8} {'per program':>12}")
    for label, _ in configurations:
        median = statistics.median(times[label])
        print(f"{label:<44} {median:>8.3f} {1000 * median / SUBMISSIONS:>9.2f} ms")


if __name__ == "__main__":
    main()
