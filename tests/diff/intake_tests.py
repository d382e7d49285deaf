"""kospeldiff's intake attacked as a learner who wants a better mark would
attack it, and a class as course systems hand it out: one mark a
submission, no link out of a learner's folder, names that cannot forge a
line, only regular files read as programs, results never written through
a link; every learner in the gradebook once, with the name and the id the
course system gave, and the grades in the files Moodle and Canvas import.
Each attack fails on the checker as it was before it was mended."""

import csv
import io
import json
import os
import shutil
import subprocess
import tempfile
import time

from diff_helpers import PROGRAMS, RUN_LIMIT, Failure, check_types, json_lines, kospeldiff

SQUARE = os.path.join(PROGRAMS, "square.kos")
RED = os.path.join(PROGRAMS, "square_red.kos")
THREE_SIDES = os.path.join(PROGRAMS, "square_three_sides.kos")


def put(folder, path, source=SQUARE, modified=None):
    """A copy of source at folder/path, its folders made; modified sets its
    time of change."""
    target = os.path.join(folder, path)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target)
    if modified is not None:
        os.utime(target, (modified, modified))
    return target


def link(folder, path, target):
    where = os.path.join(folder, path)
    os.makedirs(os.path.dirname(where), exist_ok=True)
    os.symlink(target, where)


def csv_rows(path, encoding="utf-8"):
    with open(path, newline="", encoding=encoding) as f:
        return list(csv.DictReader(f))


def every_output(places, out, err):
    """All that a run wrote: its lines and every file at or under places."""
    texts = [out, err]
    for place in places:
        paths = [place] if os.path.isfile(place) else \
            [os.path.join(top, name) for top, _, files in os.walk(place) for name in files]
        for path in paths:
            with open(path, "rb") as f:
                texts.append(f.read().decode(errors="replace"))
    return "\n".join(texts)


def test_one_submission_earns_one_mark(bin_dir):
    """Five copies of a right answer and a link back to the submission's own
    folder earn the autograder's points once, not 250 of 10; a class in
    which a learner's folder holds ten links to the class folder gives one
    row a learner, and a learner whose only file is a link into another
    learner's folder gets no mark of theirs."""
    with tempfile.TemporaryDirectory() as folder:
        submission = os.path.join(folder, "submission")
        for name in "abcde":
            put(submission, f"{name}.kos")
        os.symlink(".", os.path.join(submission, "again"))
        results = os.path.join(folder, "results.json")
        status, out, err, _ = kospeldiff(bin_dir, ["--gradescope", results, "--points", "10", SQUARE, submission])
        with open(results) as f:
            written = json.load(f)
        # One program's tests, a test an item of its mark, out of 10 in all.
        if status != 0 or written["score"] != 10 or abs(sum(t["max_score"] for t in written["tests"]) - 10) > 0.01:
            raise Failure(f"a submission of five copies: exit {status}, score {written['score']}, "
                          f"{len(written['tests'])} tests")
        if "again: a symbolic link to a folder, which is not followed" not in err or "again/" in out:
            raise Failure(f"the link back was followed: {out!r}, {err!r}")

        klass = os.path.join(folder, "class")
        for i in range(12):
            put(klass, f"learner{i:02}/answer.kos")
        for i in range(10):
            os.symlink("..", os.path.join(klass, "learner00", f"up{i}"))
        link(klass, "copycat/answer.kos", "../learner01/answer.kos")
        table = os.path.join(folder, "class.csv")
        status, out, err, _ = kospeldiff(bin_dir, ["--json", "--csv", table, SQUARE, klass])
        records = json_lines(out)
        rows = csv_rows(table)
        learners = [f"learner{i:02}" for i in range(12)]
        if [r["learner"] for r in records] != learners or status != 0:
            raise Failure(f"the class gave {len(records)} results: {[r['file'] for r in records][:15]}")
        if sorted(r["learner"] for r in rows) != sorted(learners + ["copycat"]):
            raise Failure(f"the gradebook's rows: {[r['learner'] for r in rows]}")
        (copycat,) = [r for r in rows if r["learner"] == "copycat"]
        if (copycat["result"], copycat["score"]) != ("skipped", "0.000") or \
                copycat["reason"] != "answer.kos: a symbolic link that leads out of the learner's folder":
            raise Failure(f"the link into another learner's folder: {copycat}")


