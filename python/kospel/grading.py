"""kospeldiff from Python: :func:`compare` judges one answer against a
reference as ``kospeldiff`` does, with its options and their defaults (the
checker's own, through the module), in a process of its own that Ctrl-C
stops at once.
"""

import json as _json
from typing import Iterable, Optional, Union

from . import _kospel


class ReferenceFailed(ValueError):
    """The reference given to :func:`compare` cannot be run to its end (an
    error, the time or step limit), so no answer can be judged by it."""


class Verdict:
    """kospeldiff's verdict on one answer: an attribute for each field of
    the JSON object ``kospeldiff --json`` writes for it (``result``,
    ``reason``, ``status``, ``message``, ``line``, ``column``,
    ``unmatched_percent``, ``missing``, ``extra``, ``trace_line``, ...),
    None where the JSON has null.

    ``passed`` is ``result == "pass"``, and so is ``bool(verdict)``;
    :meth:`as_dict` gives the JSON's object as a dict.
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
    def passed(self) -> bool:
        """True when the answer passes."""
        return self._fields.get("result") == "pass"

    def __bool__(self):
        # So that ``assert kospel.compare(reference, answer)`` fails for a
        # failing answer.
        return self.passed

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


def compare(reference, answer, *, tolerance: int = _kospel.DEFAULT_TOLERANCE,
            max_group: int = _kospel.DEFAULT_MAX_GROUP, max_unmatched: float = _kospel.DEFAULT_MAX_UNMATCHED,
            require: Union[str, Iterable[str]] = (), forbid: Union[str, Iterable[str]] = (), trace: bool = False,
            seed: int = _kospel.DEFAULT_SEED, timeout: float = _kospel.DEFAULT_TIMEOUT,
            max_steps: Optional[int] = _kospel.DEFAULT_MAX_STEPS, name: str = "answer") -> "Verdict":
    """Checks an answer against a reference as kospeldiff does, with its
    options and their defaults, and returns its :class:`Verdict`.

    The reference and the answer are programs as :func:`kospel.run` takes
    them (text, a path or an open file). Both programs run headless with RAND seeded by ``seed``, each in a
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
    from . import _file_name_hint, _seed, _source, _whole_number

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
        hint = _file_name_hint(reference)
        raise ReferenceFailed(f"{problem} ({hint})" if hint else problem)
    return Verdict(_json.loads(found))


