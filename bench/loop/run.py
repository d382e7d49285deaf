#!/usr/bin/env python3
"""The counting loops beside Lua 5.4: measures and prints, checks nothing but
that every run ended with status 0 and that both give the loop's result.

kospelpng runs bench/compare/count.kos (three operations a turn) and
bench/loop/five.kos (five: ADD J 1 ASSIGN T J MUL T 3 ADD S T MOD S 1000)
inside two nested whiles of 1000, and Lua 5.4 the same loops in local
variables; with --base, a second build's kospelpng too (an earlier commit,
to see what a change did). Each run is a whole process, pinned to one
processor with taskset; the time is the median of interleaved rounds, wall
clock from start to exit. A ratio above 1 means Lua is slower than ours.

    bench/loop/run.py [--build DIR] [--base DIR] [--rounds N] [--cpu N]

Lua 5.4 is Debian's lua5.4 (bench/install-peers.sh installs it).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
import timing  # noqa: E402

WORK = [("count (3 operations a turn)", os.path.join(ROOT, "bench", "compare", "count")),
        ("five operations a turn", os.path.join(HERE, "five"))]


def last_value_of_s(tracer, program):
    """S's last value in kospeltr's trace, the loop's result."""
    done = subprocess.run([tracer, program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    tail = done.stdout[-4000:].decode("latin-1")
    return tail.rsplit("'S' giving ", 1)[1].split()[0] if "'S' giving " in tail else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--base", help="another build to measure beside it")
    parser.add_argument("--rounds", type=int, default=21)
    parser.add_argument("--cpu", type=int, default=2, help="the processor every run is pinned to")
    options = parser.parse_args()
    if shutil.which("lua5.4") is None:
        sys.exit("lua5.4 is missing: bench/install-peers.sh installs it")
    ours = os.path.join(os.path.abspath(options.build), "kospelpng")
    if not os.path.exists(ours):
        sys.exit(f"no {ours}: build first")
    pin = ["taskset", "-c", str(options.cpu)]
    folder = tempfile.mkdtemp(prefix="kospel-loop-")
    try:
        rows = []
        for title, stem in WORK:
            commands = {"ours": pin + [ours, stem + ".kos", os.path.join(folder, "out.png")]}
            if options.base:
                base = os.path.join(os.path.abspath(options.base), "kospelpng")
                commands["base"] = pin + [base, stem + ".kos", os.path.join(folder, "base.png")]
            commands["Lua"] = pin + ["lua5.4", stem + ".lua"]
            # Lua writes its result into the folder it runs in.
            cwd = os.getcwd()
            os.chdir(folder)
            try:
                medians = timing.interleaved_medians(commands, options.rounds)
            finally:
                os.chdir(cwd)
            lua_result = open(os.path.join(folder, "result.txt")).read().strip()
            tracer = os.path.join(os.path.abspath(options.build), "kospeltr")
            ours_result = last_value_of_s(tracer, stem + ".kos") if os.path.exists(tracer) else None
            if ours_result is not None and ours_result != lua_result:
                sys.exit(f"{title}: kospel gives {ours_result}, Lua {lua_result}")
            rows.append((title, medians))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    names = list(rows[0][1])
    print(f"Median of {options.rounds} interleaved rounds, each run a whole process pinned to processor "
          f"{options.cpu}, wall clock, every exit status checked.")
    print()
    header = ["loop"] + names + ["Lua / ours"] + (["base / ours"] if options.base else [])
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for title, medians in rows:
        line = [title] + [f"{medians[n]:.3f} s" for n in names]
        line.append(f"{medians['Lua'] / medians['ours']:.2f}x")
        if options.base:
            line.append(f"{medians['base'] / medians['ours']:.2f}x")
        print("| " + " | ".join(line) + " |")
    print()
    print("The aim: Lua / ours at least 1.2 on both loops.")


if __name__ == "__main__":
    main()
