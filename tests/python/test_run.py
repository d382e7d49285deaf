"""kospel.run against the programs: its trace is kospeltr's, its pictures
kospelpng's, kospelsvg's and kospelgif's, its errors the programs' with the
page's lines and columns; seeds and keys make later pictures of the run
shown."""

import _thread
import base64
import copy
import html
import pickle
import threading

import pytest

import kospel
import kospel.kernel
import kospel.magic
from conftest import ROOT

# Programs that reach every kind of drawing, colour changes, WAIT, and an
# error after some drawing. Programs that draw random numbers are in the
# seed tests: the programs take their seed from the clock.
DRAWINGS = {
    "first example": (ROOT / "examples" / "first.kos").read_bytes(),
    "flower example": (ROOT / "examples" / "flower.kos").read_bytes(),
    "spiral example": (ROOT / "examples" / "spiral.kos").read_bytes(),
    "colours example": (ROOT / "examples" / "colours.kos").read_bytes(),
    "figures, colours and a background": b"FG 12 CIRCLE 60 BG 3 ARC 80 200 ELLIPSE 90 40 TURN 30 FG 99 FORWARD 200 "
                                         b"PENUP GOTO 10 10 PENDN GOTO 630 470 CLS FG 2 CIRCLE 30",
    "waits between drawings": b"FG 14 CIRCLE 20 WAIT FORWARD 80 WAIT FG 4 CIRCLE 50",
    "error after drawing": b"FG 10 CIRCLE 70 FORWARD 90\r\nTURN 45 JUMP 3",
    "nothing drawn": b"",
}


@pytest.mark.parametrize("text", DRAWINGS.values(), ids=DRAWINGS.keys())
def test_trace_status_and_message_are_kospeltrs(programs, text):
    stdout, stderr, status = programs.trace(text)
    result = kospel.run(text)
    assert result.trace == stdout
    assert result.status == status
    if status:
        # kospeltr writes the message after a line break.
        assert stderr == b"\n" + result.message.encode()
    else:
        assert result.message is None


FINISHED = {name: text for name, text in DRAWINGS.items() if b"JUMP" not in text}


@pytest.mark.parametrize("text", FINISHED.values(), ids=FINISHED.keys())
def test_pictures_are_the_programs_files(programs, text):
    result = kospel.run(text)
    assert result.png() == programs.picture("kospelpng", text)
    assert result.svg() == programs.picture("kospelsvg", text)
    assert result.gif() == programs.picture("kospelgif", text)
    assert result.gif(step=3, delay=50, loop=True) == programs.picture(
        "kospelgif", text, "--step", 3, "--delay", 50, "--loop")


def test_pictures_of_a_failed_run_show_the_drawing_up_to_the_error(programs):
    # The programs write no picture after an error; a notebook still shows
    # what was drawn.
    failed = kospel.run("FG 10 CIRCLE 70 FORWARD 90 JUMP CIRCLE 5")
    drawn = kospel.run("FG 10 CIRCLE 70 FORWARD 90")
    assert failed.png() == drawn.png()
    assert failed.svg() == drawn.svg()
    assert failed.gif() == drawn.gif()


def test_screen_holds_the_colour_indices_and_palette():
    result = kospel.run("FG 14 PENUP GOTO 10 20 PENDN GOTO 30 20 BG 4")
    screen = result.screen
    assert screen.shape == (480, 640) and screen.dtype.name == "uint8"
    assert {int(v) for v in screen[20, 10:31]} == {14}
    assert screen[21, 10] == 0 and screen[20, 31] == 0
    assert int((screen != 0).sum()) == 21
    assert len(result.palette) == 16 and result.palette[0] != kospel.run("").palette[0]
    with pytest.raises(ValueError):
        screen[0, 0] = 1  # a result does not change


ERRORS = [
    # (program, message, line, column): the page's place, the start of the
    # token being read, counted in characters of the text as given.
    ("JUMP", "Command 'JUMP' not found", 1, 1),
    ("FG 1\nFG 2\n  JUMP 3", "Command 'JUMP' not found", 3, 3),
    ("FG 1\r\nFG 2\r\nJUMP", "Command 'JUMP' not found", 3, 1),
    ("[ ein Kommentar: äöü ] JUMP", "Command 'JUMP' not found", 1, 24),
    ("ASSIGN X 1\nDIV X 0", "Division by zero", 2, 7),
    ("DIV X 0", "Variable 'X' not found in div", 1, 5),
    ("CIRCLE", "CIRCLE requires number", 1, 1),
    (": A ;\n: A ;", "Duplicate subroutine name 'A'", 2, 3),
]


@pytest.mark.parametrize("text,message,line,column", ERRORS)
def test_errors_have_the_programs_message_and_the_pages_place(programs, text, message, line, column):
    result = kospel.run(text)
    assert (result.status, result.ending, result.message) == (1, "error", message)
    assert programs.trace(text)[1] == b"\n" + message.encode()
    assert (result.line, result.column) == (line, column)
    assert result.error == f"Line {line}, column {column}: {message}"
    assert not result.ok