def test_no_link_leads_out_of_the_class_folder(bin_dir):
    """A link to the reference, or to a file of the system, is skipped with a
    reason that names no byte of where it leads; nothing the run writes
    quotes a byte of such a file; the link to the reference does not pass
    under --hide-reference. At the top of a class folder as in a learner's
    folder."""
    cases = [
        ("the reference, from a learner's folder", "sly/answer.kos", SQUARE,
         "sly", "answer.kos: a symbolic link that leads out of the learner's folder"),
        ("the system's accounts, from a learner's folder", "nosy/passwd.kos", "/etc/passwd",
         "nosy", "passwd.kos: a symbolic link that leads out of the learner's folder"),
        ("the reference, at the top", "top.kos", SQUARE, "top", "a symbolic link that leads out of the folder given"),
        ("the system's accounts, at the top", "passwd.kos", "/etc/passwd",
         "passwd", "a symbolic link that leads out of the folder given"),
    ]
    for name, where, target, learner, reason in cases:
        with tempfile.TemporaryDirectory() as folder:
            klass = os.path.join(folder, "class")
            put(klass, "honest/answer.kos", RED)
            link(klass, where, target)
            table = os.path.join(folder, "class.csv")
            report = os.path.join(folder, "report")
            status, out, err, _ = kospeldiff(bin_dir, ["--json", "--hide-reference", "--csv", table,
                                                       "--report", report, SQUARE, klass])
            records = json_lines(out)
            (row,) = [r for r in csv_rows(table) if r["learner"] == learner]
            if [r["learner"] for r in records] != ["honest"] or status != 1:
                raise Failure(f"{name}: the link was checked: {[(r['file'], r['result']) for r in records]}")
            if (row["result"], row["score"], row["reason"]) != ("skipped", "0.000", reason):
                raise Failure(f"{name}: its row is {row}")
            everything = every_output([table, report], out, err)
            if "root:" in everything or "/etc" in everything or "FORWARD" in everything:
                raise Failure(f"{name}: a byte of the link's target is shown")


def test_names_cannot_forge_lines(bin_dir):
    """A folder named to end a line and begin a forged one, a carriage
    return and an escape in a name: to a pipe and to a file, each program
    gives one line, no line is forged, and the skipped ones' lines on
    standard error are escaped too."""
    with tempfile.TemporaryDirectory() as folder:
        klass = os.path.join(folder, "class3")
        os.mkdir(klass)
        put(klass, "x_a.kos: pass\nclass3/y/answer.kos", RED)
        put(klass, "cr\r.kos", RED)
        put(klass, "esc\x1b]0;title\x07/answer.kos", RED)
        put(klass, "notes\n.txt", RED)
        with open(os.path.join(folder, "out.txt"), "w") as to_file:
            done = subprocess.run([os.path.join(bin_dir, "kospeldiff"), SQUARE, klass], stdout=to_file,
                                  stderr=subprocess.PIPE, timeout=RUN_LIMIT)
        with open(os.path.join(folder, "out.txt"), "rb") as f:
            in_file = f.read()
        _, in_pipe, err, _ = kospeldiff(bin_dir, [SQUARE, klass])
        for name, out in [("to a file", in_file.decode()), ("to a pipe", in_pipe)]:
            lines = out.split("\n")[:-1]
            if len(lines) != 4 or not lines[-1].startswith("0 of 3 passed"):
                raise Failure(f"{name}: {lines}")
            if any(line.endswith(": pass") for line in lines) or "\r" in out or "\x1b" in out or "\x07" in out:
                raise Failure(f"{name}: a forged or hidden line: {out!r}")
            if f"{klass}/x_a.kos: pass^Jclass3/y/answer.kos: fail" not in out or f"{klass}/cr^M.kos: fail" not in out:
                raise Failure(f"{name}: the names are not shown visibly: {out!r}")
        if done.returncode != 1 or f"skipped {klass}/notes^J.txt" not in err or "\n.txt" in err:
            raise Failure(f"standard error: {err!r}")


