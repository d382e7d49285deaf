"""A class's answers to two exercises, as learners write them, against the
verdicts and reasons a teacher expects; then what a class is checked as (a
folder of learners' subfolders) and what it gives (a summary, a CSV file,
the autograder's results, a report).

The house: a brown door, white walls, a light red roof (house/house.kos),
and the same in two scenes with a WAIT between them (house/scenes.kos). The
flower: twelve yellow circles round a light red one, drawn with a subroutine
and a loop (flower/flower.kos)."""

import csv
import io
import itertools
import json
import os
import re
import shutil
import tempfile

from diff_helpers import PROGRAMS, Failure, check_types, count_colour, json_lines, kospeldiff, read_rgb_png

HOUSE = "house/house.kos"
SCENES = "house/scenes.kos"
FLOWER = "flower/flower.kos"
HOUSE_ANSWERS = os.path.join(PROGRAMS, "house", "answers")
RULES = ["--require", "subroutine", "--require", "loop"]

# name, reference, answer, options, result, the reasons (a regular
# expression, after "FILE: fail: "), fields of the JSON record that must hold.
CASES = [
    ("drawn with the turtle, roof sides of 141", HOUSE, "house/answers/turtle.kos", [], "pass", "",
     {"unmatched": 0, "score": 1.0}),
    ("roof sides of 140: one corner pixel off", HOUSE, "house/answers/roof_140.kos", [], "pass", "",
     {"unmatched": 1, "largest_group": 1, "score": 1.0}),
    ("the door first, lower case", HOUSE, "house/answers/door_first.kos", [], "pass", "", {"unmatched": 0}),
    ("the door last, its bottom over the floor", HOUSE, "house/answers/door_last.kos", [], "pass", "",
     {"unmatched": 0}),
    ("the door without its top", HOUSE, "house/answers/door_no_top.kos", [], "fail",
     r"missing: a brown \(6\) line from \(302,320\) to \(338,320\); "
     r"largest difference 37 pixels, 37 of 1957 drawn pixels unmatched \(1\.9%\)$",
     {"largest_group": 37, "score": 0.333}),
    ("the door without its top, with 2% unmatched allowed", HOUSE, "house/answers/door_no_top.kos",
     ["--max-unmatched", "2"], "fail", r"missing: a brown \(6\) line", {"largest_group": 37}),
    ("a red roof", HOUSE, "house/answers/roof_red.kos", [], "fail",
     r"a line from \(220,260\) through \(320,160\) to \(420,260\) is red \(4\) where light red \(12\) is expected; "
     r"largest difference 201 pixels",
     {"missing": 201, "extra": 201}),
    ("the roof 5 pixels too high, at tolerance 2", HOUSE, "house/answers/roof_high.kos", ["--tolerance", "2"],
     "fail", r"not expected: a light red \(12\) line from \(310,165\) through \(320,155\) to \(330,165\); "
     r"missing: a light red \(12\) line from \(313,167\) through \(320,160\) to \(327,167\); ", {"largest_group": 21}),
    ("the house five times over, a pixel apart", HOUSE, "house/answers/five_times.kos", [], "fail",
     r"^2\.8 times the ink expected \(2776 pixels where 998 are expected\)$", {"unmatched": 0}),
    ("nothing drawn", HOUSE, "house/answers/nothing.kos", [], "fail", r"^draws nothing$",
     {"actual_drawn": 0, "score": 0.0}),
    ("a misspelt command", HOUSE, "house/answers/typo.kos", [], "error",
     r"^stopped by an error at line 7, column 14: Command 'GOTTO' not found$",
     {"line": 7, "column": 14, "drawn": None}),
    ("an endless loop meets the default step limit", HOUSE, "house/answers/endless.kos", [], "timeout",
     r"^did not finish within 2000000 steps; the loop on line 6, column 1 was still going round after 2000000 steps, "
     r"so the run was stopped there; SIDE stays 0: does the loop change it\?$", {"limit": "steps", "steps": 2000000}),
    ("two scenes in order", SCENES, "house/scene_answers/in_order.kos", [], "pass", "",
     {"scenes": 2, "expected_scenes": 2}),
    ("the roof before the WAIT", SCENES, "house/scene_answers/roof_too_soon.kos", [], "fail",
     r"^at WAIT 1: not expected: a light red \(12\) line from \(220,260\) through \(320,160\) to \(420,260\); "
     r"largest difference 201 pixels, 201 of 1797 drawn pixels unmatched", {"scene": 1, "scenes": 2}),
    ("no WAIT where the reference waits", SCENES, "house/scene_answers/no_wait.kos", [], "fail",
     r"^waits 0 times where the reference waits once$", {"scenes": 1, "expected_scenes": 2}),
    ("a subroutine and a loop, written otherwise", FLOWER, "flower/answers/loop.kos", RULES, "pass", "",
     {"unmatched": 0}),
    ("twelve GOTOs worked out by hand", FLOWER, "flower/answers/gotos.kos", RULES, "fail",
     r"^does not use a subroutine and a loop, as the exercise asks$", {"unmatched": 0, "score": 0.6}),
    ("GOTO forbidden", FLOWER, "flower/answers/gotos.kos", ["--forbid", "goto"], "fail",
     r"^uses GOTO, which the exercise does not allow$", {}),
    ("eleven petals", FLOWER, "flower/answers/eleven.kos", RULES, "fail",
     r"^missing: a yellow \(14\) circle of radius 30 round \(290,292\); largest difference 132 pixels", {}),
    ("no heart", FLOWER, "flower/answers/no_heart.kos", RULES, "fail",
     r"^missing: a light red \(12\) circle of radius 20 round \(320,240\); largest difference 112 pixels", {}),
]


