"""kospel from Python: the interpreter of the kospel turtle-graphics language.

The same C++ interpreter as the programs kospel, kospelpng, kospelsvg,
kospelgif, kospeltr and kospeldiff, for checks and lessons written in Python::

    import kospel
    result = kospel.run("FG 14 CIRCLE 40 FORWARD 100")
    result.status, result.png()

- :func:`run` runs a program (a str of its text, a path or an open file) and
  gives a :class:`Result`: how it ended (with the error's line and column),
  its trace (kospeltr's bytes), its final screen and its pictures
  (kospelpng's, kospelsvg's and kospelgif's files); :func:`run_file` runs a
  program file.
- :func:`events` gives a run's events one at a time, as they are made.
- :func:`check` says what a run of the text would report, as the language
  server and the playground do: its error, with fixes, and warnings.
- :func:`compare` gives kospeldiff's verdict on an answer against a
  reference, and :func:`grade` kospeldiff's marks of a class's folder.

A run stops after :data:`DEFAULT_MAX_STEPS` steps (a trace line each)
unless ``max_steps`` says otherwise (None, or 0, for no limit). A program's
error is a result; ``check=True`` or :meth:`Result.raise_for_error` raise it
as a :class:`KospelError`.

In Jupyter a result shows its picture and its error; ``%load_ext kospel``
adds the ``%%kospel`` cell magic, and ``python -m kospel.kernel install
--user`` a kernel whose notebooks are written in the language itself.
``help(kospel.commands)`` lists the language's commands.

A program's text is a ``str`` (written as UTF-8) or ``bytes`` (any bytes,
as a program file holds them). Every run is a run of its own: runs in two
threads at once share nothing, and neither holds the other up.

The manual tells it all in its section 15, "From Python and in notebooks"
(docs/language.md in the sources, share/doc/kospel/language.md installed).
"""

import collections
import os
import pathlib
import re
from typing import Any, Iterable, Iterator, Optional, Union

from . import _kospel
from ._show import Shown, result_bundle, stop_text
from .checking import Check, Diagnostic, Problem, check
from .errors import KospelError, place_text
from .grading import Grade, ReferenceFailed, Verdict, compare, grade

__all__ = [
    "run",
    "run_file",
    "events",
    "check",
    "compare",
    "grade",
    "Result",
    "Event",
    "Events",
    "Turtle",
    "Check",
    "Problem",
    "Diagnostic",
    "Verdict",
    "Grade",
    "KospelError",
    "ReferenceFailed",
    "EVENT_FIELDS",
    "SCREEN_WIDTH",
    "SCREEN_HEIGHT",
    "DEFAULT_MAX_STEPS",
]

#: A program: its text as a str, its bytes, a path (``pathlib.Path``) or an
#: open file.
Program = Union[str, bytes, bytearray, memoryview, "os.PathLike[str]", Any]

__version__ = "1.0"

#: The screen's size in pixels: 640 columns by 480 rows.
SCREEN_WIDTH = _kospel.SCREEN_WIDTH
SCREEN_HEIGHT = _kospel.SCREEN_HEIGHT

#: Each kind of event (``"Circle"``, ``"Forward"``, ...) with the names of
#: its fields, in the order of its trace line.
EVENT_FIELDS = {kind: tuple(names) for kind, names in _kospel.event_fields().items()}

#: The steps a run makes at most unless ``max_steps`` says otherwise: a
#: step is a trace line, as kospeldiff's ``--max-steps`` counts them, and
#: this is its default too. An endless loop stops in a fraction of a second.
DEFAULT_MAX_STEPS = _kospel.DEFAULT_MAX_STEPS

# The most events a limit can count: a limit beyond it is no limit.
_MOST_EVENTS = 2**63 - 1

# A str that is one word naming a program file, which the caller surely
# meant as the file: "ref/clock.kos", "answer.kos".
_FILE_NAME = re.compile(r"\S*(\.kos|\.dat|/\S*)")


