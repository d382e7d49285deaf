#!/usr/bin/env python3
"""Tests of kospeldiff: a table of comparisons of fixture programs with a
reference, each run once for people and once as JSON, then the behaviours
that need more than one run (seeds, steps, folders, crashes, the picture of
differences, exit statuses); hostile_tests.py holds the attacks on the files
it reads and writes and on the machine it runs on, class_tests.py the
exercises of a class as learners answer them and the reports.

    run_diff_tests.py --bin-dir BUILD_DIR

The fixtures are in programs/: square.kos is the reference of most cases, a
yellow square of side 100 whose four sides have 101 pixels each and share
their corners, so it has 400 drawn pixels.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from diff_helpers import (PROGRAMS, RUN_LIMIT, Failure, check_types, count_colour, json_lines, kospeldiff,
                          read_rgb_png)
import class_tests
import marks_tests
import hostile_tests
import intake_tests


# name, reference, actual, options, result, fields that must hold, the line
# for people (a regular expression, after "FILE: ").
CASES = [
    ("identical programs", "square.kos", "square.kos", [], "pass",
     {"expected_drawn": 400, "actual_drawn": 400, "unmatched": 0, "steps": 9}, r"pass"),
    ("another order and direction", "square.kos", "square_other_way.kos", [], "pass",
     {"unmatched": 0, "actual_drawn": 400}, r"pass"),
    ("another order and direction fails the trace at its first difference", "square.kos",
     "square_other_way.kos", ["--trace"], "fail",
     {"unmatched": 0, "trace_line": 4, "expected_line": "Forward 100", "actual_line": "Penup",
      "trace_program_line": 5, "trace_program_column": 1},
     r'fail: the trace differs at line 5, column 1 of the program: "Penup" where "Forward 100" is expected '
     r'\(trace line 4\)$'),
    ("the trace without the reference's lines", "square.kos", "square_other_way.kos", ["--trace", "--hide-reference"],
     "fail", {"trace_line": 4, "expected_line": None, "actual_line": "Penup"},
     r'fail: the trace differs at line 5, column 1 of the program: "Penup" \(trace line 4\)$'),
    ("shifted by one pixel, at tolerance 1", "square.kos", "square_shifted.kos", [], "pass",
     {"unmatched": 0}, r"pass"),
    # The vertical sides no longer meet: 101 pixels of the left one, 99 of the
    # right one (its corners lie on the shifted horizontal sides), each way.
    ("shifted by one pixel, at tolerance 0", "square.kos", "square_shifted.kos", ["--tolerance", "0"], "fail",
     {"missing": 200, "extra": 200, "largest_group": 101},
     r"fail: missing: a yellow \(14\) line from \(320,240\) to \(320,340\); .*"
     r"largest difference 101 pixels, 400 of 800 drawn pixels unmatched \(50\.0%\)$"),
    ("shifted, with as many unmatched as allowed", "square.kos", "square_shifted.kos",
     ["--tolerance=0", "--max-unmatched=50", "--max-group=101"], "pass", {"unmatched": 400}, r"pass"),
    ("shifted, with just fewer allowed", "square.kos", "square_shifted.kos",
     ["--tolerance=0", "--max-unmatched=49.9", "--max-group=101"], "fail", {"unmatched": 400}, r"fail: .*400 of 800"),
    ("shifted, with the share allowed but not groups of a side", "square.kos", "square_shifted.kos",
     ["--tolerance=0", "--max-unmatched=50", "--max-group=100"], "fail", {"largest_group": 101},
     r"fail: .*largest difference 101 pixels"),
    # 101 pixels of the last side, less the two at each end within a pixel of
    # the sides that are there.
    ("a missing side", "square.kos", "square_three_sides.kos", [], "fail",
     {"missing": 97, "extra": 0, "actual_drawn": 301, "largest_group": 97},
     r"fail: missing: a yellow \(14\) line from \(322,240\) to \(418,240\); "
     r"largest difference 97 pixels, 97 of 701 drawn pixels unmatched \(13\.8%\)$"),
    ("a missing side ends the trace early", "square.kos", "square_three_sides.kos", ["--trace"], "fail",
     {"trace_line": 9, "expected_line": "Turn 90", "actual_line": None, "trace_program_line": None},
     r'fail: missing: .* 97 of 701 .*; the trace ends where "Turn 90" is expected \(trace line 9\)$'),
    ("an extra side goes on past the reference's trace", "square_three_sides.kos", "square.kos", ["--trace"],
     "fail", {"missing": 0, "extra": 97, "trace_line": 9, "expected_line": None, "actual_line": "Turn 90",
              "trace_program_line": 4, "trace_program_column": 53},
     r'fail: not expected: .* 97 of 701 .*; the trace goes on at line 4, column 53 of the program with "Turn 90" '
     r"where the reference's ends$"),
    ("another colour", "square.kos", "square_red.kos", [], "fail",
     {"missing": 400, "extra": 400},
     r"fail: 400 pixels in the box \(320,240\)-\(420,340\) are light red \(12\) where yellow \(14\) is "
     r"expected; largest difference 400 pixels, 800 of 800 drawn pixels unmatched \(100\.0%\)$"),
    ("another background", "square.kos", "square_black_background.kos", [], "fail",
     {"unmatched": 0, "background_matches": False},
     r"fail: the background is black \(0\) where blue \(1\) is expected$"),
    ("an error in the actual program", "square.kos", "error.kos", [], "error",
     {"status": 1, "message": "Variable 'SIDE' not found", "line": 4, "column": 11, "steps": 6},
     r"fail: stopped by an error at line 4, column 11: Variable 'SIDE' not found$"),
    ("a program that cannot be read", "square.kos", "no_such_program.kos", [], "error",
     {"message": "File 'no_such_program.kos' not found", "line": None, "status": None},
     r"fail: cannot be read: File 'no_such_program.kos' not found$"),
    ("an endless loop, stopped by the time limit", "square.kos", "endless.kos",
     ["--timeout", "1", "--max-steps", "0"], "timeout",
     {"limit": "time", "status": None}, r"fail: did not finish within 1 s$"),
    ("an endless loop, stopped by the default step limit", "square.kos", "endless.kos", [], "timeout",
     {"limit": "steps", "steps": 2000000},
     r"fail: did not finish within 2000000 steps; the loop on line 4, column 1 was still going round after 2000000 "
     r"steps, so the run was stopped there; I stays 0: does the loop change it\?$"),
    ("an endless loop, stopped by the step limit", "square.kos", "endless.kos", ["--max-steps", "1000"],
     "timeout", {"limit": "steps", "steps": 1000}, r"fail: did not finish within 1000 steps; the loop on line 4, column 1 was still going round after 1000 "
     r"steps, so the run was stopped there; I stays 0: does the loop change it\?$"),
    ("WAIT goes on at once", "square.kos", "waits.kos", [], "pass", {"unmatched": 0}, r"pass"),
    ("random programs with the default seed", "random.kos", "random_again.kos", [], "pass",
     {"unmatched": 0}, r"pass"),
    ("random programs with another seed", "random.kos", "random_again.kos", ["--seed", "65535"], "pass",
     {"unmatched": 0}, r"pass"),
    ("random programs, traces and all", "random.kos", "random.kos", ["--trace", "--seed", "9"], "pass",
     {"trace_line": None}, r"pass"),
]


def test_table(bin_dir):
    for name, reference, actual, options, result, fields, line in CASES:
        try:
            status, out, err, seconds = kospeldiff(bin_dir, options + [reference, actual])
            if status != (0 if result == "pass" else 1) or err:
                raise Failure(f"exit status {status}, stderr {err!r}")
            if not re.match(re.escape(actual) + ": " + line, out.rstrip("\n")) or out.count("\n") != 1:
                raise Failure(f"the line for people is {out!r}, not /{line}/")
            status, out, err, seconds = kospeldiff(bin_dir, ["--json"] + options + [reference, actual])
            (record,) = json_lines(out)
            check_types(record, hidden="--hide-reference" in options)
            if record["result"] != result or record["file"] != actual:
                raise Failure(f"result {record['result']} for {record['file']}, not {result}")
            for field, value in fields.items():
                if record[field] != value:
                    raise Failure(f"{field} is {record[field]!r}, not {value!r}")
            if record["limit"] == "time" and not 1.0 <= record["time"] < 3.0:
                raise Failure(f"stopped after {record['time']} s, not soon after 1 s")
        except Failure as failure:
            raise Failure(f"{name}: {failure}")


def test_seed_is_given_to_rand(bin_dir):
    """The first draw of RAND, as the reference's trace shows it, is the same
    for one seed every time and another for another seed."""
    def first_draw(seed):
        _, out, _, _ = kospeldiff(bin_dir, ["--json", "--trace", "--seed", str(seed), "rand_once.kos",
                                            "assign_only.kos"])
        (record,) = json_lines(out)
        if not record["expected_line"].startswith("Set 'A' to rand num"):
            raise Failure(f"the first difference is not the draw: {record}")
        return record["expected_line"]
    if first_draw(1) != first_draw(1):
        raise Failure("one seed gives two different draws")
    if first_draw(1) == first_draw(2):
        raise Failure("seeds 1 and 2 give the same draw: the seed is not used")


def test_steps_are_events(bin_dir):
    """A step is a trace line's event: the steps counted are kospeltr's lines,
    and a limit of exactly that many lets the program finish."""
    trace = subprocess.run([os.path.join(bin_dir, "kospeltr"), "square_other_way.kos"], cwd=PROGRAMS,
                           capture_output=True, timeout=RUN_LIMIT).stdout
    events = trace.count(b"\n")
    _, out, _, _ = kospeldiff(bin_dir, ["--json", "square.kos", "square_other_way.kos"])
    (record,) = json_lines(out)
    if record["steps"] != events:
        raise Failure(f"{record['steps']} steps for a trace of {events} events")
    for limit, result in [(events, "pass"), (events - 1, "timeout")]:
        _, out, _, _ = kospeldiff(bin_dir, ["--json", "--max-steps", str(limit), "square.kos",
                                            "square_other_way.kos"])
        (record,) = json_lines(out)
        if record["result"] != result:
            raise Failure(f"--max-steps {limit} with {events} events gives {record['result']}, not {result}")


def test_folder_with_jobs(bin_dir):
    """A folder stands for its .kos files in name order; the endless one is
    stopped at its time limit, and the others still report."""
    status, out, err, seconds = kospeldiff(bin_dir, ["--jobs", "3", "--timeout", "2", "--json", "square.kos",
                                                     "class"])
    records = json_lines(out)
    for record in records:
        check_types(record)
    got = [(os.path.basename(r["file"]), r["result"]) for r in records]
    expected = [("alice.kos", "pass"), ("bob.kos", "fail"), ("carol.kos", "error"), ("dave.kos", "timeout"),
                ("erin.kos", "pass")]
    if got != expected or status != 1 or err != "kospeldiff: skipped class/notes.txt: its name does not end in .kos\n":
        raise Failure(f"folder gave {got}, exit status {status}, stderr {err!r}")
    if seconds > 6:
        raise Failure(f"five programs, one of them stopped at 2 s, took {seconds:.1f} s")
    # The same with the programs named one by one, and in the order given.
    named = [os.path.join("class", n) for n in ["erin.kos", "alice.kos", "bob.kos"]]
    status, out, _, _ = kospeldiff(bin_dir, ["--jobs", "2", "square.kos"] + named)
    if [line.split(":")[0] for line in out.splitlines()[:-1]] != named or status != 1:
        raise Failure(f"programs named one by one gave {out!r}")


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def test_crash_touches_only_its_program(bin_dir):
    """A worker that dies of a signal is that program's failure alone. The
    signal is SIGKILL, which no sanitizer's handler turns into an exit."""
    if not os.path.exists(f"/proc/{os.getpid()}/task/{os.getpid()}/children"):
        print("skipped the crash test: no /proc children list")
        return
    process = subprocess.Popen([os.path.join(bin_dir, "kospeldiff"), "--json", "--jobs", "2", "--timeout", "15",
                                "--max-steps", "0", "square.kos", "endless.kos", "square_other_way.kos"], cwd=PROGRAMS,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        # The reference's worker and the quick program's come and go; the one
        # left is the endless program's.
        deadline = time.monotonic() + 10
        victim = None
        while time.monotonic() < deadline and victim is None:
            time.sleep(0.2)
            workers = children_of(process.pid)
            if len(workers) == 1:
                time.sleep(0.3)
                if children_of(process.pid) == workers:
                    victim = workers[0]
        if victim is None:
            raise Failure("the endless program's worker was never alone")
        os.kill(victim, signal.SIGKILL)
        out, err = process.communicate(timeout=RUN_LIMIT)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    records = json_lines(out.decode())
    got = [(r["file"], r["result"], r["signal"]) for r in records]
    if got != [("endless.kos", "error", signal.SIGKILL), ("square_other_way.kos", "pass", None)]:
        raise Failure(f"after a worker's crash: {got}")
    if not records[0]["reason"].startswith(f"the check ended with signal {int(signal.SIGKILL)} "):
        raise Failure(f"the crash is given as {records[0]['reason']!r}")
    if process.returncode != 1:
        raise Failure(f"exit status {process.returncode}")


def test_jobs_bound_the_workers(bin_dir):
    """--jobs N runs N programs at once, no more: three endless programs with
    --jobs 2 have two workers alive together, and never three."""
    if not os.path.exists(f"/proc/{os.getpid()}/task/{os.getpid()}/children"):
        print("skipped the jobs test: no /proc children list")
        return
    process = subprocess.Popen([os.path.join(bin_dir, "kospeldiff"), "--jobs", "2", "--timeout", "1.5",
                                "--max-steps", "0", "square.kos", "endless.kos", "endless.kos", "endless.kos"],
                               cwd=PROGRAMS,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    most = 0
    while process.poll() is None:
        most = max(most, len(children_of(process.pid)))
        time.sleep(0.05)
    out, _ = process.communicate()
    if most != 2:
        raise Failure(f"--jobs 2 had at most {most} workers at once")
    if out.decode().count("did not finish within 1.5 s") != 3 or process.returncode != 1:
        raise Failure(f"three endless programs gave {out!r}, exit status {process.returncode}")


def test_difference_image(bin_dir):
    """The picture of differences marks exactly the unmatched pixels: the
    reference's in red, the actual's in blue, those of another colour than
    expected in orange; a legend below. None is written for a pass."""
    red, blue, orange = bytes([230, 0, 0]), bytes([0, 90, 255]), bytes([255, 140, 0])
    with tempfile.TemporaryDirectory() as folder:
        image = os.path.join(folder, "d.png")
        for actual, options, missing, extra in [("square_three_sides.kos", [], 97, 0),
                                                ("square_shifted.kos", ["--tolerance", "0"], 200, 200)]:
            status, _, err, _ = kospeldiff(bin_dir, options + ["--diff", image, "square.kos", actual])
            if status != 1 or err:
                raise Failure(f"--diff with {actual}: exit status {status}, {err!r}")
            width, height, rgb = read_rgb_png(image)
            marks = (count_colour(rgb, red), count_colour(rgb, blue))
            if (width, height) != (640, 504) or marks != (missing, extra):
                raise Failure(f"{actual}: {width}x{height} with {marks} red and blue, not {(missing, extra)}")
            # The left side of the square, present in both, stays visible in
            # the faded copy, lighter than the faded background beside it.
            left, beside = rgb[(300 * 640 + 320) * 3], rgb[(300 * 640 + 300) * 3]
            if actual == "square_three_sides.kos" and not left > beside:
                raise Failure(f"the faded copy hides the drawing: {left} beside {beside}")
            # The legend's swatches are below the picture, in the marks' colours.
            if count_colour(rgb[640 * 480 * 3:], red, rows=24) == 0:
                raise Failure("no legend below the picture")
        # Several programs: one image each for those that fail, named after it.
        status, _, _, _ = kospeldiff(bin_dir, ["--diff", image, "square.kos", "square.kos", "square_red.kos"])
        names = sorted(os.listdir(folder))
        if names != ["d-square_red.png", "d.png"]:
            raise Failure(f"images for several programs: {names}")
        rgb = read_rgb_png(os.path.join(folder, "d-square_red.png"))[2]
        if (count_colour(rgb, orange), count_colour(rgb, red), count_colour(rgb, blue)) != (400, 0, 0):
            raise Failure("the red square's image does not mark its 400 pixels as of the wrong colour")
        # An image that cannot be written is a usage error; the results stand.
        status, out, err, _ = kospeldiff(bin_dir, ["--diff", os.path.join(folder, "none", "x.png"),
                                                   "square.kos", "square_red.kos"])
        if status != 2 or "cannot write" not in err or not out.startswith("square_red.kos: fail"):
            raise Failure(f"unwritable image: exit status {status}, {out!r}, {err!r}")
        # A program that stops is drawn as it stood, and says so.
        os.remove(image)
        status, out, err, _ = kospeldiff(bin_dir, ["--diff", image, "square.kos", "error.kos"])
        if status != 1 or read_rgb_png(image)[:2] != (640, 504):
            raise Failure(f"no picture for a program that stopped: {status}, {err!r}")


def test_error_place_in_the_file_as_written(bin_dir):
    """Line and column count the file's own lines: CR LF ends, comments and
    indentation that the loader drops."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "crlf.kos")
        with open(path, "wb") as f:
            f.write(b"[ a comment\r\n  of two lines ]\r\nFG 14\r\n\r\n  [x] FORWARD 10 TURN Q\r\n")
        _, out, _, _ = kospeldiff(bin_dir, ["--json", os.path.join(PROGRAMS, "square.kos"), path], cwd=folder)
        (record,) = json_lines(out)
        if (record["message"], record["line"], record["column"]) != ("Variable 'Q' not found", 5, 23):
            raise Failure(f"the error is placed at {record}")


def test_exit_statuses(bin_dir):
    usage = [
        [], ["square.kos"], ["--bogus", "square.kos", "square.kos"], ["--tolerance", "-1", "square.kos", "x"],
        ["--tolerance", "abc", "square.kos", "x"], ["--seed", "65536", "square.kos", "x"],
        ["--timeout", "0", "square.kos", "x"], ["--jobs", "0", "square.kos", "x"],
        ["--max-unmatched", "101", "square.kos", "x"], ["square.kos", "--jobs"], ["class", "square.kos"],
        ["--trace=yes", "square.kos", "square.kos"], ["--require", "recursion", "square.kos", "square.kos"],
        ["--forbid", "FORWARD,", "square.kos", "square.kos"], ["--max-group", "-1", "square.kos", "square.kos"],
        ["square.kos", "square.kos", "-x"],
    ]
    for args in usage:
        status, out, err, _ = kospeldiff(bin_dir, args)
        if status != 2 or out or "Usage: kospeldiff" not in err:
            raise Failure(f"usage error {args}: exit status {status}, stdout {out!r}, stderr {err!r}")
    references = [
        (["no_such_reference.kos"], "File 'no_such_reference.kos' not found"),
        (["error.kos"], "line 4, column 11: Variable 'SIDE' not found"),
        (["--timeout", "1", "--max-steps", "0", "endless.kos"], "did not finish within 1 s"),
        (["endless.kos"], "did not finish within 2000000 steps"),
    ]
    for args, message in references:
        status, out, err, _ = kospeldiff(bin_dir, args + ["square.kos"])
        if status != 2 or out or message not in err:
            raise Failure(f"reference {args}: exit status {status}, stdout {out!r}, stderr {err!r}")
    for args, expected in [(["--help"], "Usage: kospeldiff"), (["--version"], "kospeldiff ")]:
        status, out, err, _ = kospeldiff(bin_dir, args)
        if status != 0 or not out.startswith(expected) or err:
            raise Failure(f"{args}: exit status {status}, {out!r}")
    status, out, _, _ = kospeldiff(bin_dir, ["square.kos", "square.kos", "square_other_way.kos"])
    if status != 0 or out != "square.kos: pass\nsquare_other_way.kos: pass\n2 of 2 passed\n":
        raise Failure(f"all passing: exit status {status}, {out!r}")
    # Options anywhere on the line, and none after "--".
    status, out, err, _ = kospeldiff(bin_dir, ["square.kos", "square_red.kos", "--tolerance", "0", "--json"])
    if status != 1 or json_lines(out)[0]["result"] != "fail" or err:
        raise Failure(f"options after the programs: exit status {status}, {out!r}, {err!r}")
    status, out, err, _ = kospeldiff(bin_dir, ["square.kos", "--", "--json"])
    if status != 1 or out != "--json: fail: cannot be read: File '--json' not found\n":
        raise Failure(f"a program named after an option behind --: exit status {status}, {out!r}, {err!r}")


TESTS = [test_table, test_seed_is_given_to_rand, test_steps_are_events, test_folder_with_jobs,
         test_jobs_bound_the_workers, test_crash_touches_only_its_program, test_difference_image,
         test_error_place_in_the_file_as_written, test_exit_statuses] + hostile_tests.TESTS + class_tests.TESTS \
    + marks_tests.TESTS + intake_tests.TESTS


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    args = parser.parse_args()
    failed = 0
    for test in TESTS:
        try:
            test(args.bin_dir)
            print(f"ok   {test.__name__}")
        except (Failure, subprocess.TimeoutExpired) as failure:
            failed += 1
            print(f"FAIL {test.__name__}: {failure}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