def test_answers_against_their_verdicts(bin_dir):
    for name, reference, answer, options, result, reasons, fields in CASES:
        try:
            status, out, err, _ = kospeldiff(bin_dir, options + [reference, answer])
            if status != (0 if result == "pass" else 1) or err:
                raise Failure(f"exit status {status}, stderr {err!r}")
            line = out.rstrip("\n")
            expected = answer + (": pass" if result == "pass" else ": fail: ")
            if not line.startswith(expected) or (reasons and not re.search(reasons, line[len(expected):])):
                raise Failure(f"the line is {line!r}, not {expected}/{reasons}/")
            status, out, err, _ = kospeldiff(bin_dir, ["--json"] + options + [reference, answer])
            (record,) = json_lines(out)
            check_types(record)
            if record["result"] != result:
                raise Failure(f"result {record['result']}, not {result}")
            for field, value in fields.items():
                if record[field] != value:
                    raise Failure(f"{field} is {record[field]!r}, not {value!r}")
        except Failure as failure:
            raise Failure(f"{name}: {failure}")


# The house's three figures, each as the lines between its corners.
FIGURES = [
    ("FG 6", [(300, 380), (300, 320), (340, 320), (340, 380), (300, 380)]),
    ("FG 15", [(220, 380), (420, 380), (420, 260), (220, 260), (220, 380)]),
    ("FG 12", [(220, 260), (320, 160), (420, 260)]),
]


def house_text(order, reversed_figures, leave_out=None):
    text = ""
    for index in order:
        colour, corners = FIGURES[index]
        if index in reversed_figures:
            corners = corners[::-1]
        text += f"{colour}\nPENUP GOTO {corners[0][0]} {corners[0][1]} PENDN\n"
        for a, b in zip(corners, corners[1:]):
            text += f"{'PENUP ' if (index, a) == leave_out else ''}GOTO {b[0]} {b[1]}{' PENDN' if (index, a) == leave_out else ''}\n"
    return text