def _source(text):
    """The program's bytes: a str as UTF-8, bytes-like objects as they are,
    a path's file and an open file's contents."""
    if isinstance(text, str):
        return text.encode("utf-8")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    if isinstance(text, os.PathLike):
        with open(text, "rb") as file:
            return file.read()
    read = getattr(text, "read", None)
    if callable(read):
        contents = read()
        if isinstance(contents, str):
            return contents.encode("utf-8")
        if isinstance(contents, (bytes, bytearray)):
            return bytes(contents)
        raise TypeError(f"the file gave {type(contents).__name__}, not str or bytes")
    raise TypeError(f"a kospel program is a str or bytes, a path or an open file, not {type(text).__name__}")


def _file_name_hint(text):
    """Advice for a str that is a file's name rather than a program."""
    if isinstance(text, str) and _FILE_NAME.fullmatch(text.strip()):
        return "this looks like a file name: pass a pathlib.Path, or use kospel.run_file"
    return None


def _whole_number(value, what):
    # bool is an int to Python, but True steps or seed True is a mistake.
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{what} is a whole number, not {type(value).__name__}")
    return value


def _seed(seed):
    """-1 for the clock's seed, as the programs take it; otherwise 0 to 65535."""
    if seed is None:
        return -1
    seed = _whole_number(seed, "seed")
    if not 0 <= seed <= 65535:
        raise ValueError(f"seed is from 0 to 65535, not {seed}")
    return seed


def _max_events(max_steps):
    """-1 for no limit; otherwise the events a run may make. 0 is no limit,
    as kospeldiff's ``--max-steps 0`` is."""
    if max_steps is None:
        return -1
    max_steps = _whole_number(max_steps, "max_steps")
    if max_steps < 0:
        raise ValueError(f"max_steps is 0 (no limit) or more, not {max_steps}")
    return -1 if max_steps == 0 or max_steps > _MOST_EVENTS else max_steps


def _keys(keys):
    """An iterator over the keys, or None for a key at every WAIT."""
    if keys is None:
        return None
    try:
        return iter(keys)
    except TypeError:
        raise TypeError(f"keys is an iterable, not {type(keys).__name__}") from None


