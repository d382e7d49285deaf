#!/usr/bin/env python3
"""The Python package's benchmark: measures and prints, checks nothing.

A run through Python, kospel.run(text).png(), against kospelpng writing the
same PNG, on a million drawing steps (million.kos) and on the drawing
benchmark's lines and figures (bench/draw/mixed.kos): the package's time
measured inside one Python process (the run and the PNG, as a notebook or a
grader pays them), and a whole `python3 -c` process beside it (Python's own
start and the import included). Then the memory of reading a million events
with kospel.events(): the peak resident memory of a process that reads
them, beside one that only imports kospel. Times are medians of interleaved
runs; every run's exit status is checked, and the PNGs are compared.

    bench/python/run.py [BUILD_DIR]        (default: build; the package is
                                            taken from BUILD_DIR/python)
"""

import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ROUNDS = 15
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable

# Just over a million events: 200 x 1000 turns of a loop, each its header,
# a FORWARD, a TURN, an ADD and its end.
MILLION_EVENTS = "ASSIGN I 0 { I < 200 ? ASSIGN J 0 { J < 1000 ? FORWARD 1 TURN 1 ADD J 1 } ADD I 1 }"


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed_process(command, env=None):
    """Wall-clock and processor seconds of one run of the command."""
    cpu = children_cpu()
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, env=env, check=False)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{command[0]} ended with status {done.returncode}: {done.stderr.decode(errors='replace')}")
    return elapsed, children_cpu() - cpu


def peak_memory(code, env):
    """The peak resident memory, in MiB, of a Python process running code."""
    done = subprocess.run([PYTHON, "-c", code + "\nimport resource, sys\n"
                           "sys.stdout.write(str(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))"],
                          capture_output=True, text=True, env=env, check=False)
    if done.returncode != 0:
        sys.exit(f"the memory run failed: {done.stderr}")
    return int(done.stdout.rsplit("\n", 1)[-1]) / 1024


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    kospelpng = os.path.join(build, "kospelpng")
    package = os.path.join(build, "python")
    if not os.access(kospelpng, os.X_OK) or not os.path.isdir(os.path.join(package, "kospel")):
        raise SystemExit(f"no {kospelpng} or {package}/kospel: build first")
    sys.path.insert(0, package)
    import kospel

    env = dict(os.environ, PYTHONPATH=package)
    programs = {
        "a million steps drawn (million.kos)": os.path.join(HERE, "million.kos"),
        "100,000 lines and 10,000 figures (bench/draw/mixed.kos)": os.path.join(ROOT, "bench", "draw", "mixed.kos"),
    }
    print(f"Medians of {ROUNDS} interleaved runs (after one to warm up), seconds of wall clock, and in")
    print("brackets of processor time (user and system), which a busy machine disturbs less.\n")
    print("| work | kospelpng | kospel.run(...).png() in Python | ratio | python3 -c process | ratio |")
    print("|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory(prefix="kospel-bench-") as work:
        for name, path in programs.items():
            with open(path, "rb") as file:
                text = file.read()
            image = os.path.join(work, "out.png")
            # No step limit, as kospelpng has none.
            script = f"import kospel\nkospel.run(open({path!r}, 'rb').read(), max_steps=None).png()"
            times = {"png": [], "inside": [], "process": []}
            for round_index in range(ROUNDS + 1):
                png_time = timed_process([kospelpng, path, image])
                cpu = time.process_time()
                start = time.perf_counter()
                result = kospel.run(text, max_steps=None)
                picture = result.png()
                inside = (time.perf_counter() - start, time.process_time() - cpu)
                if not result.ok:
                    sys.exit(f"{name}: {result.error or result.ending}")
                process = timed_process([PYTHON, "-c", script], env=env)
                if round_index == 0:
                    with open(image, "rb") as file:
                        if file.read() != picture:
                            sys.exit(f"{name}: the PNGs differ")
                    continue
                times["png"].append(png_time)
                times["inside"].append(inside)
                times["process"].append(process)
            png, inside, process = (
                [statistics.median(t[i] for t in times[k]) for i in (0, 1)] for k in ("png", "inside", "process"))
            print(f"| {name} | {png[0]:.4f} ({png[1]:.4f}) | {inside[0]:.4f} ({inside[1]:.4f}) | "
                  f"{inside[0] / png[0]:.2f}x ({inside[1] / png[1]:.2f}x) | {process[0]:.4f} ({process[1]:.4f}) | "
                  f"{process[0] / png[0]:.2f}x ({process[1] / png[1]:.2f}x) |")

    read_all = ("import kospel\nn = 0\nfor event in kospel.events(" + repr(MILLION_EVENTS) + ", max_steps=None):\n"
                "    n += 1\n"
                "assert n > 1000000, n")
    baseline = peak_memory("import kospel", env)
    timings = []
    peaks = []
    for _ in range(3):
        start = time.perf_counter()
        peaks.append(peak_memory(read_all, env))
        timings.append(time.perf_counter() - start)
    peak = statistics.median(peaks)
    print()
    print("| events() over a million events | peak resident memory | above `import kospel` | seconds |")
    print("|---|---|---|---|")
    print(f"| read one at a time and counted | {peak:.1f} MiB | {peak - baseline:.1f} MiB | "
          f"{statistics.median(timings):.2f} |")
    print(f"\n(`import kospel` alone: {baseline:.1f} MiB; medians of 3 runs.)")


if __name__ == "__main__":
    main()