def test_the_order_of_the_lines_never_decides(bin_dir):
    """The house's figures in every order, each way round, pass; the door
    without its top fails with the same reason in every order."""
    with tempfile.TemporaryDirectory() as folder:
        orders = list(itertools.permutations(range(3)))
        for i, order in enumerate(orders):
            for turned in [(), (0, 1, 2)]:
                with open(os.path.join(folder, f"whole{i}{len(turned)}.kos"), "w") as f:
                    f.write(house_text(order, turned))
                with open(os.path.join(folder, f"topless{i}{len(turned)}.kos"), "w") as f:
                    f.write(house_text(order, turned, leave_out=(0, (300, 320)) if not turned else (0, (340, 320))))
        status, out, _, _ = kospeldiff(bin_dir, [os.path.join(PROGRAMS, HOUSE), folder])
        lines = out.splitlines()[:-1]
        whole = [line for line in lines if "/whole" in line]
        topless = {line.split(": ", 1)[1] for line in lines if "/topless" in line}
        if len(whole) != 12 or any(not line.endswith(": pass") for line in whole):
            raise Failure(f"the same lines in another order: {whole}")
        if len(topless) != 1 or not next(iter(topless)).startswith("fail: missing: a brown (6) line"):
            raise Failure(f"a door without its top in other orders: {topless}")


def make_class(folder):
    """A class as a course system hands it out: a subfolder a learner."""
    answers = {
        "Anna Smith_1001": {"answer.kos": "turtle.kos"},
        "Ben Jones_1002": {"answer1.KOS": "roof_140.kos", "answer2.kos.txt": "roof_red.kos"},
        "Cara Li_1003": {},
        "Dev Patel_1004": {"house.kos": "door_no_top.kos", "notes.txt": None},
        "Eli Roy_1005": {"endless.kos": "endless.kos"},
    }
    for learner, files in answers.items():
        os.mkdir(os.path.join(folder, learner))
        for name, source in files.items():
            path = os.path.join(folder, learner, name)
            if source is None:
                with open(path, "w") as f:
                    f.write("my notes\n")
            else:
                shutil.copyfile(os.path.join(HOUSE_ANSWERS, source), path)
    shutil.copyfile(os.path.join(HOUSE_ANSWERS, "roof_red.kos"), os.path.join(folder, "fay.kos"))


def test_a_class_of_learners_subfolders(bin_dir):
    """Each learner's subfolder is taken, .kos in any case; what is skipped
    is listed with the reason; a last line sums up."""
    with tempfile.TemporaryDirectory() as folder:
        make_class(folder)
        status, out, err, _ = kospeldiff(bin_dir, [os.path.join(PROGRAMS, HOUSE), "."], cwd=folder)
        results = [(line.split(": ")[0], line.split(": ")[1]) for line in out.splitlines()[:-1]]
        expected = [("./Anna Smith_1001/answer.kos", "pass"), ("./Ben Jones_1002/answer1.KOS", "pass"),
                    ("./Dev Patel_1004/house.kos", "fail"), ("./Eli Roy_1005/endless.kos", "fail"),
                    ("./fay.kos", "fail")]
        if results != expected or status != 1:
            raise Failure(f"the class gave {results}, exit status {status}")
        if out.splitlines()[-1] != "2 of 5 passed (2 failed, 1 did not finish); 3 skipped":
            raise Failure(f"the summary is {out.splitlines()[-1]!r}")
        for told in ["skipped ./Ben Jones_1002/answer2.kos.txt: its name ends in .txt after .kos",
                     "skipped ./Cara Li_1003/: holds no .kos file",
                     "skipped ./Dev Patel_1004/notes.txt: its name does not end in .kos"]:
            if told not in err:
                raise Failure(f"{told!r} is not told in {err!r}")
        status, out, _, _ = kospeldiff(bin_dir, ["--json", os.path.join(PROGRAMS, HOUSE), "."], cwd=folder)
        learners = [r["learner"] for r in json_lines(out)]
        if learners != ["Anna Smith_1001", "Ben Jones_1002", "Dev Patel_1004", "Eli Roy_1005", "fay"]:
            raise Failure(f"learners {learners}")


