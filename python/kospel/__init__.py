"""kospel from Python: the interpreter of the kospel turtle-graphics language.

The same C++ interpreter as the programs kospel, kospelpng, kospelsvg,
kospelgif, kospeltr and kospeldiff, for checks and lessons written in Python::

    import kospel
    result = kospel.run("FG 14 CIRCLE 40 FORWARD 100")
    result.status, result.png()

- :func:`run` runs a program and gives a :class:`Result`: how it ended (with
  the error's line and column), its trace (kospeltr's bytes), its final
  screen and its pictures (kospelpng's, kospelsvg's and kospelgif's files).
- :func:`events` gives a run's events one at a time, as they are made.
- :func:`check` gives what the loader and the prescan find in a text without
  running it: an error, or warnings of openers never closed.
- :func:`compare` gives kospeldiff's verdict on an answer against a
  reference.

In Jupyter a result shows its picture; ``%load_ext kospel`` adds the
``%%kospel`` cell magic, and ``python -m kospel.kernel install --user`` a
kernel whose notebooks are written in the language itself.

A program's text is a ``str`` (written as UTF-8) or ``bytes`` (any bytes,
as a program file holds them). Every run is a run of its own: runs in two
threads at once share nothing, and neither holds the other up.
"""

import collections
import json as _json

from . import _kospel

__all__ = [
    "run",
    "events",
    "check",
    "compare",
    "Result",
    "Event",
    "Events",
    "Turtle",
    "Check",
    "Problem",
    "Verdict",
    "ReferenceFailed",
    "EVENT_FIELDS",
    "SCREEN_WIDTH",
    "SCREEN_HEIGHT",
]

__version__ = "1.0"

#: The screen's size in pixels: 640 columns by 480 rows.
SCREEN_WIDTH = _kospel.SCREEN_WIDTH
SCREEN_HEIGHT = _kospel.SCREEN_HEIGHT

#: Each kind of event (``"Circle"``, ``"Forward"``, ...) with the names of
#: its fields, in the order of its trace line.
EVENT_FIELDS = {kind: tuple(names) for kind, names in _kospel.event_fields().items()}

# The most events a limit can count: a limit beyond it is no limit.
_MOST_EVENTS = 2**63 - 1


def _source(text):
    """The program's bytes: a str as UTF-8, bytes-like objects as they are."""
    if isinstance(text, str):
        return text.encode("utf-8")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"a kospel program is a str or bytes, not {type(text).__name__}")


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
    """-1 for no limit; otherwise the events a run may make."""
    if max_steps is None:
        return -1
    max_steps = _whole_number(max_steps, "max_steps")
    if max_steps < 0:
        raise ValueError(f"max_steps is 0 or more, not {max_steps}")
    return -1 if max_steps > _MOST_EVENTS else max_steps


def _keys(keys):
    """An iterator over the keys, or None for a key at every WAIT."""
    if keys is None:
        return None
    try:
        return iter(keys)
    except TypeError:
        raise TypeError(f"keys is an iterable, not {type(keys).__name__}") from None