class Result:
    """How a run went: made by :func:`run`.

    Attributes:
        status: 0 when the program ran to its end (or was stopped before it,
            see ``ending``), 1 after an error: the programs' exit status.
        message: the error's message, as the programs write it; None
            without an error.
        line, column: where the error was found in the text as given, from 1
            (a column counts characters); 0 and 0 when it has no place.
        ending: why the run stopped: ``"finished"`` (the program ran out),
            ``"error"``, ``"max_steps"`` (it made as many events as
            ``max_steps`` allowed) or ``"no_key"`` (a WAIT found no key left
            in ``keys``).
        seed: RAND's seed. A run given no seed took one from the clock; the
            trace, events and pictures made afterwards use the same one, so
            they are of the run shown.
        keys_taken: how many WAITs took a key.
        reports: the maths functions' reports (``"pow: DOMAIN error"``),
            which the programs write on standard error, in order.
        hint: advice beside the error (a str that names a file was run as a
            program), or None.

    ``bool(result)`` is ``ok``. In a notebook a result shows its picture
    with its error under it; :meth:`show` picks the picture. A result
    pickles (it is made again by the same run), and ``numpy.asarray``
    gives its screen.
    """

    __slots__ = ("_source", "_record", "_max_events", "_keys_given", "_trace", "_screen", "hint")

    def __init__(self, source, record, max_events, keys_given, hint=None):
        self._source = source
        self._record = record
        self._max_events = max_events
        self._keys_given = keys_given
        self._trace = None
        self._screen = None
        self.hint = hint if record.status else None

    status = property(lambda self: self._record.status, doc="0, or 1 after an error.")
    message = property(lambda self: self._record.message, doc="The error's message, or None.")
    line = property(lambda self: self._record.line, doc="The error's line, from 1; 0 for none.")
    column = property(lambda self: self._record.column, doc="The error's column, from 1; 0 for none.")
    ending = property(lambda self: self._record.ending, doc="finished, error, max_steps or no_key.")
    seed = property(lambda self: self._record.seed, doc="RAND's seed in this run.")
    keys_taken = property(lambda self: self._record.keys, doc="WAITs that took a key.")
    reports = property(lambda self: list(self._record.reports), doc="The maths reports, in order.")

    @property
    def ok(self) -> bool:
        """True when the program ran to its end without an error."""
        return self.ending == "finished"

    def __bool__(self):
        return self.ok

    @property
    def error(self) -> Optional[str]:
        """The error as the page tells it, "Line 3, column 1: ...", or None;
        with the hint after it when there is one."""
        if self.status == 0:
            return None
        told = place_text(self.line, self.column, self.message)
        return f"{told} ({self.hint})" if self.hint else told

    @property
    def stopped(self) -> Optional[str]:
        """Why the run stopped before its end ("Stopped at the steps
        allowed: ..."), as the notebooks say it; None otherwise."""
        return stop_text(self.ending, self._max_events)

    def raise_for_error(self) -> "Result":
        """Raises the program's error as a :class:`KospelError` (its message,
        line, column and a caret under the place); returns the result when
        there is none, so that ``run(text).raise_for_error().png()`` reads
        on."""
        if self.status:
            raise KospelError(self.message, self.line, self.column, self._source, self.hint)
        return self

    def _replayed_keys(self):
        return -1 if not self._keys_given else self.keys_taken

    @property
    def trace(self) -> bytes:
        """The trace, exactly the bytes kospeltr writes on standard output."""
        if self._trace is None:
            self._trace = _kospel.trace(self._source, self.seed, self._max_events, self._replayed_keys())
        return self._trace

    @property
    def screen(self):
        """The final screen's colour indices: a 480 x 640 read-only numpy
        array of uint8 (row, column) where numpy is installed, otherwise
        bytes, row by row. ``palette`` gives each index's colour."""
        if self._screen is None:
            pixels = self._record.pixels()
            # numpy is imported only when a screen is asked for: most runs
            # never need it, and it takes longer to import than a run.
            try:
                import numpy
            except ImportError:
                numpy = None
            if numpy is not None:
                pixels = numpy.frombuffer(pixels, dtype=numpy.uint8).reshape(SCREEN_HEIGHT, SCREEN_WIDTH)
            self._screen = pixels
        return self._screen

    def __array__(self, dtype=None, copy=None):
        import numpy

        screen = numpy.frombuffer(self._record.pixels(), dtype=numpy.uint8).reshape(SCREEN_HEIGHT, SCREEN_WIDTH)
        return screen.astype(dtype) if dtype is not None else screen

    @property
    def palette(self) -> "list[tuple[int, int, int]]":
        """The 16 colours of the final screen as (red, green, blue), 0 to 255;
        entry 0 is the background, which BG changes."""
        return self._record.palette()

    def image(self):
        """The final screen as a Pillow image (mode "P", its palette the
        screen's): where Pillow is installed."""
        try:
            from PIL import Image
        except ImportError:
            raise ImportError("Result.image() needs Pillow (Debian's python3-pil)") from None
        picture = Image.frombytes("P", (SCREEN_WIDTH, SCREEN_HEIGHT), self._record.pixels())
        picture.putpalette([level for colour in self.palette for level in colour])
        return picture

    def events(self) -> "Events":
        """The events of this run again, one at a time (see :func:`events`)."""
        keys = None if not self._keys_given else iter(range(self.keys_taken))
        return Events(self._source, self.seed, self._max_events, keys)

    def png(self) -> bytes:
        """The final screen as a PNG: the bytes kospelpng writes. After an
        error, where kospelpng writes nothing, the screen as the error left
        it."""
        return self._record.png()

    def svg(self) -> bytes:
        """The drawing as an SVG: the bytes kospelsvg writes. After an error,
        or a run stopped before its end, the drawing up to there. A drawing
        too large for an SVG raises RuntimeError with kospelsvg's message."""
        return _kospel.picture(self._source, "svg", self.seed, self._max_events, self._replayed_keys(), 0, -1, False)

    def gif(self, step: Optional[int] = None, delay: Optional[int] = None, loop: bool = False) -> bytes:
        """The drawing as it happens, as an animated GIF: the bytes kospelgif
        writes with ``--step step --delay delay`` (and ``--loop``); without
        step or delay, chosen by the drawing's length as kospelgif chooses
        it. After an error, or a run stopped before its end, the drawing up
        to there."""
        if step is None:
            step = 0
        else:
            step = _whole_number(step, "step")
            if not 1 <= step <= 655350:
                raise ValueError(f"step is from 1 to 655350 drawing events, not {step}")
        if delay is None:
            delay = -1
        else:
            delay = _whole_number(delay, "delay")
            if not 0 <= delay <= 655350:
                raise ValueError(f"delay is from 0 to 655350 milliseconds, not {delay}")
        return _kospel.picture(
            self._source, "gif", self.seed, self._max_events, self._replayed_keys(), step, delay, bool(loop)
        )

    def show(self, picture: str = "png") -> Shown:
        """The result to show in a notebook with its picture as ``"png"``
        (what a result shows by itself), ``"svg"`` or ``"gif"`` (the drawing
        as it happens), the error under it."""
        return Shown(self, picture)

    def _repr_mimebundle_(self, include=None, exclude=None):
        return result_bundle(self, "png")

    def _repr_png_(self):
        return self.png()

    def __reduce__(self):
        # Made again by the same run: the text, the seed it took, the same
        # limit and as many keys, which give the same result.
        return (_run_again, (self._source, self.seed, self._max_events, self._keys_given, self.keys_taken, self.hint))

    def __repr__(self):
        if self.status:
            return f"<kospel.Result error: {self.error}>"
        return f"<kospel.Result {self.ending}>"


