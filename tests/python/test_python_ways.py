"""The package as Python code expects a library to behave: errors that can
be raised, truthiness that means success, programs from files, results that
pickle and turn into arrays and images, and the language's commands from
the interpreter's table."""

import _thread
import io
import pathlib
import pickle
import pydoc
import threading
import time

import numpy
import pytest

import kospel


def test_truthiness_is_success():
    assert kospel.run("FG 1 CIRCLE 3") and not kospel.run("JUMP")
    assert not kospel.run("ASSIGN I 0 { I < 1 ? TURN 1 }", max_steps=10)
    assert kospel.compare("CIRCLE 5", "CIRCLE 5")
    # A failing answer fails an assert, as a teacher's check expects.
    assert not kospel.compare("CIRCLE 5", "CIRCLE 50")
    assert kospel.check("FG 1") and not kospel.check("[ never closed")


@pytest.mark.parametrize("text,message,line,column,shown", [
    ("FG 14\nJUMP 3", "Command 'JUMP' not found", 2, 1, "JUMP 3\n    ^"),
    ("FG 1\n\tFG 2 JUMP", "Command 'JUMP' not found", 2, 7, "\tFG 2 JUMP\n    \t     ^"),
    ("[ é ] JUMP\r\nFG 1", "Command 'JUMP' not found", 1, 7, "[ é ] JUMP\n          ^"),
    ("ASSIGN X 1 DIV X 0", "Division by zero", 1, 18, "ASSIGN X 1 DIV X 0\n                     ^"),
])
def test_an_error_raised_shows_its_line_and_a_caret_under_its_column(text, message, line, column, shown):
    with pytest.raises(kospel.KospelError) as raised:
        kospel.run(text, check=True)
    error = raised.value
    assert (error.message, error.line, error.column) == (message, line, column)
    assert str(error) == f"Line {line}, column {column}: {message}\n    {shown}"
    again = pickle.loads(pickle.dumps(error))
    assert str(again) == str(error) and again.line == line
    with pytest.raises(kospel.KospelError):
        kospel.run(text).raise_for_error()


def test_a_run_without_error_raises_nothing_and_reads_on():
    assert kospel.run("CIRCLE 3").raise_for_error().png() == kospel.run("CIRCLE 3", check=True).png()


def test_a_program_comes_from_a_path_an_open_file_or_run_file(tmp_path):
    path = tmp_path / "clock.kos"
    path.write_bytes(b"FG 14 CIRCLE 40\nJUMP")
    expected = kospel.run("FG 14 CIRCLE 40\nJUMP")
    for given in (path, open(path, "rb"), io.StringIO(path.read_text())):
        result = kospel.run(given)
        assert (result.error, result.png()) == (expected.error, expected.png())
    assert kospel.run_file(str(path)).error == expected.error
    assert [e.kind for e in kospel.events(path)] == [e.kind for e in kospel.events(path.read_text())]
    reference = tmp_path / "reference.kos"
    reference.write_text("FG 14 CIRCLE 40")
    assert kospel.compare(reference, path).result == "error"
    assert kospel.compare(open(reference), reference).passed


@pytest.mark.parametrize("text,hinted", [
    ("ref/clock.kos", True),
    ("answer.kos", True),
    ("  ./a/b  ", True),
    ("JUMP", False),
    ("FG 1 JUMP", False),
])
def test_a_str_that_names_a_file_says_so_when_it_fails(text, hinted):
    result = kospel.run(text)
    assert result.status == 1 and (result.hint is not None) == hinted
    if hinted:
        assert result.error.endswith("(this looks like a file name: pass a pathlib.Path, or use kospel.run_file)")
        with pytest.raises(kospel.KospelError, match="pass a pathlib.Path"):
            result.raise_for_error()
    with pytest.raises(kospel.ReferenceFailed) as failed:
        kospel.compare(text, "FG 1")
    assert ("pass a pathlib.Path" in str(failed.value)) == hinted


def test_a_result_pickles_as_the_same_run():
    result = kospel.run("ASSIGN R 0 RAND R 300 CIRCLE R WAIT FORWARD R WAIT JUMP", keys="a")
    again = pickle.loads(pickle.dumps(result))
    assert (again.seed, again.keys_taken, again.ending, again.error) == (result.seed, 1, "no_key", None)
    assert again.trace == result.trace and again.png() == result.png()
    stopped = pickle.loads(pickle.dumps(kospel.run("ASSIGN I 0 { I < 1 ? TURN 1 }", max_steps=50)))
    assert stopped.ending == "max_steps" and stopped.trace.count(b"\n") == 50


def test_events_pickle_at_the_event_reached():
    stream = kospel.events("ASSIGN R 0 RAND R 300 CIRCLE R CIRCLE 2 CIRCLE 3")
    taken = [next(stream) for _ in range(3)]
    again = pickle.loads(pickle.dumps(stream))
    assert list(again) == list(stream)
    assert taken[0].kind == "Cls"
    with pytest.raises(TypeError, match="keys"):
        pickle.dumps(kospel.events("WAIT", keys="ab"))


