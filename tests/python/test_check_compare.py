"""kospel.check, the live check of the playground, and kospel.compare,
kospeldiff's verdict for one answer."""

import json

import pytest

import kospel


@pytest.mark.parametrize("text", [
    "[ a comment never closed",
    ": SQUARE FORWARD 10",
    ": A ;\n: A ;",
])
def test_check_finds_the_loaders_and_prescans_error_where_a_run_does(text):
    found = kospel.check(text)
    result = kospel.run(text)
    assert not found.ok and found.warnings == []
    assert found.errors == [kospel.Problem("error", result.message, result.line, result.column)]
    assert str(found.errors[0]) == result.error


@pytest.mark.parametrize("text", [
    "FG 14\nJUMP 3",
    "FG 1 : SQ FORWARD 10 ;",  # a definition after the main program
    "ASSIGN X 1 DIV X 0",
    "ASSIGN I 0 { I < 3 ? ADD I 1 } TRUN 90",
    ": A FORWARD 10 ; A A B",
])
def test_check_reports_what_a_run_would(text):
    # A teacher asks "does this work?": the answer is the run's.
    found = kospel.check(text)
    result = kospel.run(text)
    assert not found and result.status == 1
    assert found.errors == [kospel.Problem("error", result.message, result.line, result.column)]
    assert found.diagnostics[0].code == "command-not-found" or "Division" in result.message


def test_check_tells_what_the_run_drew_and_left():
    found = kospel.check(": SQ FORWARD 10 TURN 90 ;\nASSIGN I 0 { I < 4 ? SQ ADD I 1 }")
    assert found.ok and found.problems == [] and not found.budget_spent
    assert found.variables == {"I": 4}
    square = found.subroutines["SQ"]
    assert (square.calls, square.begin, square.end) == (4, 0, 25) and "4 lines" in square.draws
    endless = kospel.check("ASSIGN I 0 { I < 1 ? TURN 1 }")
    # An endless loop is no error: the check stops at its step limit.
    assert endless.ok and endless.budget_spent


@pytest.mark.parametrize("text,line,column,words", [
    ("FG 1\n{ 1 < 2 ? FG 1", 2, 1, "'{' is never closed"),
    ("( 1 < 2 ? FG 1 )", 1, 1, "no '!'"),
    ("FG 1 ( 1 < 2 ? FG 1 ! FG 2", 1, 21, "'!' is never closed"),
    ("[ é ] ( 1 < 2 ? FG 1", 1, 7, "'(' is never closed"),
])
def test_check_warns_of_openers_never_closed(text, line, column, words):
    found = kospel.check(text)
    assert found.ok and len(found.warnings) == 1
    warning = found.warnings[0]
    assert (warning.severity, warning.line, warning.column) == ("warning", line, column)
    assert words in warning.message


def test_many_warnings_are_cut_and_said_to_be_more():
    found = kospel.check("{ 1 < 2 ? " * 100)
    assert found.more_warnings and 0 < len(found.warnings) < 100


REFERENCE = "FG 14 CIRCLE 40 FORWARD 50"


@pytest.mark.parametrize("answer,options,result", [
    ("FG 14 FORWARD 50 PENUP FORWARD -50 PENDN CIRCLE 40", {}, "pass"),
    ("FG 14 CIRCLE 44 FORWARD 50", {}, "fail"),
    ("FG 14 CIRCLE 44 FORWARD 50", {"tolerance": 4}, "pass"),
    ("FG 14 CIRCLE 44 FORWARD 50", {"max_group": 1000}, "pass"),
    ("FG 14 CIRCLE 44 FORWARD 50", {"max_group": 1000, "max_unmatched": 10}, "fail"),
    ("FG 14 FORWARD 50 PENUP FORWARD -50 PENDN CIRCLE 40", {"trace": True}, "fail"),
    ("FG 14 CIRCLE 40 FORWARD 50", {"require": "loop"}, "fail"),
    ("FG 14 CIRCLE 40 FORWARD 50", {"forbid": ["circle", "GOTO"]}, "fail"),
    ("FG 14 CIRCLE 40 JUMP", {}, "error"),
    ("ASSIGN I 0 { I < 1 ? TURN 1 }", {"timeout": 0.5, "max_steps": 0}, "timeout"),
    ("ASSIGN I 0 { I < 1 ? TURN 1 }", {"max_steps": 1000}, "timeout"),
])
def test_compare_gives_kospeldiffs_verdict_with_its_json_fields(programs, answer, options, result):
    verdict = kospel.compare(REFERENCE, answer, **options)
    assert verdict.result == result and verdict.passed == (result == "pass")
    flags = []
    for key, value in options.items():
        flag = "--" + key.replace("_", "-")
        if value is True:
            flags.append(flag)
        else:
            flags += [flag, value if isinstance(value, str) else ",".join(value) if isinstance(value, list) else
                      str(value)]
    reference = programs.source(REFERENCE, "reference.kos")
    answered = programs.source(answer, "answer.kos")
    done = programs.run("kospeldiff", "--json", *flags, reference, answered)
    expected = json.loads(done.stdout.splitlines()[0])
    got = verdict.as_dict()
    # Only the file's name, its learner and the time it took differ; an
    # endless loop stopped by the clock has gone as far as it got.
    differ = ["file", "learner", "time"] + (["steps"] if "timeout" in options else [])
    for key in differ:
        expected.pop(key)
        got.pop(key)
    assert got == expected


def test_a_reference_that_cannot_run_is_an_exception():
    with pytest.raises(kospel.ReferenceFailed, match="reference stopped by an error at line 1, column 7"):
        kospel.compare("FG 1  JUMP", "FG 1")
    with pytest.raises(kospel.ReferenceFailed, match="did not finish within"):
        kospel.compare("ASSIGN I 0 { I < 1 ? TURN 1 }", "FG 1", timeout=0.3, max_steps=None)


@pytest.mark.parametrize("options,error", [
    ({"tolerance": -1}, ValueError),
    ({"tolerance": 101}, ValueError),
    ({"max_group": -1}, ValueError),
    ({"max_unmatched": 101}, ValueError),
    ({"timeout": 0}, ValueError),
    ({"seed": None}, ValueError),
    ({"max_steps": -1}, ValueError),
    ({"require": "loops, flying"}, ValueError),
    ({"forbid": 3}, TypeError),
    ({"name": 3}, TypeError),
])
def test_compare_refuses_bad_options(options, error):
    with pytest.raises(error):
        kospel.compare("FG 1", "FG 1", **options)