def _run_again(source, seed, max_events, keys_given, keys_taken, hint):
    keys = iter(range(keys_taken)) if keys_given else None
    return Result(source, _kospel.run(source, seed, max_events, keys), max_events, keys_given, hint)


def run(text: Program, *, seed: Optional[int] = None, max_steps: Optional[int] = DEFAULT_MAX_STEPS,
        keys: Optional[Iterable[Any]] = None, check: bool = False) -> Result:
    """Runs a program and returns its :class:`Result`.

    Args:
        text: the program: a str of its text or bytes; a path
            (``pathlib.Path``) or an open file is read. A str is always
            text: one that names a file and fails says so in its error.
        seed: RAND's seed, 0 to 65535; None takes one from the clock, as the
            programs do (the result's ``seed`` tells which).
        max_steps: stops the run after this many events (a trace line each,
            as kospeldiff's ``--max-steps`` counts them), for programs that
            may never end: :data:`DEFAULT_MAX_STEPS` unless given; None or
            0 for no limit.
        keys: an iterable whose items answer WAIT, one a WAIT (what they
            are does not matter). When it runs out the run stops at that
            WAIT (``ending == "no_key"``); an error it raises is raised
            here. None answers every WAIT at once, as kospelpng does. A WAIT
            never waits.
        check: raise the program's error as a :class:`KospelError`.

    A program's error is a result (unless ``check``); misuse (a text that is
    neither str nor bytes, a seed out of range) raises TypeError or
    ValueError.
    """
    source = _source(text)
    seed = _seed(seed)
    max_events = _max_events(max_steps)
    key_iterator = _keys(keys)
    record = _kospel.run(source, seed, max_events, key_iterator)
    result = Result(source, record, max_events, key_iterator is not None, _file_name_hint(text))
    return result.raise_for_error() if check else result


def run_file(path: "Union[str, os.PathLike[str]]", **options) -> Result:
    """Runs the program in the file at ``path`` (a str or a path), with
    :func:`run`'s options."""
    return run(pathlib.Path(path), **options)


Turtle = collections.namedtuple("Turtle", "x y heading pen_down")
Turtle.__doc__ = """Where the turtle stands after an event: ``x`` and ``y`` on the screen
(0, 0 at the top left; y grows downward), ``heading`` in whole degrees
(-359 to 359, 0 up the screen, clockwise), and ``pen_down``."""


