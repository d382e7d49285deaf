"""Marks a teacher can sign, on two classes written as learners write:

The clock (clock/clock.kos): a white rim and twelve yellow ticks by a
subroutine in a loop, a WAIT, then the hands at three o'clock; its rubric
gives 4 points for the face (the picture at WAIT 1), 4 for the picture at
the end and 2 for a loop.

The row (row/row.kos): three houses drawn by a subroutine; its rubric gives
6 points for the picture, 3 for the subroutine and 1 for light red roofs.

Each answer's result and mark out of 10 were written down as the teacher's
before the answers were checked; the tests hold kospeldiff to them. Then the
rubric's refusals, the scenes that count once, the order of drawing, and
the reports: the CSV's columns, the autograder's tests, a page a learner,
thumbnails that keep every one-pixel line."""

import csv
import json
import os
import re
import shutil
import tempfile

from diff_helpers import PROGRAMS, Failure, check_types, json_lines, kospeldiff, read_rgb_png

CLOCK = os.path.join(PROGRAMS, "clock")
ROW = os.path.join(PROGRAMS, "row")

# answer: the teacher's result, mark out of 10, and the items failed.
CLOCK_VERDICTS = {
    "copy": ("pass", 10, []),
    "hands_too_soon": ("fail", 6, ["the clock face"]),
    "hands_swapped": ("fail", 6, ["the hands"]),
    "nine_oclock": ("fail", 6, ["the hands"]),
    # The picture at the end is the whole clock: a tick missing from the
    # face is missing there too.
    "eleven_ticks": ("fail", 2, ["the clock face", "the hands"]),
    "long_ticks": ("fail", 2, ["the clock face", "the hands"]),
    "yellow_rim": ("fail", 2, ["the clock face", "the hands"]),
    "white_hands": ("fail", 6, ["the hands"]),
    "hand_colours_swapped": ("fail", 6, ["the hands"]),
    "short_minute_hand": ("fail", 6, ["the hands"]),
    "black_background": ("fail", 2, ["the clock face", "the hands"]),
    "bg_before_definition": ("error", 2, ["the clock face", "the hands"]),
    "ticks_by_hand": ("fail", 8, ["uses a loop"]),
    "no_wait": ("fail", 6, ["the clock face"]),
    "two_waits": ("pass", 10, []),
    "wait_at_the_end": ("pass", 10, []),
    "minute_hand_first": ("pass", 10, []),
    "forgot_add": ("timeout", 2, ["the clock face", "the hands"]),
    "typo_in_hands": ("error", 6, ["the hands"]),
    "empty": ("fail", 0, ["the clock face", "the hands", "uses a loop"]),
    "rim_99": ("pass", 10, []),
    "hands_twice": ("pass", 10, []),
    "notepad": ("error", 2, ["the clock face", "the hands"]),
    "cls_and_again": ("pass", 10, []),
    "ticks_first": ("pass", 10, []),
}

ROW_VERDICTS = {
    "copy": ("pass", 10, []),
    "by_hand": ("fail", 7, ["draws each house with a subroutine"]),
    "never_called": ("fail", 7, ["draws each house with a subroutine"]),
    "two_houses": ("fail", 3, ["the row of houses", "light red roofs"]),
    "red_roofs": ("fail", 3, ["the row of houses", "light red roofs"]),
    "colours_swapped": ("fail", 3, ["the row of houses", "light red roofs"]),
    "spread_out": ("fail", 3, ["the row of houses", "light red roofs"]),
    "no_bang": ("fail", 3, ["the row of houses", "light red roofs"]),
    "never_closed": ("fail", 3, ["the row of houses", "light red roofs"]),
    # Doors are not asked for: the picture fails, the roofs are right.
    "doors": ("fail", 4, ["the row of houses"]),
    "definition_last": ("error", 3, ["the row of houses", "light red roofs"]),
    "at_night": ("error", 3, ["the row of houses", "light red roofs"]),
    "nothing_drawn": ("error", 0, ["the row of houses", "draws each house with a subroutine", "light red roofs"]),
    "right_to_left": ("pass", 10, []),
    "a_pixel_lower": ("pass", 10, []),
    "wait_at_the_end": ("pass", 10, []),
    "loop": ("pass", 10, []),
    "roofs_first": ("pass", 10, []),
    "twice_over": ("pass", 10, []),
}


