"""kospel.events: every event of the trace, in its order, with its fields,
place and turtle, made only as far as it is read."""

import itertools
import re

import pytest

import kospel
from conftest import ROOT

LESSON = """[ Twelve circles of radius 40 around the centre ]
: PETAL
  PENUP FORWARD 80 PENDN CIRCLE 40 PENUP FORWARD -80
;
FG 14 ASSIGN I 0
{ I < 12 ? PETAL TURN 30 ADD I 1 }
"""


def test_a_teacher_checks_twelve_circles_of_radius_40_in_a_few_lines():
    circles = [e for e in kospel.events(LESSON) if e.kind == "Circle"]
    assert len(circles) == 12 and {e.radius for e in circles} == {40}
    # Each around the centre, 80 pixels out, all at different places.
    assert len({(e.x, e.y) for e in circles}) == 12
    assert all(78 <= ((e.x - 320) ** 2 + (e.y - 240) ** 2) ** 0.5 <= 82 for e in circles)


def trace_entries(trace):
    """The trace cut into its events' texts: a figure's line goes on over
    lines that start with a tab."""
    return [line for line in trace.decode("latin-1").split("\n")[1:] if not line.startswith("\t")]


@pytest.mark.parametrize("name", ["first", "flower", "spiral", "squares", "colours"])
def test_every_event_of_the_trace_in_its_order(name):
    text = (ROOT / "examples" / f"{name}.kos").read_bytes()
    found = list(kospel.events(text))
    entries = trace_entries(kospel.run(text).trace)
    assert len(found) == len(entries)
    for event, entry in zip(found, entries):
        # Every number of the trace line is a field of the event, in order.
        numbers = [int(n) for n in re.findall(r"-?\d+", re.sub(r"'[^']*'", "", entry))]
        values = [v for v in event.fields.values() if isinstance(v, int)]
        assert values[:len(numbers)] == numbers, (event, entry)


def test_fields_places_and_turtle():
    text = "FG 3\n  ASSIGN Size 25\nFORWARD Size TURN 90\n: X ;"
    found = list(kospel.events(text))
    assert [e.kind for e in found] == ["Cls", "Fg", "Assigned", "Forward", "Turn"]
    cls, fg, assigned, forward, turn = found
    assert (cls.line, cls.column) == (0, 0)  # the screen's clearing as the program starts
    assert (fg.line, fg.column, fg.colour) == (1, 1, 3)
    assert (assigned.line, assigned.column) == (2, 3)
    assert assigned.fields == {"variable": "Size", "value": 25}
    assert forward.fields == {"distance": 25, "from_x": 320, "from_y": 240, "to_x": 320, "to_y": 265, "pen_down": 1}
    assert (forward.line, forward.column) == (3, 1)
    assert forward.turtle == kospel.Turtle(x=320, y=265, heading=0, pen_down=True)
    assert turn.turtle.heading == 90 and (turn.line, turn.column) == (3, 14)
    assert set(kospel.EVENT_FIELDS["Forward"]) == set(forward.fields)
    with pytest.raises(AttributeError, match="no field 'radius'"):
        forward.radius


def test_events_are_made_only_as_far_as_they_are_read():
    # A program that never ends: without laziness this would never return.
    never_ends = "ASSIGN I 0 { I < 1 ? FORWARD 1 TURN 1 }"
    first = list(itertools.islice(kospel.events(never_ends), 1000))
    assert len(first) == 1000 and first[-1].kind in ("Forward", "Turn", "LoopHeader", "LoopBodyEnded")


def test_the_end_of_the_run_is_told_once_the_events_are_read():
    stream = kospel.events("FG 2\nJUMP")
    assert stream.status is None and stream.message is None
    assert [e.kind for e in stream] == ["Cls", "Fg"]
    assert (stream.status, stream.message, stream.line, stream.column, stream.ending) == (
        1, "Command 'JUMP' not found", 2, 1, "error")
    with pytest.raises(StopIteration):
        next(stream)


def test_events_take_keys_seed_and_limit_as_run_does():
    text = "ASSIGN R 0 RAND R 1000 WAIT FG 1 WAIT FG 2"
    assert [e.kind for e in kospel.events(text, keys="a")][-1] == "WaitStarted"
    stream = kospel.events(text, seed=5, max_steps=3)
    assert len(list(stream)) == 3 and stream.ending == "max_steps"
    drawn = [e.value for e in kospel.events(text, seed=5) if e.kind == "SetRandom"]
    assert drawn == [e.value for e in kospel.events(text, seed=5) if e.kind == "SetRandom"]
    assert drawn == [e.value for e in kospel.run(text, seed=5).events() if e.kind == "SetRandom"]


def test_names_that_are_not_utf8_come_through_as_surrogates():
    event = list(kospel.events(b"ASSIGN \xffA 1"))[1]
    assert event.variable == "\udcffA"
    assert event.variable.encode("utf-8", "surrogateescape") == b"\xffA"