def test_only_regular_files_are_programs(bin_dir):
    """A named pipe with a writer, one without, a link to the checker's own
    standard input (a program piped in) and one to the terminal are no
    programs: each is skipped with its reason, at once, whatever the
    timeout; named on the command line, a pipe with a writer is refused as
    soon as it is opened."""
    with tempfile.TemporaryDirectory() as folder:
        klass = os.path.join(folder, "class")
        put(klass, "honest/answer.kos")
        os.makedirs(os.path.join(klass, "held"))
        held = os.path.join(klass, "held", "answer.kos")
        os.mkfifo(held)
        os.makedirs(os.path.join(klass, "idle"))
        os.mkfifo(os.path.join(klass, "idle", "answer.kos"))
        link(klass, "stdin/answer.kos", "/proc/self/fd/0")
        link(klass, "tty/answer.kos", "/dev/tty")
        # The test holds the pipe open for writing, as a learner's process
        # that writes slowly would.
        writer = os.open(held, os.O_RDWR | os.O_NONBLOCK)
        try:
            table = os.path.join(folder, "class.csv")
            with open(SQUARE, "rb") as program:
                start = time.monotonic()
                done = subprocess.run([os.path.join(bin_dir, "kospeldiff"), "--json", "--timeout", "1", "--csv",
                                       table, SQUARE, klass], stdin=program, capture_output=True, timeout=RUN_LIMIT)
                seconds = time.monotonic() - start
            records = json_lines(done.stdout.decode())
            if [(r["learner"], r["result"]) for r in records] != [("honest", "pass")] or seconds > 5:
                raise Failure(f"in {seconds:.1f} s: {[(r['file'], r['result'], r['reason']) for r in records]}")
            rows = {r["learner"]: (r["result"], r["reason"]) for r in csv_rows(table)}
            expected = {
                "honest": ("pass", ""),
                "held": ("skipped", "answer.kos: not a regular file but a named pipe"),
                "idle": ("skipped", "answer.kos: not a regular file but a named pipe"),
                "stdin": ("skipped", "answer.kos: a symbolic link that leads out of the learner's folder"),
                "tty": ("skipped", "answer.kos: a symbolic link that leads out of the learner's folder"),
            }
            for learner, (result, reason) in expected.items():
                if not rows.get(learner, ("", ""))[0] == result or not rows[learner][1].startswith(reason):
                    raise Failure(f"{learner}: {rows.get(learner)}, not {result} {reason!r}")
            start = time.monotonic()
            status, out, err, seconds = kospeldiff(bin_dir, ["--json", "--timeout", "1", SQUARE, held])
            (record,) = json_lines(out)
            if record["message"] != "it is not a regular file but a named pipe" or seconds > 5:
                raise Failure(f"a pipe named on the command line: {record['message']!r} after {seconds:.1f} s")
        finally:
            os.close(writer)


def test_results_are_never_written_through_a_link(bin_dir):
    """A link where the report's page, the CSV file, the autograder's
    results, Moodle's and Canvas's files, a picture of differences or the
    report's folders would go is refused (exit status 2), and what it leads
    to stays as it was."""
    cases = [
        ("the report's page", "report/index.html", ["--report", "report"]),
        ("the report's pictures", "report/pictures", ["--report", "report"]),
        ("the report's folder", "report", ["--report", "report"]),
        ("the CSV file", "class.csv", ["--csv", "class.csv"]),
        ("the autograder's results", "results.json", ["--gradescope", "results.json"]),
        ("Moodle's worksheet", "moodle.csv", ["--moodle", "moodle.csv"]),
        ("Canvas's gradebook", "canvas.csv", ["--canvas", "canvas.csv"]),
        ("a picture of differences", "d.png", ["--diff", "d.png"]),
    ]
    for name, where, options in cases:
        with tempfile.TemporaryDirectory() as folder:
            victim = os.path.join(folder, "victim")
            os.mkdir(victim)
            with open(os.path.join(victim, "index.html"), "w") as f:
                f.write("the victim's own")
            os.makedirs(os.path.join(folder, os.path.dirname(where)), exist_ok=True)
            target = victim if where in ("report", "report/pictures") else os.path.join(victim, "index.html")
            os.symlink(target, os.path.join(folder, where))
            status, out, err, _ = kospeldiff(bin_dir, options + [SQUARE, RED], cwd=folder)
            with open(os.path.join(victim, "index.html")) as f:
                kept = f.read()
            if status != 2 or "symbolic link" not in err or kept != "the victim's own" or \
                    os.listdir(victim) != ["index.html"]:
                raise Failure(f"{name}: exit {status}, {err!r}, the victim holds {os.listdir(victim)}: {kept!r}")