def _place_text(line, column, message):
    if line:
        return f"Line {line}, column {column}: {message}"
    return message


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
    """

    __slots__ = ("_source", "_record", "_max_events", "_keys_given", "_trace", "_screen")

    def __init__(self, source, record, max_events, keys_given):
        self._source = source
        self._record = record
        self._max_events = max_events
        self._keys_given = keys_given
        self._trace = None
        self._screen = None

    status = property(lambda self: self._record.status, doc="0, or 1 after an error.")
    message = property(lambda self: self._record.message, doc="The error's message, or None.")
    line = property(lambda self: self._record.line, doc="The error's line, from 1; 0 for none.")
    column = property(lambda self: self._record.column, doc="The error's column, from 1; 0 for none.")
    ending = property(lambda self: self._record.ending, doc="finished, error, max_steps or no_key.")
    seed = property(lambda self: self._record.seed, doc="RAND's seed in this run.")
    keys_taken = property(lambda self: self._record.keys, doc="WAITs that took a key.")
    reports = property(lambda self: list(self._record.reports), doc="The maths reports, in order.")

    @property
    def ok(self):
        """True when the program ran to its end without an error."""
        return self.ending == "finished"

    @property
    def error(self):
        """The error as the page tells it, "Line 3, column 1: ...", or None."""
        if self.status == 0:
            return None
        return _place_text(self.line, self.column, self.message)

    def _replayed_keys(self):
        return -1 if not self._keys_given else self.keys_taken

    @property
    def trace(self):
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

    @property
    def palette(self):
        """The 16 colours of the final screen as (red, green, blue), 0 to 255;
        entry 0 is the background, which BG changes."""
        return self._record.palette()

    def events(self):
        """The events of this run again, one at a time (see :func:`events`)."""
        keys = None if not self._keys_given else iter(range(self.keys_taken))
        return Events(self._source, self.seed, self._max_events, keys)

    def png(self):
        """The final screen as a PNG: the bytes kospelpng writes. After an
        error, where kospelpng writes nothing, the screen as the error left
        it."""
        return self._record.png()

    def svg(self):
        """The drawing as an SVG: the bytes kospelsvg writes. After an error,
        or a run stopped before its end, the drawing up to there."""
        return _kospel.picture(self._source, "svg", self.seed, self._max_events, self._replayed_keys(), 0, -1, False)

    def gif(self, step=None, delay=None, loop=False):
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

    def _repr_png_(self):
        return self.png()

    def _repr_svg_(self):
        return self.svg().decode("utf-8")

    def __repr__(self):
        if self.status:
            return f"<kospel.Result error: {self.error}>"
        return f"<kospel.Result {self.ending}>"


def run(text, *, seed=None, max_steps=None, keys=None):
    """Runs a program and returns its :class:`Result`.

    Args:
        text: the program, a str or bytes.
        seed: RAND's seed, 0 to 65535; None takes one from the clock, as the
            programs do (the result's ``seed`` tells which).
        max_steps: stops the run after this many events (a trace line each,
            as kospeldiff's ``--max-steps`` counts them), for programs that
            may never end; None for no limit.
        keys: an iterable whose items answer WAIT, one a WAIT (what they
            are does not matter). When it runs out the run stops at that
            WAIT (``ending == "no_key"``); an error it raises is raised
            here. None answers every WAIT at once, as kospelpng does. A WAIT
            never waits.

    A program's error is a result, never an exception; misuse (a text that is
    neither str nor bytes, a seed out of range) raises TypeError or
    ValueError.
    """
    source = _source(text)
    seed = _seed(seed)
    max_events = _max_events(max_steps)
    key_iterator = _keys(keys)
    record = _kospel.run(source, seed, max_events, key_iterator)
    return Result(source, record, max_events, key_iterator is not None)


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
    """

    __slots__ = ("kind", "fields", "line", "column", "turtle")

    def __init__(self, kind, fields, line, column, turtle):
        self.kind = kind
        self.fields = fields
        self.line = line
        self.column = column
        self.turtle = turtle

    def __getattr__(self, name):
        # Only for names that are not slots; an event not yet made (being
        # copied or unpickled) has no fields to look in.
        if name in Event.__slots__:
            raise AttributeError(name)
        try:
            return self.fields[name]
        except KeyError:
            raise AttributeError(f"a {self.kind} event has no field {name!r}") from None

    def __reduce__(self):
        return (Event, (self.kind, self.fields, self.line, self.column, self.turtle))

    def __eq__(self, other):
        if not isinstance(other, Event):
            return NotImplemented
        return (self.kind, self.fields, self.line, self.column, self.turtle) == (
            other.kind,
            other.fields,
            other.line,
            other.column,
            other.turtle,
        )

    __hash__ = None

    def __repr__(self):
        fields = ", ".join(f"{k}={v!r}" for k, v in self.fields.items())
        return f"<{self.kind}({fields}) at line {self.line}, column {self.column}>"


class Events:
    """The events of one run, made as they are read: an iterator, so that a
    run of millions of events takes no more memory than a few thousand.

    Once it is exhausted, ``status``, ``message``, ``line``, ``column``,
    ``ending`` and ``seed`` tell how the run ended, as a :class:`Result`'s
    do; before that they are None. Read it from one thread at a time.
    """

    __slots__ = ("_stream",)

    def __init__(self, source, seed, max_events, keys):
        self._stream = _kospel.events(source, seed, max_events, keys, Event, Turtle)

    def __iter__(self):
        return self

    def __next__(self):
        return self._stream.__next__()

    def _after(self, name):
        return getattr(self._stream, name) if self._stream.done else None

    status = property(lambda self: self._after("status"), doc="0, or 1 after an error; None until the end.")
    message = property(lambda self: self._after("message"), doc="The error's message, or None.")
    line = property(lambda self: self._after("line"), doc="The error's line; None until the end.")
    column = property(lambda self: self._after("column"), doc="The error's column; None until the end.")
    ending = property(lambda self: self._after("ending"), doc="As Result.ending; None until the end.")
    seed = property(lambda self: self._after("seed"), doc="RAND's seed; None until the end.")


def events(text, *, seed=None, max_steps=None, keys=None):
    """The run's events as :class:`Event` objects, one at a time, made as
    they are read (the run goes on only as far as they are read)::

        circles = [e for e in kospel.events(text) if e.kind == "Circle"]
        assert len(circles) == 12 and all(e.radius == 40 for e in circles)

    The arguments are :func:`run`'s. Every event is given, those the trace
    writes a line for, in the order of the trace; a run that stops at an
    error simply ends (the iterator's ``status`` and ``message`` tell).
    """
    return Events(_source(text), _seed(seed), _max_events(max_steps), _keys(keys))


class Problem(collections.namedtuple("Problem", "severity message line column")):
    """An error or a warning of :func:`check`: ``severity`` is ``"error"`` or
    ``"warning"``, ``message`` the sentence, ``line`` and ``column`` its
    place in the text, from 1 (0 and 0 for none)."""

    __slots__ = ()

    def __str__(self):
        return _place_text(self.line, self.column, self.message)


class Check:
    """What :func:`check` found.

    Attributes:
        errors: a list of the loader's or the prescan's error, at most one
            (the first stops the check, as it stops a run).
        warnings: the openers the text never closes (a ``{`` without its
            ``}``, ...), in the order of the text; looked for only when
            there is no error.
        more_warnings: more were found than are listed.
        problems: the errors, then the warnings.
        ok: no error (warnings allowed).
    """

    __slots__ = ("errors", "warnings", "more_warnings")

    def __init__(self, errors, warnings, more_warnings):
        self.errors = errors
        self.warnings = warnings
        self.more_warnings = more_warnings

    @property
    def problems(self):
        """The errors, then the warnings."""
        return self.errors + self.warnings

    @property
    def ok(self):
        """No error was found (warnings allowed)."""
        return not self.errors

    def __repr__(self):
        return f"<kospel.Check {len(self.errors)} error(s), {len(self.warnings)} warning(s)>"


def check(text):
    """Loads and prescans the text without running it, as the playground's
    live check does, and returns a :class:`Check` of the error found (its
    message, line and column) or, without one, the warnings."""
    status, message, line, column, found, more = _kospel.check(_source(text))
    if status:
        return Check([Problem("error", message, line, column)], [], False)
    return Check([], [Problem("warning", m, l, c) for m, l, c in found], bool(more))


class ReferenceFailed(ValueError):
    """The reference given to :func:`compare` cannot be run to its end (an
    error, the time or step limit), so no answer can be judged by it."""


class Verdict:
    """kospeldiff's verdict on one answer: an attribute for each field of
    the JSON object ``kospeldiff --json`` writes for it (``result``,
    ``reason``, ``status``, ``message``, ``line``, ``column``,
    ``unmatched_percent``, ``missing``, ``extra``, ``trace_line``, ...),
    None where the JSON has null.

    ``passed`` is ``result == "pass"``; :meth:`as_dict` gives the JSON's
    object as a dict.
    """

    __slots__ = ("_fields",)

    def __init__(self, fields):
        object.__setattr__(self, "_fields", fields)

    def __getattr__(self, name):
        if name == "_fields":
            raise AttributeError(name)
        try:
            return self._fields[name]
        except KeyError:
            raise AttributeError(f"a verdict has no field {name!r}") from None

    def __reduce__(self):
        return (Verdict, (self._fields,))

    def __setattr__(self, name, value):
        raise AttributeError("a verdict is not changed")

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(self._fields))

    @property
    def passed(self):
        """True when the answer passes."""
        return self._fields.get("result") == "pass"

    def as_dict(self):
        """The fields as kospeldiff's JSON has them."""
        return dict(self._fields)

    def __repr__(self):
        reason = self._fields.get("reason")
        return f"<kospel.Verdict {self._fields.get('result')}{': ' + reason if reason else ''}>"