class Event:
    """One event of a run: what a command, a loop or a call did.

    Attributes:
        kind: its name, one of :data:`EVENT_FIELDS` (``"Circle"``,
            ``"Forward"``, ``"Assigned"``, ``"LoopHeader"``, ...).
        fields: a dict of its fields by name (``{"x": 320, "y": 240,
            "radius": 40, ...}``); each is also an attribute
            (``event.radius``).
        line, column: where its command stands in the text as given, from 1;
            0 and 0 for the screen's clearing when the program starts.
        turtle: the :class:`Turtle` after the event.
        drawing_colour: the colour number (0 to 15) an event that draws (a
            line, a circle, an ellipse, an arc) draws in; None for the others
            (FG's and BG's own ``colour`` is their field, the number given).
    """

    __slots__ = ("kind", "fields", "line", "column", "turtle", "drawing_colour")

    def __init__(self, kind, fields, line, column, turtle, drawing_colour=None):
        self.kind = kind
        self.fields = fields
        self.line = line
        self.column = column
        self.turtle = turtle
        self.drawing_colour = drawing_colour

    def __getattr__(self, name):
        # Only for names that are not slots; an event not yet made (being
        # copied or unpickled) has no fields to look in.
        if name in Event.__slots__:
            raise AttributeError(name)
        try:
            return self.fields[name]
        except KeyError:
            raise AttributeError(f"a {self.kind} event has no field {name!r}") from None

    def _parts(self):
        return (self.kind, self.fields, self.line, self.column, self.turtle, self.drawing_colour)

    def __reduce__(self):
        return (Event, self._parts())

    def __eq__(self, other):
        if not isinstance(other, Event):
            return NotImplemented
        return self._parts() == other._parts()

    __hash__ = None

    def __repr__(self):
        fields = ", ".join(f"{k}={v!r}" for k, v in self.fields.items())
        colour = f" in colour {self.drawing_colour}" if self.drawing_colour is not None else ""
        return f"<{self.kind}({fields}){colour} at line {self.line}, column {self.column}>"


class Events:
    """The events of one run, made as they are read: an iterator, so that a
    run of millions of events takes no more memory than a few thousand.

    Once it is exhausted, ``status``, ``message``, ``line``, ``column``,
    ``ending`` and ``seed`` tell how the run ended, as a :class:`Result`'s
    do; before that they are None. Read it from one thread at a time. A key
    is taken from ``keys`` only when the reader goes on past the WAIT that
    takes it.

    It pickles where its keys were not an iterator of the caller's: the
    copy is the same run, at the same event.
    """

    __slots__ = ("_stream", "_source", "_seed", "_max_events", "_keyed")

    def __init__(self, source, seed, max_events, keys):
        self._source = source
        self._seed = seed
        self._max_events = max_events
        self._keyed = keys is not None
        self._stream = _kospel.events(source, seed, max_events, keys, Event, Turtle)

    def __iter__(self) -> Iterator[Event]:
        return self

    def __next__(self) -> Event:
        return self._stream.__next__()

    def _after(self, name):
        return getattr(self._stream, name) if self._stream.done else None

    status = property(lambda self: self._after("status"), doc="0, or 1 after an error; None until the end.")
    message = property(lambda self: self._after("message"), doc="The error's message, or None.")
    line = property(lambda self: self._after("line"), doc="The error's line; None until the end.")
    column = property(lambda self: self._after("column"), doc="The error's column; None until the end.")
    ending = property(lambda self: self._after("ending"), doc="As Result.ending; None until the end.")
    seed = property(lambda self: self._after("seed"), doc="RAND's seed; None until the end.")

    def __reduce__(self):
        if self._keyed:
            raise TypeError("events read with keys of the caller's cannot be pickled: their keys cannot be")
        # A run started on the clock's seed is made again with the seed it took.
        seed = self._stream.seed if self._stream.started else self._seed
        return (_events_again, (self._source, seed, self._max_events, self._stream.given))


def _events_again(source, seed, max_events, given):
    stream = Events(source, seed, max_events, None)
    for _ in range(given):
        next(stream)
    return stream


def events(text: Program, *, seed: Optional[int] = None, max_steps: Optional[int] = DEFAULT_MAX_STEPS,
           keys: Optional[Iterable[Any]] = None) -> Events:
    """The run's events as :class:`Event` objects, one at a time, made as
    they are read (the run goes on only as far as they are read)::

        circles = [e for e in kospel.events(text) if e.kind == "Circle"]
        assert len(circles) == 12 and all(e.radius == 40 for e in circles)

    The arguments are :func:`run`'s. Every event is given, those the trace
    writes a line for, in the order of the trace; a run that stops at an
    error simply ends (the iterator's ``status`` and ``message`` tell).
    """
    return Events(_source(text), _seed(seed), _max_events(max_steps), _keys(keys))


def load_ipython_extension(ipython):
    """``%load_ext kospel``: adds the ``%%kospel`` cell magic."""
    from . import magic

    magic.register(ipython)


from . import commands  # noqa: E402  (it reads the module's table)