def test_reports_for_the_gradebook(bin_dir):
    """The CSV file, the autograder's results and the report hold every
    program once, with its result, score and reason; the report shows the
    failures first, its pictures are there, and it needs no script."""
    with tempfile.TemporaryDirectory() as folder:
        make_class(folder)
        status, out, err, _ = kospeldiff(bin_dir, ["--csv", "class.csv", "--gradescope", "results.json",
                                                   "--points", "10", "--report", "report", "--json",
                                                   os.path.join(PROGRAMS, HOUSE), "."], cwd=folder)
        records = json_lines(out)
        if status != 1:
            raise Failure(f"exit status {status}, {err!r}")
        with open(os.path.join(folder, "class.csv"), newline="") as f:
            rows = list(csv.DictReader(f))
        # Every learner once: those checked as their results say, then Cara,
        # who handed nothing in, marked 0; each with the name and the id of
        # the folder's name. The CSV's score is the mark in --points; a
        # column an item holds the points it earned, which add up to the
        # score.
        items = [item["name"] for item in records[0]["items"]]
        if [(r["learner"], r["file"], r["result"], round(float(r["score"]), 2), r["reason"]) for r in rows[:-1]] != \
                [(r["learner"], r["file"], r["result"], round(10 * r["score"], 2), r["reason"]) for r in records]:
            raise Failure(f"the CSV rows differ from the results: {rows}")
        for row, record in zip(rows, records):
            earned = [float(row[name]) for name in items]
            if abs(sum(earned) - float(row["score"])) > 0.01 or \
                    [e > 0 for e in earned] != [item["passed"] for item in record["items"]]:
                raise Failure(f"the CSV's items {row} for {record['items']}")
        if [(r["learner"], r["file"], r["result"], r["score"], r["reason"]) for r in rows[-1:]] != \
                [("Cara Li_1003", "./Cara Li_1003/", "missing", "0.000", "holds no .kos file")] or \
                [rows[-1][name] for name in items] != ["0.000"] * len(items):
            raise Failure(f"the learner without a program: {rows[-1:]}")
        if [(r["name"], r["id"]) for r in rows] != [("Anna Smith", "1001"), ("Ben Jones", "1002"),
                                                    ("Dev Patel", "1004"), ("Eli Roy", "1005"), ("", ""),
                                                    ("Cara Li", "1003")]:
            raise Failure(f"names and ids: {[(r['name'], r['id']) for r in rows]}")
        # The autograder's results are one submission's: the program named
        # like the reference is the one marked, a test an item, out of the
        # points, and the others are named as not counted.
        with open(os.path.join(folder, "results.json")) as f:
            results = json.load(f)
        tests = results["tests"]
        (marked,) = [r for r in records if r["learner"] == "Dev Patel_1004"]
        if [t["name"] for t in tests] != [item["name"] for item in marked["items"]]:
            raise Failure(f"the autograder's tests: {[t['name'] for t in tests]}")
        for test, item in zip(tests, marked["items"]):
            share = item["points"] / sum(i["points"] for i in marked["items"])
            if (abs(test["score"] - (10 * share if item["passed"] else 0)) > 0.01 or
                    abs(test["max_score"] - 10 * share) > 0.01 or test["visibility"] != "visible" or
                    test["status"] != ("passed" if item["passed"] else "failed") or
                    test["output"] != ("pass" if item["passed"] else item["reason"])):
                raise Failure(f"the autograder's test {test} for {item}")
        if abs(results["score"] - sum(t["score"] for t in tests)) > 0.01 or \
                abs(sum(t["max_score"] for t in tests) - 10) > 0.01 or "0 of 1 passed" not in results["output"] or \
                "./fay.kos: not counted: one mark a submission" not in results["output"]:
            raise Failure(f"the autograder's total: {results['score']}, {results['output']!r}")
        page = open(os.path.join(folder, "report", "index.html"), encoding="utf-8").read()
        if "<script" in page.lower() or "reference.png" not in page:
            raise Failure("the report needs a script or lacks the reference")
        for source in re.findall(r'src="([^"]+)"', page):
            path = os.path.join(folder, "report", re.sub(r"%([0-9A-F]{2})", lambda m: chr(int(m.group(1), 16)),
                                                         source))
            if not os.path.exists(path):
                raise Failure(f"the report shows {source}, which is not there")
        # The lowest score first: the endless loop's, the red roof's, the
        # door's; then the passes.
        order = [page.find(f"{learner}<br>") for learner in ["Eli Roy_1005", "fay", "Dev Patel_1004",
                                                             "Anna Smith_1001"]]
        if -1 in order or order != sorted(order):
            raise Failure(f"the failures are not first, the lowest score first: {order}")
        differences = sorted(os.listdir(os.path.join(folder, "report", "differences")))
        if differences != ["Dev Patel_1004-house.png", "Eli Roy_1005-endless.png", "fay.png"]:
            raise Failure(f"pictures of differences for {differences}")