def test_a_screen_is_an_array_and_an_image():
    result = kospel.run("BG 1 FG 12 CIRCLE 60 FG 3 FORWARD 100")
    screen = numpy.asarray(result)
    assert screen.shape == (kospel.SCREEN_HEIGHT, kospel.SCREEN_WIDTH) and screen.dtype == numpy.uint8
    assert (screen == result.screen).all() and set(numpy.unique(screen)) == {0, 3, 12}
    pil = pytest.importorskip("PIL")
    image = result.image()
    assert image.size == (kospel.SCREEN_WIDTH, kospel.SCREEN_HEIGHT) and image.mode == "P"
    rgb = numpy.asarray(image.convert("RGB"))
    palette = numpy.array(result.palette, dtype=numpy.uint8)
    assert (rgb == palette[screen]).all(), pil.__name__


def test_drawing_events_carry_the_colour_they_draw_in():
    found = list(kospel.events("CIRCLE 4 FG 3 FORWARD 5 FG -2 ARC 30 90 FG 99 ELLIPSE 9 4 PENUP GOTO 1 1 BG 4"))
    drawn = [(e.kind, e.drawing_colour) for e in found if e.drawing_colour is not None]
    # 15 at the start, a negative FG selects 15, any other its remainder by 16.
    assert drawn == [("Circle", 15), ("Forward", 3), ("Arc", 15), ("Ellipse", 3), ("GoTo", 3)]
    assert {e.kind for e in found if e.drawing_colour is None} == {"Cls", "Fg", "Bg", "PenUp"}
    assert [e.colour for e in found if e.kind == "Fg"] == [3, -2, 3]


def test_events_ask_for_a_key_only_when_the_reader_passes_its_wait():
    asked = []
    seen = []

    def keys():
        while True:
            asked.append(len(seen))
            yield "k"

    for event in kospel.events("FG 1 " + "WAIT CIRCLE 3 " * 3, keys=keys()):
        seen.append(event.kind)
    waits = [i + 1 for i, kind in enumerate(seen) if kind == "WaitStarted"]
    # Each key is asked for once the reader has had its WAIT, and not before.
    assert asked == waits and len(waits) == 3


def test_an_error_of_the_keys_comes_after_the_events_before_its_wait():
    def keys():
        raise LookupError("no keyboard here")
        yield

    stream = kospel.events("CIRCLE 1 CIRCLE 2 WAIT CIRCLE 3", keys=keys())
    kinds = []
    with pytest.raises(LookupError):
        for event in stream:
            kinds.append(event.kind)
    assert kinds == ["Cls", "Circle", "Circle", "WaitStarted"]


def test_an_svg_past_its_bound_is_refused_as_kospelsvg_refuses_it():
    result = kospel.run("ASSIGN I 0 { I < 1 ? FORWARD 300 TURN 91 }", max_steps=6_000_000)
    with pytest.raises(RuntimeError, match=r"^Too much drawing for an SVG picture \(more than 16 MB\)$"):
        result.svg()


def test_a_comparison_without_a_step_limit_stops_at_ctrl_c():
    timer = threading.Timer(0.5, _thread.interrupt_main)
    started = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            kospel.compare("FG 1", "ASSIGN I 0 { I < 1 ? TURN 1 }", max_steps=0, timeout=60)
    finally:
        timer.cancel()
    assert time.monotonic() - started < 5
    # The next comparison is not held up by the one stopped.
    assert kospel.compare("CIRCLE 5", "CIRCLE 5").passed


def test_the_commands_are_the_interpreters_table():
    names = [command.name for command in kospel.commands.COMMANDS]
    assert names[:4] == ["TURN", "POINT", "PENUP", "PENDN"] and "RAND" in names
    assert len(names) == len(set(names)) == len(kospel.commands.BY_NAME)
    assert kospel.commands.BY_NAME["ARC"].usage == "ARC n n"
    assert kospel.commands.BY_NAME["ADD"].described == "ADD v n: takes a variable's name, then a number"
    listed = pydoc.render_doc(kospel.commands)
    assert all(name in listed for name in names)
    # Every command the table has runs as one (an unknown name would not).
    for command in kospel.commands.COMMANDS:
        operands = " ".join("X" if letter == "v" else "1" for letter in command.operands)
        assert kospel.run(f"ASSIGN X 1 {command.name} {operands}").message != f"Command '{command.name}' not found"


def test_help_points_to_the_manuals_section():
    assert "section 15" in kospel.__doc__ and "help(kospel.commands)" in kospel.__doc__
    assert (pathlib.Path(kospel.__file__).parent / "py.typed").exists()