def check_class(bin_dir, folder, reference, verdicts):
    status, out, err, _ = kospeldiff(bin_dir, ["--json", "--rubric", "rubric.toml", "--points", "10", reference,
                                               "answers"], cwd=folder)
    records = {r["learner"]: r for r in json_lines(out)}
    if status != 1 or err or set(records) != set(verdicts):
        raise Failure(f"exit status {status}, {err!r}, learners {sorted(records)}")
    for learner, (result, mark, failed) in verdicts.items():
        record = records[learner]
        check_types(record)
        items = record["items"]
        got = (record["result"], round(10 * record["score"], 2), [i["name"] for i in items if not i["passed"]])
        if got != (result, mark, failed):
            raise Failure(f"{learner}: {got}, where the teacher says {(result, mark, failed)}")
        for item in items:
            if item["passed"] != (item["reason"] == "") or item["earned"] != (item["points"] if item["passed"] else 0):
                raise Failure(f"{learner}: an item that does not add up: {item}")
        # Only an answer that passes every item has the whole mark.
        if (mark == 10) != (result == "pass"):
            raise Failure(f"{learner}: a mark of {mark} for a result {result}")


def test_the_teachers_marks(bin_dir):
    check_class(bin_dir, CLOCK, "clock.kos", CLOCK_VERDICTS)
    check_class(bin_dir, ROW, "row.kos", ROW_VERDICTS)


def test_default_items(bin_dir):
    """Without a rubric: a point a scene, one for the shapes whatever their
    colours, one for the colours, one a rule; the right shapes in the wrong
    colour or on another background keep the shapes' point."""
    cases = [
        (["clock.kos", "answers/black_background.kos"], 0.25,
         {"the picture at WAIT 1": False, "the picture at the end": False,
          "the shapes, whatever their colours": True, "the colours": False}),
        (["clock.kos", "answers/white_hands.kos"], 0.5,
         {"the picture at WAIT 1": True, "the picture at the end": False,
          "the shapes, whatever their colours": True, "the colours": False}),
        (["clock.kos", "answers/eleven_ticks.kos"], 0.25,
         {"the picture at WAIT 1": False, "the picture at the end": False,
          "the shapes, whatever their colours": False, "the colours": True}),
        (["--require", "loop,subroutine", "--forbid", "goto", "clock.kos", "answers/ticks_by_hand.kos"], 4 / 7,
         {"the picture at WAIT 1": True, "the picture at the end": True, "the shapes, whatever their colours": True,
          "the colours": True, "uses a subroutine": False, "uses a loop": False, "does not use GOTO": False}),
    ]
    for arguments, score, passed in cases:
        status, out, err, _ = kospeldiff(bin_dir, ["--json"] + arguments, cwd=CLOCK)
        (record,) = json_lines(out)
        got = {i["name"]: i["passed"] for i in record["items"]}
        if status != 1 or err or got != passed or abs(record["score"] - score) > 0.001:
            raise Failure(f"{arguments}: exit status {status}, score {record['score']}, items {got}, {err!r}")
    # Each item's reason says its own part: the shapes without colours.
    status, out, _, _ = kospeldiff(bin_dir, ["--json", "clock.kos", "answers/eleven_ticks.kos"], cwd=CLOCK)
    reasons = {i["name"]: i["reason"] for i in json_lines(out)[0]["items"]}
    if not reasons["the shapes, whatever their colours"].startswith("at WAIT 1: missing: a line from (276,316)") or \
            not reasons["the picture at WAIT 1"].startswith("missing: a yellow (14) line from (276,316)"):
        raise Failure(f"the items' reasons: {reasons}")