def test_maths_reports_are_kospeltrs_kept_in_order_not_written(programs, capfd):
    text = "ASSIGN X 0 POWN X 0 ASSIGN Y 0 ROOTN Y 2 FG 2 POWN X -1"
    result = kospel.run(text)
    assert result.ok and len(result.reports) == 3
    assert programs.trace(text)[1] == "".join(r + "\r\n" for r in result.reports).encode()
    assert capfd.readouterr().err == ""


RANDOM = "ASSIGN I 0 ASSIGN R 0 ASSIGN Z 0 { I < 40 ? RAND R 600 FORWARD R TURN R ADD I 1 } RAND Z 30000"


def test_a_seed_gives_the_same_run_and_another_seed_another():
    first, again, other = kospel.run(RANDOM, seed=7), kospel.run(RANDOM, seed=7), kospel.run(RANDOM, seed=8)
    assert first.trace == again.trace and first.png() == again.png()
    assert first.trace != other.trace
    assert first.seed == 7


def test_a_clock_seeded_run_keeps_its_seed_for_what_is_made_after():
    result = kospel.run(RANDOM)
    seeded = kospel.run(RANDOM, seed=result.seed)
    # The trace and pictures are made by later runs: they are of this one.
    assert result.trace == seeded.trace
    assert result.svg() == seeded.svg()
    assert bytes(result.screen) == bytes(seeded.screen)


WAITS = "FG 2 CIRCLE 10 WAIT CIRCLE 20 WAIT CIRCLE 30"


@pytest.mark.parametrize("keys,ending,taken,circles", [
    (None, "finished", 2, 3),
    ("ab", "finished", 2, 3),
    (["x", "y", "z"], "finished", 2, 3),
    ("a", "no_key", 1, 2),
    ([], "no_key", 0, 1),
])
def test_wait_takes_a_key_from_keys_and_stops_without_one(keys, ending, taken, circles):
    result = kospel.run(WAITS, keys=keys)
    assert (result.ending, result.keys_taken, result.status) == (ending, taken, 0)
    assert result.trace.count(b"\nCircle") == circles
    assert result.trace.count(b"\nWaiting for key") == taken + (ending == "no_key")
    # The pictures made after the run stop where it stopped.
    assert result.svg().count(b"<ellipse") == circles
    assert sum(1 for e in result.events() if e.kind == "Circle") == circles


def test_keys_are_taken_lazily_one_a_wait():
    taken = []

    def keys():
        for key in "abc":
            taken.append(key)
            yield key

    kospel.run("WAIT FG 1", keys=keys())
    assert taken == ["a"]


def test_an_error_raised_by_keys_is_raised_by_run():
    def keys():
        yield "a"
        raise KeyError("no more keys here")

    with pytest.raises(KeyError, match="no more keys"):
        kospel.run(WAITS, keys=keys())


@pytest.mark.parametrize("max_steps,circles,ending", [
    (0, 3, "finished"),  # no limit, as kospeldiff's --max-steps 0
    (None, 3, "finished"),
    (1, 0, "max_steps"),  # the screen's clearing is the first event
    (2, 1, "max_steps"),
    (3, 2, "max_steps"),
    (4, 3, "finished"),
    (10**30, 3, "finished"),
])
def test_max_steps_stops_after_that_many_events(programs, max_steps, circles, ending):
    text = "CIRCLE 10 CIRCLE 20 CIRCLE 30"
    result = kospel.run(text, max_steps=max_steps)
    assert (result.ending, result.status, result.message) == (ending, 0, None)
    assert result.trace.count(b"\nCircle") == circles
    assert result.trace == programs.trace(text)[0][:len(result.trace)]
    assert int((result.screen != 0).sum() > 0) == int(circles > 0)


def test_max_steps_stops_a_program_that_never_ends():
    result = kospel.run("ASSIGN I 0 { I < 1 ? FORWARD 1 TURN 1 }", max_steps=100000)
    assert result.ending == "max_steps"
    assert result.trace.count(b"\n") == 100000


@pytest.mark.parametrize("arguments,error", [
    ({"seed": -1}, ValueError),
    ({"seed": 65536}, ValueError),
    ({"seed": "1"}, TypeError),
    ({"seed": True}, TypeError),
    ({"max_steps": -1}, ValueError),
    ({"max_steps": 1.5}, TypeError),
    ({"keys": 3}, TypeError),
])
def test_misuse_is_a_clear_exception(arguments, error):
    with pytest.raises(error):
        kospel.run("FG 1", **arguments)


@pytest.mark.parametrize("text", [None, 12, ["FG 1"]])
def test_a_program_is_text_or_bytes(text):
    with pytest.raises(TypeError, match="str or bytes"):
        kospel.run(text)


