"""kospel.check: what a run of a text would report, before anyone runs it.

It is the language server's and the playground's diagnosis, from the same
C++ library: the text runs headless under a step limit with every WAIT
answered and a fixed seed, and its first error (with fixes, such as "Did
you mean TURN?"), then its warnings (an opener never closed, ...) are told
with their places, and what the run drew and left in its variables.
"""

import collections
from typing import List

from . import _kospel
from .errors import place_text


class Problem(collections.namedtuple("Problem", "severity message line column")):
    """An error or a warning of :func:`check`: ``severity`` is ``"error"`` or
    ``"warning"``, ``message`` the sentence, ``line`` and ``column`` its
    place in the text, from 1 (0 and 0 for none)."""

    __slots__ = ()

    def __str__(self):
        return place_text(self.line, self.column, self.message)


Diagnostic = collections.namedtuple(
    "Diagnostic", "severity code message line column begin end fixes explanations")
Diagnostic.__doc__ = """One thing the diagnosis found, as the language server tells it:
``severity`` (``"error"``, ``"warning"`` or ``"hint"``), ``code`` (stable,
one a message or kind of warning: ``"command-not-found"``), ``message``
(exactly what kospeltr writes, for an error), ``line`` and ``column`` (from
1), ``begin`` and ``end`` (byte offsets of the text as given), ``fixes`` (a
list of :class:`Fix`) and ``explanations`` (a list of (id, sentence))."""

Fix = collections.namedtuple("Fix", "title begin end replacement")
Fix.__doc__ = """An edit that mends a fault: ``title`` ("Did you mean TURN?") and the
bytes from ``begin`` to ``end`` of the text replaced by ``replacement``."""

Subroutine = collections.namedtuple("Subroutine", "name begin end calls draws")
Subroutine.__doc__ = """A definition: its ``name``, the bytes of its text from ``:`` to ``;``
(``begin``, ``end``), the ``calls`` that began and what they ``draws``, in a
sentence ("draws 4 lines; ends at x 320, y 240, heading 0")."""


class Check:
    """What :func:`check` found.

    Attributes:
        errors: the error a run of the text would end with, as a list of at
            most one :class:`Problem` (the first error stops a run).
        warnings: the warnings, in the order of the text.
        more_warnings: more were found than are listed.
        problems: the errors, then the warnings.
        ok: no error (warnings allowed). ``bool(check)`` is ``ok``.
        diagnostics: all of them as :class:`Diagnostic`, with their codes,
            fixes and explanations, hints after the warnings.
        budget_spent: the run made as many steps as it was allowed, so
            nothing is said of what lies beyond.
        variables: each variable's value where the run left it, by name.
        subroutines: the definitions, as :class:`Subroutine`, by name.
        drawing: what the whole run drew, in a sentence.
    """

    __slots__ = ("errors", "warnings", "more_warnings", "diagnostics", "budget_spent", "variables", "subroutines",
                 "drawing")

    def __init__(self, found, more_warnings):
        self.diagnostics = [
            Diagnostic(d["severity"], d["code"], d["message"], d["line"], d["column"], d["begin"], d["end"],
                       [Fix(*fix) for fix in d["fixes"]], list(d["explanations"]))
            for d in found["diagnostics"]
        ]
        self.errors = [Problem(d.severity, d.message, d.line, d.column) for d in self.diagnostics
                       if d.severity == "error"][:1]
        self.warnings = [Problem(d.severity, d.message, d.line, d.column) for d in self.diagnostics
                         if d.severity == "warning"]
        self.more_warnings = more_warnings
        self.budget_spent = found["budget_spent"]
        self.variables = {name: value for name, value, _begin, _end in found["variables"]}
        self.subroutines = {s[0]: Subroutine(*s) for s in found["subroutines"]}
        self.drawing = found["drawing"]

    @property
    def problems(self) -> List[Problem]:
        """The errors, then the warnings."""
        return self.errors + self.warnings

    @property
    def ok(self) -> bool:
        """No error was found (warnings allowed)."""
        return not self.errors

    def __bool__(self):
        return self.ok

    def __repr__(self):
        return f"<kospel.Check {len(self.errors)} error(s), {len(self.warnings)} warning(s)>"


def check(text, *, max_steps=None) -> Check:
    """Says what a run of the text would report, without drawing anything
    anywhere: the text runs headless under the step limit (``max_steps``,
    :data:`kospel.DEFAULT_MAX_STEPS` unless given), with every WAIT
    answered and a fixed seed, as the language server and the playground
    diagnose it. Returns a :class:`Check` of the run's error (its message,
    line and column, as :func:`kospel.run` gives them), the warnings, and
    what the run drew and left in its variables.

    ``text`` is a program as :func:`kospel.run` takes it."""
    from . import DEFAULT_MAX_STEPS, _max_events, _source

    source = _source(text)
    limit = _max_events(DEFAULT_MAX_STEPS if max_steps is None else max_steps)
    found = _kospel.analyse(source, limit if limit >= 0 else 2**64 - 1)
    # The text's warnings are cut at a number; the loader's check says
    # whether there were more.
    more = _kospel.check(source)[5]
    return Check(found, bool(more))