def _rule_words(words, what):
    if isinstance(words, str):
        words = words.split(",")
    try:
        words = [w.strip() for w in words]
    except TypeError:
        raise TypeError(f"{what} is a str or an iterable of str") from None
    if not all(isinstance(w, str) for w in words):
        raise TypeError(f"{what} is a str or an iterable of str")
    return [w for w in words if w]


def compare(reference, answer, *, tolerance=1, max_group=4, max_unmatched=100.0, require=(), forbid=(),
            trace=False, seed=1, timeout=10.0, max_steps=2_000_000, name="answer"):
    """Checks an answer against a reference as kospeldiff does, with its
    options and their defaults, and returns its :class:`Verdict`.

    Both programs run headless with RAND seeded by ``seed``, each in a
    process of its own, stopped after ``timeout`` seconds of processor time
    or ``max_steps`` steps (None or 0 for no limit). The answer passes when
    what it shows at each WAIT and at its end is the reference's, colour by
    colour, every drawn pixel within ``tolerance`` pixels of its match, no
    group of unmatched pixels larger than ``max_group`` and at most
    ``max_unmatched`` percent of them unmatched; when it uses what
    ``require`` names and nothing ``forbid`` names (``"loop"``,
    ``"subroutine"``, ``"conditional"`` or commands' names, as a list or a
    str with commas); and with ``trace`` when it writes the same trace.
    ``name`` is the answer's ``file`` and ``learner`` in the verdict.

    Raises :class:`ReferenceFailed` when the reference itself does not run
    to its end.
    """
    tolerance = _whole_number(tolerance, "tolerance")
    if not 0 <= tolerance <= _kospel.MAX_TOLERANCE:
        raise ValueError(f"tolerance is from 0 to {_kospel.MAX_TOLERANCE} pixels, not {tolerance}")
    max_group = _whole_number(max_group, "max_group")
    if not 0 <= max_group <= _kospel.PIXEL_COUNT:
        raise ValueError(f"max_group is from 0 to {_kospel.PIXEL_COUNT} pixels, not {max_group}")
    if isinstance(max_unmatched, bool) or not isinstance(max_unmatched, (int, float)):
        raise TypeError("max_unmatched is a number")
    if not 0 <= max_unmatched <= 100:
        raise ValueError(f"max_unmatched is a percentage from 0 to 100, not {max_unmatched}")
    if isinstance(timeout, bool) or not isinstance(timeout, (int, float)):
        raise TypeError("timeout is a number of seconds")
    if not 0 < timeout <= 86400:
        raise ValueError(f"timeout is above 0 and at most 86400 seconds, not {timeout}")
    if seed is None:
        raise ValueError("compare needs a seed, the same in both runs")
    seed = _seed(seed)
    if max_steps is None:
        max_steps = 0
    max_steps = _whole_number(max_steps, "max_steps")
    if not 0 <= max_steps <= 1 << 62:
        raise ValueError(f"max_steps is from 0 (no limit) to 2**62, not {max_steps}")
    if not isinstance(name, str):
        raise TypeError("name is a str")
    options = {
        "tolerance": tolerance,
        "max_group": max_group,
        "max_unmatched": float(max_unmatched),
        "require": _rule_words(require, "require"),
        "forbid": _rule_words(forbid, "forbid"),
        "trace": bool(trace),
        "seed": seed,
        "timeout": float(timeout),
        "max_steps": max_steps,
    }
    found, problem = _kospel.compare(_source(reference), _source(answer), name, options)
    if problem:
        raise ReferenceFailed(problem)
    return Verdict(_json.loads(found))


def load_ipython_extension(ipython):
    """``%load_ext kospel``: adds the ``%%kospel`` cell magic."""
    from . import magic

    magic.register(ipython)