def test_gif_options_are_checked():
    result = kospel.run("FG 1")
    for step, delay in [(0, 20), (1, -1), (1, 655351)]:
        with pytest.raises(ValueError):
            result.gif(step=step, delay=delay)


def test_a_result_shows_its_picture_in_jupyter():
    result = kospel.run("FG 14 CIRCLE 40")
    assert result._repr_png_() == result.png()
    bundle = result._repr_mimebundle_()
    assert base64.b64decode(bundle["image/png"]) == result.png()
    # The HTML, which front ends and nbconvert prefer, holds the same PNG.
    assert "data:image/png;base64," + bundle["image/png"] in bundle["text/html"]
    assert "kospel-error" not in bundle["text/html"]


@pytest.mark.parametrize("text,words", [
    ("FG 14 CIRCLE 40\nJUMP", "Line 2, column 1: Command 'JUMP' not found"),
    ("FG 1 < 2", "Line 1, column 6: "),
    ("ASSIGN I 0 { I < 1 ? FORWARD 1 }", "Stopped at the steps allowed: 2,000,000 steps"),
])
def test_a_shown_result_tells_its_error_or_its_stop_under_the_picture(text, words):
    result = kospel.run(text)
    bundle = result._repr_mimebundle_()
    shown = bundle["text/html"]
    assert shown.index("<img") < shown.index(html.escape(words))
    assert words in bundle["text/plain"]
    assert base64.b64decode(bundle["image/png"]) == result.png()


@pytest.mark.parametrize("picture,kind,module", [("svg", "image/svg+xml", "kospelsvg"), ("gif", "image/gif", "kospelgif")])
def test_a_result_shows_another_picture_on_request(programs, picture, kind, module):
    text = "FG 14 CIRCLE 40 JUMP"
    bundle = kospel.run(text).show(picture)._repr_mimebundle_()
    drawn = programs.picture(module, "FG 14 CIRCLE 40")
    if picture == "svg":
        # Without its XML declaration, which a notebook's text may not have.
        assert not bundle[kind].startswith("<?xml") and bundle[kind] in drawn.decode()
        assert drawn.decode().endswith(bundle[kind])
    else:
        assert base64.b64decode(bundle[kind]) == drawn
    assert f"data:{kind};base64," in bundle["text/html"] and "Command &#x27;JUMP&#x27; not found" in bundle["text/html"]
    with pytest.raises(ValueError, match="png, svg, gif"):
        kospel.run(text).show("jpeg")


def test_the_manuals_python_examples_hold():
    # Section 15 of the manual: its Python blocks run, and what their
    # comments say a value is, it is.
    manual = (ROOT / "docs" / "language.md").read_text(encoding="utf-8")
    section = manual[manual.index("## 15. From Python"):]
    blocks = [block.split("```", 1)[0] for block in section.split("```python\n")[1:]]
    assert len(blocks) >= 2
    namespace = {"answer": "ASSIGN I 0 { I < 12 ? CIRCLE 40 TURN 30 ADD I 1 }"}
    claims = 0
    for block in blocks:
        for line in block.splitlines():
            code, _, said = line.partition("#")
            exec(code, namespace)
            if said.strip() and "=" not in code:
                assert eval(code, namespace) == eval(said, namespace), line
                claims += 1
    assert claims >= 3


def test_a_program_that_never_ends_can_be_interrupted():
    # Ctrl-C in a notebook: Python's interrupt stops the run.
    timer = threading.Timer(0.3, _thread.interrupt_main)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            kospel.run("ASSIGN I 0 { I < 1 ? TURN 1 }", max_steps=None)
    finally:
        timer.cancel()


def test_every_public_name_has_its_docstring():
    undocumented = []
    for name in kospel.__all__:
        value = getattr(kospel, name)
        if callable(value) and not (value.__doc__ or "").strip():
            undocumented.append(name)
        if isinstance(value, type):
            for member, attribute in vars(value).items():
                if member.startswith("_") or not (callable(attribute) or isinstance(attribute, property)):
                    continue
                if not (getattr(attribute, "__doc__", None) or "").strip():
                    undocumented.append(f"{name}.{member}")
    for module in (kospel.magic, kospel.kernel):
        for member, attribute in vars(module).items():
            if not member.startswith("_") and getattr(attribute, "__module__", None) == module.__name__:
                if not (attribute.__doc__ or "").strip():
                    undocumented.append(f"{module.__name__}.{member}")
    assert undocumented == []


def test_events_and_verdicts_copy_and_pickle():
    event = list(kospel.events("CIRCLE 5"))[1]
    assert pickle.loads(pickle.dumps(event)) == event and copy.copy(event) == event
    verdict = kospel.compare("CIRCLE 5", "CIRCLE 5")
    assert pickle.loads(pickle.dumps(verdict)).as_dict() == verdict.as_dict()