# A rubric's text, and the line and words it is refused with (after
# "the rubric rubric.toml").
REFUSED = [
    ("[[item]\npoints = 1\n", r", line 1: "),
    ("[[item]]\nname = \"face\"\nscene = 1\n", r", line 1: the item gives no points$"),
    ("[[item]]\npoints = 0\nscene = 1\n", r", line 2: points takes a number above 0$"),
    ("[[item]]\npoints = 2\nscene = 1\n\n[[item]]\npoints = 1\nsceen = \"end\"\n",
     r", line 7: an item has no key 'sceen'"),
    ("[[item]]\npoints = 2\n", r", line 1: the item says nothing it is about"),
    ("[[item]]\npoints = 2\nrequire = \"loop\"\nscene = 1\n", r", line 1: scene has no place beside require$"),
    ("[[item]]\npoints = 2\nrequire = \"loop\"\nforbid = \"GOTO\"\n",
     r", line 4: an item is about one thing: require and forbid are two$"),
    ("[[item]]\npoints = 2\nrequire = \"loops and more\"\n", r", line 3: require takes subroutine, loop"),
    ("[[item]]\npoints = 2\ncolour = \"pink\"\n", r", line 3: colour takes a colour's number"),
    ("[[item]]\npoints = 2\nscene = \"start\"\n", r", line 3: scene takes the number of a WAIT"),
    ("points = 10\n", r", line 1: a rubric holds only \[\[item\]\] tables, not 'points'$"),
    ("", r": the rubric gives no items$"),
    # Scenes the reference does not have: it waits once, and its last
    # picture is "end".
    ("[[item]]\npoints = 1\nscene = 1\n\n[[item]]\npoints = 1\nscene = 2\n",
     r", line 5: scene 2 is not a WAIT of the reference, which waits once \(the last picture is \"end\"\)$"),
    ("[[item]]\npoints = 1\nshapes = true\nscene = 3\n", r", line 1: scene 3 is not a WAIT of the reference"),
]


def test_a_rubric_is_refused_with_its_line(bin_dir):
    with tempfile.TemporaryDirectory() as folder:
        rubric = os.path.join(folder, "rubric.toml")
        for text, expected in REFUSED:
            with open(rubric, "w") as f:
                f.write(text)
            status, out, err, _ = kospeldiff(bin_dir, ["--rubric", rubric, "clock.kos", "answers/copy.kos"],
                                             cwd=CLOCK)
            told = err.rstrip("\n")
            prefix = f"kospeldiff: the rubric {rubric}"
            if status != 2 or out or not told.startswith(prefix) or \
                    not re.match(expected, told[len(prefix):]) or "\n" in told:
                raise Failure(f"{text!r}: exit status {status}, {out!r}, {err!r}, not /{expected}/")
        status, out, err, _ = kospeldiff(bin_dir, ["--rubric", os.path.join(folder, "none.toml"), "clock.kos",
                                                   "answers/copy.kos"], cwd=CLOCK)
        if status != 2 or out or not err.endswith("none.toml: cannot be read\n"):
            raise Failure(f"a rubric that is not there: exit status {status}, {out!r}, {err!r}")


def test_a_rubric_of_every_kind(bin_dir):
    """Shapes, colours, a colour, a forbidden command and the trace, each of
    one scene or every one; a rubric's rule and trace fail the result as
    --require and --trace do."""
    rubric_text = """
[[item]]
points = 1
shapes = true
scene = "end"
[[item]]
name = "the hands' colours"
points = 1
colours = true
scene = "end"
[[item]]
points = 1
colour = "light green"
[[item]]
points = 1
colour = 12
scene = 1
[[item]]
points = 1
forbid = "cls"
[[item]]
points = 1
trace = true
"""
    with tempfile.TemporaryDirectory() as folder:
        rubric = os.path.join(folder, "r.toml")
        with open(rubric, "w") as f:
            f.write(rubric_text)
        expected = {
            "copy": ("fail", [True, True, True, True, True, False]),
            "white_hands": ("fail", [True, False, False, True, True, False]),
            "cls_and_again": ("fail", [True, True, True, True, False, False]),
        }
        for answer, (result, passed) in expected.items():
            status, out, err, _ = kospeldiff(bin_dir, ["--json", "--rubric", rubric, "clock.kos",
                                                       f"answers/{answer}.kos"], cwd=CLOCK)
            (record,) = json_lines(out)
            names = [i["name"] for i in record["items"]]
            got = [i["passed"] for i in record["items"]]
            if names != ["the shapes at the end", "the hands' colours", "the light green (10) lines",
                         "the light red (12) lines at WAIT 1", "does not use CLS", "the trace"]:
                raise Failure(f"the items' names {names}")
            if record["result"] != result or got != passed or record["trace_line"] is None:
                raise Failure(f"{answer}: {record['result']}, {got}, {record['reason']!r}")


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    return path