def test_nothing_of_the_reference_is_shown_when_hidden(bin_dir):
    """--hide-reference: the reasons say where something is missing but not
    its lines, the trace's expected lines are left out, the pictures of
    differences show the program's own drawing and no missing pixel, and the
    report has no picture of the reference."""
    with tempfile.TemporaryDirectory() as folder:
        status, out, _, _ = kospeldiff(bin_dir, ["--hide-reference", "--trace", "--json", "--diff",
                                                 os.path.join(folder, "d.png"), "--report", os.path.join(folder, "r"),
                                                 HOUSE, "house/answers/door_no_top.kos"])
        (record,) = json_lines(out)
        if "(302,320)" in record["reason"] or "brown (6) is missing near" not in record["reason"]:
            raise Failure(f"the reason shows the reference: {record['reason']!r}")
        if record["expected_line"] is not None or '" is expected' in record["reason"]:
            raise Failure(f"the trace shows the reference: {record}")
        rgb = read_rgb_png(os.path.join(folder, "d.png"))[2]
        if count_colour(rgb, bytes([230, 0, 0])) != 0:
            raise Failure("the picture of differences marks the missing pixels")
        if os.path.exists(os.path.join(folder, "r", "reference.png")) or \
                "reference.png" in open(os.path.join(folder, "r", "index.html")).read():
            raise Failure("the report shows the reference")


def test_a_submission_without_a_program(bin_dir):
    """A submission of no .kos file at all stops the check (exit status 2)
    but still gives the autograder a score of 0 and says why, to the
    learner, in the summary and in a test marked 0 of the points."""
    with tempfile.TemporaryDirectory() as folder:
        submission = os.path.join(folder, "submission")
        os.mkdir(submission)
        with open(os.path.join(submission, "house.kos.txt"), "w") as f:
            f.write("FG 14\n")
        results = os.path.join(folder, "results.json")
        status, out, err, _ = kospeldiff(bin_dir, ["--gradescope", results, HOUSE, submission])
        with open(results) as f:
            written = json.load(f)
        tests = written["tests"]
        if status != 2 or out or written["score"] != 0 or len(tests) != 1 or \
                "house.kos.txt: its name ends in .txt after .kos" not in written["output"]:
            raise Failure(f"exit status {status}, {written}, {err!r}")
        if (tests[0]["score"], tests[0]["max_score"], tests[0]["status"]) != (0, 1, "failed") or \
                not tests[0]["output"].startswith("skipped: its name ends in .txt after .kos"):
            raise Failure(f"the learner's test: {tests[0]}")
        # Nothing at all: the test says the submission is missing.
        os.remove(os.path.join(submission, "house.kos.txt"))
        status, out, err, _ = kospeldiff(bin_dir, ["--gradescope", results, "--points", "5", HOUSE, submission])
        with open(results) as f:
            written = json.load(f)
        tests = written["tests"]
        if status != 2 or written["score"] != 0 or len(tests) != 1 or tests[0]["max_score"] != 5 or \
                tests[0]["output"] != "missing: holds no .kos file":
            raise Failure(f"an empty submission: exit status {status}, {written}, {err!r}")


TESTS = [test_a_submission_without_a_program, test_answers_against_their_verdicts, test_the_order_of_the_lines_never_decides,
         test_a_class_of_learners_subfolders, test_reports_for_the_gradebook,
         test_nothing_of_the_reference_is_shown_when_hidden]
