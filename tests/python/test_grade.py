"""kospel.grade, kospeldiff's marks of a class's folder from Python: the
same rows, gradebook and autograder results as the program's own, a verdict
a row, the difference pictures of failing answers, and a verdict shown in a
notebook."""

import base64
import json
import os
import pickle

import pytest

import kospel

REFERENCE = "FG 14 CIRCLE 40"


@pytest.fixture
def classroom(tmp_path):
    """A class of four: one right, one wrong, one whose program fails, and
    one who links a file from outside the class (which is not theirs)."""
    folder = tmp_path / "class3"
    for learner, text in {"ann": "FG 14 CIRCLE 40", "bob": "FG 14 CIRCLE 44", "carl": "FG 14\nJUMP"}.items():
        (folder / learner).mkdir(parents=True)
        (folder / learner / "answer.kos").write_text(text)
    secret = tmp_path / "secret.kos"
    secret.write_text("FG 14 CIRCLE 40 [ the teacher's own ]")
    (folder / "dan").mkdir()
    os.symlink(secret, folder / "dan" / "answer.kos")
    return folder


def without_times(row):
    return {k: v for k, v in row.items() if k not in ("time",)}


def test_grade_gives_exactly_kospeldiffs_marks(programs, classroom):
    reference = programs.source(REFERENCE, "reference.kos")
    csv, results = classroom.parent / "marks.csv", classroom.parent / "results.json"
    done = programs.run("kospeldiff", "--json", "--points", 10, "--csv", csv, "--gradescope", results,
                        reference, classroom.name, cwd=classroom.parent)
    assert done.returncode == 1, done.stderr
    rows = [json.loads(line) for line in done.stdout.decode().splitlines()]
    found = kospel.grade(REFERENCE, classroom, points=10)
    assert [without_times(v.as_dict()) for v in found.results] == [without_times(r) for r in rows]
    assert found.csv == csv.read_bytes().decode()
    gradescope = json.loads(results.read_text())
    assert found.gradescope["score"] == gradescope["score"] and found.gradescope["tests"] == gradescope["tests"]
    assert not found and set(found.learners) >= {"ann", "bob", "carl"}
    written = classroom.parent / "again.csv"
    found.write_csv(written)
    assert written.read_bytes() == csv.read_bytes()


def test_a_grades_verdicts_pass_fail_and_picture_their_differences(classroom):
    found = kospel.grade(REFERENCE, classroom)
    by_learner = {learner: verdicts[0] for learner, verdicts in found.learners.items()}
    assert by_learner["ann"].passed and by_learner["ann"].difference_png() is None
    assert by_learner["bob"].result == "fail" and not by_learner["bob"]
    picture = by_learner["bob"].difference_png()
    assert picture.startswith(b"\x89PNG")
    assert by_learner["carl"].result == "error" and by_learner["carl"].line == 2
    # The linked file is not the learner's: nothing of it is read for a
    # picture, and whatever kospeldiff says of it quotes none of its bytes.
    linked = [v for v in found.results if "dan" in (v.file or "")]
    for verdict in linked:
        assert verdict.difference_png() is None and "teacher" not in json.dumps(verdict.as_dict())


def test_grade_options_and_refusals(classroom, tmp_path):
    forbidding = kospel.grade(REFERENCE, classroom, forbid="circle")
    assert not any(v.passed for v in forbidding.results)
    with pytest.raises(kospel.ReferenceFailed):
        kospel.grade("JUMP", classroom)
    with pytest.raises(NotADirectoryError):
        kospel.grade(REFERENCE, tmp_path / "nowhere")
    with pytest.raises(ValueError):
        kospel.grade(REFERENCE, classroom, tolerance=-1)
    with_report = kospel.grade(REFERENCE, classroom, report=True)
    with_report.write_report(tmp_path / "report")
    assert (tmp_path / "report" / "index.html").exists()
    with pytest.raises(ValueError, match="report=True"):
        forbidding.write_report(tmp_path / "elsewhere")


def test_a_verdict_shows_its_result_reason_and_differences():
    failing = kospel.compare(REFERENCE, "FG 14 CIRCLE 44")
    shown = failing._repr_html_()
    picture = failing.difference_png()
    assert "fail" in shown and "circle of radius 44" in shown
    assert "data:image/png;base64," + base64.b64encode(picture).decode() in shown
    assert pickle.loads(pickle.dumps(failing)).difference_png() == picture
    passing = kospel.compare(REFERENCE, REFERENCE)
    assert "pass" in passing._repr_html_() and "<img" not in passing._repr_html_()