FACE = "FG 15 CIRCLE 100\n"
HANDS = "FG 12 POINT 90 PENDN FORWARD 50 PENUP GOTO 320 240\n"


def test_scenes_that_show_the_same_picture_count_once(bin_dir):
    """A WAIT with nothing drawn since the last, and a last WAIT that shows
    the end, are no scenes of their own, in the reference as in the
    answer; a WAIT the reference needs to wait as often still counts."""
    with tempfile.TemporaryDirectory() as folder:
        cases = [
            # reference, answer, result, scenes the answer shows, scenes expected
            (FACE + "WAIT\n" + HANDS, FACE + "WAIT\nWAIT\n" + HANDS, "pass", 2, 2),
            (FACE + "WAIT\n" + HANDS, FACE + "WAIT\n" + HANDS + "WAIT\n", "pass", 2, 2),
            (FACE + "WAIT\n" + HANDS, "WAIT\n" + FACE + "WAIT\n" + HANDS, "fail", 3, 2),
            (FACE + "WAIT\nWAIT\n" + HANDS + "WAIT\n", FACE + "WAIT\n" + HANDS, "pass", 2, 2),
            (FACE + HANDS + "WAIT\n", FACE + HANDS, "pass", 1, 1),
            # Everything before the only WAIT: that WAIT is held to the
            # reference's first scene, which lacks the hands.
            (FACE + "WAIT\n" + HANDS, FACE + HANDS + "WAIT\n", "fail", 2, 2),
        ]
        for reference, answer, result, scenes, expected_scenes in cases:
            write(folder, "reference.kos", reference)
            write(folder, "answer.kos", answer)
            status, out, err, _ = kospeldiff(bin_dir, ["--json", "reference.kos", "answer.kos"], cwd=folder)
            (record,) = json_lines(out)
            if (record["result"], record["scenes"], record["expected_scenes"]) != (result, scenes, expected_scenes):
                raise Failure(f"{reference!r} against {answer!r}: {record['result']}, {record['scenes']} of "
                              f"{record['expected_scenes']} scenes, {record['reason']!r}")
        # The answer that draws everything before its WAIT is told where.
        if not record["reason"].startswith("at WAIT 1: not expected: a light red (12) line"):
            raise Failure(f"the hands too soon: {record['reason']!r}")


def test_the_order_of_drawing_decides_no_verdict(bin_dir):
    """Where a line of one colour lies on a line of another, whichever was
    drawn last shows: the same lines in another order get the same result
    and the same items."""
    lines = ["FG 12 PENUP GOTO 200 240 PENDN GOTO 440 240\n", "FG 10 PENUP GOTO 440 240 PENDN GOTO 200 240\n",
             "FG 14 PENUP GOTO 320 120 PENDN GOTO 320 360\n"]
    with tempfile.TemporaryDirectory() as folder:
        write(folder, "reference.kos", "".join(lines))
        write(folder, "reversed.kos", "".join(reversed(lines)))
        write(folder, "shuffled.kos", lines[1] + lines[2] + lines[0])
        write(folder, "wrong.kos", lines[0] + lines[2])
        status, out, err, _ = kospeldiff(bin_dir, ["--json", "reference.kos", "reversed.kos", "shuffled.kos",
                                                   "wrong.kos"], cwd=folder)
        records = json_lines(out)
        got = [(r["result"], r["score"]) for r in records]
        if got[:2] != [("pass", 1.0), ("pass", 1.0)] or got[2][0] != "fail":
            raise Failure(f"the same lines in other orders: {got}")