def test_small_ones(bin_dir):
    """A CSV cell that begins with a tab or a carriage return before a
    formula is kept as text; JSON gives no figure of a hidden reference;
    a rule both required and forbidden is refused."""
    with tempfile.TemporaryDirectory() as folder:
        for name in ["\t=1+2", "\r=3+4", "@SUM(1)"]:
            put(folder, f"{name}/answer.kos")
        table = os.path.join(folder, "class.csv")
        status, _, err, _ = kospeldiff(bin_dir, ["--csv", table, SQUARE, folder])
        cells = sorted(r["learner"] for r in csv_rows(table))
        if cells != sorted(["'\t=1+2", "'\r=3+4", "'@SUM(1)"]):
            raise Failure(f"the cells as a spreadsheet reads them: {cells!r}")
    status, out, _, _ = kospeldiff(bin_dir, ["--json", "--hide-reference", SQUARE, THREE_SIDES])
    (record,) = json_lines(out)
    check_types(record, hidden=True)
    if record["actual_drawn"] != 301 or record["missing"] != 97:
        raise Failure(f"the program's own figures are not given: {record}")
    for options in (["--require", "loop", "--forbid", "loop"], ["--require", "goto,loop", "--forbid", "GOTO"]):
        status, out, err, _ = kospeldiff(bin_dir, options + [SQUARE, SQUARE])
        if status != 2 or out or "--require and --forbid name the same thing" not in err:
            raise Failure(f"{options}: exit {status}, {out!r}, {err!r}")


def moodle_class(folder):
    """A Moodle download, a folder a learner, with what learners hand in."""
    put(folder, "Anna Smith_2019_assignsubmission_file_/2024/term2/week6/square/square.kos")
    put(folder, "Ben Öberg_2020_assignsubmission_file_/draft.kos", RED, modified=1_000_000)
    put(folder, "Ben Öberg_2020_assignsubmission_file_/final.kos", SQUARE, modified=2_000_000)
    put(folder, "Cara Li_2021_assignsubmission_file_/square.kos", THREE_SIDES, modified=1_000_000)
    put(folder, "Cara Li_2021_assignsubmission_file_/better.kos", SQUARE, modified=2_000_000)
    put(folder, "Dev Patel_2022_assignsubmission_file_/square.kos.txt")
    os.makedirs(os.path.join(folder, "Éli Roy_2023_assignsubmission_onlinetext_"))
    with open(os.path.join(folder, "Éli Roy_2023_assignsubmission_onlinetext_", "notes.txt"), "w") as f:
        f.write("I did not do it\n")
    put(folder, "Fay Wong_2024_assignsubmission_file_/" + "/".join(f"d{i}" for i in range(13)) + "/square.kos")
    put(folder, "guest/square.kos", RED)


# learner's folder, result, score (in points, of 10), reason (its start),
# name, id: what the teacher expects of the class above, written before the
# run.
MOODLE_EXPECTED = [
    ("Anna Smith_2019_assignsubmission_file_", "pass", "10.000", "", "Anna Smith", "2019"),
    ("Ben Öberg_2020_assignsubmission_file_", "pass", "10.000", "also handed in, not checked: draft.kos",
     "Ben Öberg", "2020"),
    ("Cara Li_2021_assignsubmission_file_", "fail", None,
     "missing: a yellow (14) line", "Cara Li", "2021"),
    ("guest", "fail", None, "", "", ""),
    ("Dev Patel_2022_assignsubmission_file_", "skipped", "0.000",
     "square.kos.txt: its name ends in .txt after .kos", "Dev Patel", "2022"),
    ("Fay Wong_2024_assignsubmission_file_", "skipped", "0.000",
     "d0/d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/: a folder too deep", "Fay Wong", "2024"),
    ("Éli Roy_2023_assignsubmission_onlinetext_", "missing", "0.000", "holds no .kos file", "Éli Roy", "2023"),
]


