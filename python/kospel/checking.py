"""kospel.check: what a run of a text would report, before anyone runs it.

It is the language server's and the playground's diagnosis, from the same
C++ library: the text runs headless under a step limit with every WAIT
answered and a fixed seed, and its first error (with fixes, such as "Did
you mean TURN?"), then its warnings (an opener never closed, ...) are
told with their places.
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


class Check:
    """What :func:`check` found.

    Attributes:
        errors: the error a run of the text would end with, as a list of at
            most one :class:`Problem` (the first error stops a run).
        warnings: the warnings, in the order of the text.
        more_warnings: more were found than are listed.
        problems: the errors, then the warnings.
        ok: no error (warnings allowed). ``bool(check)`` is ``ok``.
    """

    __slots__ = ("errors", "warnings", "more_warnings", "diagnostics", "budget_spent")

    def __init__(self, errors, warnings, more_warnings, diagnostics=(), budget_spent=False):
        self.errors = errors
        self.warnings = warnings
        self.more_warnings = more_warnings
        self.diagnostics = list(diagnostics)
        self.budget_spent = budget_spent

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


def check(text) -> Check:
    """Loads and prescans the text without running it, as the playground's
    live check does, and returns a :class:`Check` of the error found (its
    message, line and column) or, without one, the warnings."""
    from . import _source

    status, message, line, column, found, more = _kospel.check(_source(text))
    if status:
        return Check([Problem("error", message, line, column)], [], False)
    return Check([], [Problem("warning", m, l, c) for m, l, c in found], bool(more))