def test_reports_show_the_marks(bin_dir):
    """The CSV has a column an item and the score in points; the report's
    page shows the items, the spread and the common reasons, links a page a
    learner holding only theirs, and shows thumbnails that keep every one-
    pixel line of the pictures."""
    with tempfile.TemporaryDirectory() as folder:
        answers = os.path.join(folder, "class")
        os.mkdir(answers)
        for name in ["copy", "by_hand", "red_roofs", "two_houses"]:
            os.mkdir(os.path.join(answers, name))
            shutil.copyfile(os.path.join(ROW, "answers", name + ".kos"), os.path.join(answers, name, "row.kos"))
        status, out, err, _ = kospeldiff(bin_dir, ["--rubric", os.path.join(ROW, "rubric.toml"), "--points", "20",
                                                   "--csv", "marks.csv", "--report", "report",
                                                   os.path.join(ROW, "row.kos"), "class"], cwd=folder)
        if status != 1 or err:
            raise Failure(f"exit status {status}, {err!r}")
        with open(os.path.join(folder, "marks.csv"), newline="") as f:
            rows = {r["learner"]: r for r in csv.DictReader(f)}
        expected = {"copy": ("20.000", "12.000", "6.000", "2.000"), "by_hand": ("14.000", "12.000", "0.000", "2.000"),
                    "red_roofs": ("6.000", "0.000", "6.000", "0.000"),
                    "two_houses": ("6.000", "0.000", "6.000", "0.000")}
        got = {learner: (r["score"], r["the row of houses"], r["draws each house with a subroutine"],
                         r["light red roofs"]) for learner, r in rows.items()}
        if got != expected:
            raise Failure(f"the CSV's marks {got}")
        report = os.path.join(folder, "report")
        page = open(os.path.join(report, "index.html"), encoding="utf-8").read()
        for told in ["How the marks spread", "Items most often failed", "The most common reasons",
                     "6 of 20", "light red roofs (0 of 2)", 'href="learners/by_hand-row.html"']:
            if told not in page:
                raise Failure(f"the class page does not say {told!r}")
        learner = open(os.path.join(report, "learners", "red_roofs-row.html"), encoding="utf-8").read()
        if "red_roofs" not in learner or "6 of 20" not in learner or "is red (4) where light red (12)" not in learner:
            raise Failure("the learner's page lacks their result, mark or reason")
        if any(other in learner for other in ["by_hand", "two_houses", "copy-row"]):
            raise Failure("the learner's page shows another learner")
        for source in re.findall(r'src="([^"]+)"', page) + \
                ["learners/" + s for s in re.findall(r'src="([^"]+)"', learner)]:
            if not os.path.exists(os.path.normpath(os.path.join(report, source))):
                raise Failure(f"a page shows {source}, which is not there")
        # Every row and column with a wall's or a roof's pixel keeps one in
        # the thumbnail: a line one pixel wide is never dropped.
        width, height, rgb = read_rgb_png(os.path.join(report, "pictures", "copy-row.png"))
        t_width, t_height, thumb = read_rgb_png(os.path.join(report, "thumbnails", "pictures", "copy-row.png"))
        background = rgb[0:3]
        if (t_width, t_height) != (320, 240):
            raise Failure(f"a thumbnail of {t_width}x{t_height}")
        for y in range(height):
            for x in range(width):
                at = 3 * (y * width + x)
                if rgb[at:at + 3] == background:
                    continue
                t = 3 * ((y // 2) * t_width + x // 2)
                if thumb[t:t + 3] == background:
                    raise Failure(f"the thumbnail loses the pixel ({x},{y})")


TESTS = [test_the_teachers_marks, test_default_items, test_a_rubric_is_refused_with_its_line,
         test_a_rubric_of_every_kind, test_scenes_that_show_the_same_picture_count_once,
         test_the_order_of_drawing_decides_no_verdict, test_reports_show_the_marks]