def test_every_learner_in_the_gradebook_once(bin_dir):
    """A Moodle download: a program deep in a learner's folders is found, a
    learner with two programs gets one row (the newest, or the one named
    like the reference though older) with the other named, a learner whose
    file is turned away or who handed nothing in gets a row marked 0 with
    the reason, and the folder's name gives the name and the id; the CSV
    file with a byte-order mark keeps every accent, and Moodle's worksheet
    holds every learner with a participant number."""
    with tempfile.TemporaryDirectory() as folder:
        klass = os.path.join(folder, "class")
        moodle_class(klass)
        table = os.path.join(folder, "class.csv")
        worksheet = os.path.join(folder, "moodle.csv")
        status, out, err, _ = kospeldiff(bin_dir, ["--csv", table, "--csv-bom", "--moodle", worksheet,
                                                   "--points", "10", SQUARE, klass])
        with open(table, "rb") as f:
            if not f.read(3) == b"\xef\xbb\xbf":
                raise Failure("the CSV file does not begin with a byte-order mark")
        rows = csv_rows(table, encoding="utf-8-sig")
        if status != 1 or len(rows) != len(MOODLE_EXPECTED):
            raise Failure(f"exit {status}, {len(rows)} rows: {[r['learner'] for r in rows]}, {err!r}")
        for row, (learner, result, score, reason, name, number) in zip(rows, MOODLE_EXPECTED):
            got = (row["learner"], row["result"], row["name"], row["id"])
            if got != (learner, result, name, number) or (score is not None and row["score"] != score) or \
                    not row["reason"].startswith(reason):
                raise Failure(f"the row {row}, not {(learner, result, score, reason, name, number)}")
        cara = rows[2]
        if "also handed in, not checked: better.kos" not in cara["reason"] or \
                not cara["file"].endswith("/square.kos"):
            raise Failure(f"the program named like the reference is not the one checked: {cara}")
        if err.count("holds no .kos file") != 1:
            raise Failure(f"a learner is told of more than once: {err!r}")
        with open(worksheet, newline="", encoding="utf-8") as f:
            sheet = list(csv.reader(f))
        if sheet[0] != ["Identifier", "Full name", "Grade", "Maximum Grade", "Feedback comments"]:
            raise Failure(f"the worksheet's header: {sheet[0]}")
        grades = {r[0]: (r[1], r[2], r[3]) for r in sheet[1:]}
        expected = {"Participant 2019": ("Anna Smith", "10.00", "10.00"),
                    "Participant 2020": ("Ben Öberg", "10.00", "10.00"),
                    "Participant 2022": ("Dev Patel", "0.00", "10.00"),
                    "Participant 2023": ("Éli Roy", "0.00", "10.00"),
                    "Participant 2024": ("Fay Wong", "0.00", "10.00")}
        if {k: v for k, v in grades.items() if k != "Participant 2021"} != expected or \
                not 0 < float(grades["Participant 2021"][1]) < 10:
            raise Failure(f"the worksheet's grades: {grades}")
        if "left out of Moodle's grading worksheet: guest has no participant number" not in err:
            raise Failure(f"the learner without a number is not told: {err!r}")


def test_a_canvas_download(bin_dir):
    """A Canvas download, every file at the top named by the learner and
    their user id: a learner's several files are one learner's, a late one
    too, and the gradebook's file holds each once by user id."""
    with tempfile.TemporaryDirectory() as folder:
        klass = os.path.join(folder, "class")
        put(klass, "smithanna_1234_5678_square.kos", SQUARE, modified=1_000_000)
        put(klass, "smithanna_1234_5679_draft.kos", RED, modified=2_000_000)
        put(klass, "leeben_LATE_2222_9999_mine.kos", THREE_SIDES)
        put(klass, "patelkiran_3333_4444_square.kos.txt")
        gradebook = os.path.join(folder, "canvas.csv")
        table = os.path.join(folder, "class.csv")
        status, out, err, _ = kospeldiff(bin_dir, ["--json", "--canvas", gradebook, "--csv", table, "--points", "5",
                                                   SQUARE, klass])
        records = json_lines(out)
        if [(r["learner"], r["result"]) for r in records] != [("leeben_2222", "fail"), ("smithanna_1234", "pass")]:
            raise Failure(f"the learners checked: {[(r['file'], r['learner'], r['result']) for r in records]}")
        with open(gradebook, newline="") as f:
            book = list(csv.reader(f))
        if book[0] != ["Student", "ID", "SIS User ID", "SIS Login ID", "Section", "square"]:
            raise Failure(f"the gradebook's header: {book[0]}")
        grades = {r[1]: (r[0], r[5]) for r in book[1:]}
        if set(grades) != {"1234", "2222", "3333"} or grades["1234"] != ("smithanna", "5.00") or \
                grades["3333"] != ("patelkiran", "0.00") or not 0 < float(grades["2222"][1]) < 5:
            raise Failure(f"the gradebook's grades: {grades}")
        rows = {r["learner"]: (r["result"], r["name"], r["id"]) for r in csv_rows(table)}
        if rows != {"leeben_2222": ("fail", "leeben", "2222"), "smithanna_1234": ("pass", "smithanna", "1234"),
                    "patelkiran_3333": ("skipped", "patelkiran", "3333")}:
            raise Failure(f"the class's rows: {rows}")


TESTS = [test_one_submission_earns_one_mark, test_no_link_leads_out_of_the_class_folder,
         test_names_cannot_forge_lines, test_only_regular_files_are_programs,
         test_results_are_never_written_through_a_link, test_small_ones, test_every_learner_in_the_gradebook_once,
         test_a_canvas_download]
