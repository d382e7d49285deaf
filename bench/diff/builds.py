#!/usr/bin/env python3
"""Two builds of the checker side by side: a class of 300 with every report
(the page, the CSV file, the autograder's results), each class of run.py
checked by each build in turn, RUNS times interleaved, and the medians
printed with their ratio. Measures and prints; checks nothing but that every
run ends with exit status 1 (some answers fail), as run.py does.

The class is laid out as course systems hand it out, a folder a learner,
so that the walk of the folders, the choice of a learner's program and the
rows of every report are all in what is timed.

    bench/diff/builds.py OLD_BUILD_DIR NEW_BUILD_DIR
"""

import os
import statistics
import sys
import tempfile

import run

RUNS = int(os.environ.get("RUNS", "5"))


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    builds = [("before", sys.argv[1]), ("after", sys.argv[2])]
    with tempfile.TemporaryDirectory() as work:
        classes = []
        for name, make in [("house", run.house_class), ("square", run.square_class), ("flower", run.flower_class)]:
            folder = os.path.join(work, name)
            classes.append((name, make(folder), folder))
        times = {}
        for _ in range(RUNS):
            for name, reference, folder in classes:
                for label, build in builds:
                    reports = os.path.join(work, f"reports-{label}-{name}")
                    command = [os.path.join(build, "kospeldiff"), "--report", reports, "--csv", reports + ".csv",
                               "--gradescope", reports + ".json", reference, folder]
                    times.setdefault((name, label), []).append(run.timed(command))
    print(f"kospeldiff, {run.SUBMISSIONS} submissions with every report; median of {RUNS} interleaved runs "
          f"on {os.cpu_count()} processors")
    print(f"{'class':<10} {'before s':>9} {'after s':>9} {'after/before':>13}")
    for name, _, _ in classes:
        before = statistics.median(times[(name, "before")])
        after = statistics.median(times[(name, "after")])
        print(f"{name:<10} {before:>9.3f} {after:>9.3f} {after / before:>13.2f}")


if __name__ == "__main__":
    main()
