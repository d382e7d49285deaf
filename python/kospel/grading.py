"""kospeldiff from Python: :func:`compare` judges one answer against a
reference as ``kospeldiff`` does, with its options and their defaults (the
checker's own, through the module), in a process of its own that Ctrl-C
stops at once; :func:`grade` has kospeldiff itself grade a class's folder,
so that its intake, rules and marks are exactly the program's.
"""

import base64
import html
import json as _json
import os
import pathlib
import shutil
import subprocess
import tempfile
from typing import Dict, Iterable, List, Optional, Union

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
    :meth:`as_dict` gives the JSON's object as a dict; :meth:`difference_png`
    the picture of the differences kospeldiff draws for a failing answer. In
    a notebook a verdict shows its result, its reason and that picture.
    """

    __slots__ = ("_fields", "_inputs")

    def __init__(self, fields, inputs=None):
        object.__setattr__(self, "_fields", fields)
        # What it was judged from, for its picture: (reference, answer,
        # options), the programs as bytes.
        object.__setattr__(self, "_inputs", inputs)

    def __getattr__(self, name):
        if name in Verdict.__slots__:
            raise AttributeError(name)
        try:
            return self._fields[name]
        except KeyError:
            raise AttributeError(f"a verdict has no field {name!r}") from None

    def __reduce__(self):
        return (Verdict, (self._fields, self._inputs))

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

    def difference_png(self) -> Optional[bytes]:
        """The PNG of the differences kospeldiff's ``--diff`` writes for
        this answer (what is missing, what is not expected, in the
        reference's place); None when the answer passes, when it did not
        run to a picture, or for a verdict that does not know its programs
        (one unpickled from an older package)."""
        if self.passed or self._inputs is None or self._fields.get("result") not in ("fail",):
            return None
        reference, answer, options = self._inputs
        with tempfile.TemporaryDirectory(prefix="kospel-difference-") as folder:
            folder = pathlib.Path(folder)
            (folder / "reference.kos").write_bytes(reference)
            (folder / "answer.kos").write_bytes(answer)
            image = folder / "difference.png"
            _kospeldiff([*_option_words(options), "--diff", str(image), "reference.kos", "answer.kos"], folder)
            return image.read_bytes() if image.exists() else None

    def _repr_html_(self):
        result = self._fields.get("result")
        colour = "#070" if self.passed else "#c00"
        parts = [f'<div class="kospel-verdict"><p style="margin:0"><b style="color:{colour}">'
                 f'{html.escape(str(result))}</b>']
        reason = self._fields.get("reason")
        if reason:
            parts.append(f": {html.escape(reason)}")
        parts.append("</p>")
        picture = self.difference_png()
        if picture:
            encoded = base64.b64encode(picture).decode("ascii")
            parts.append(f'<img src="data:image/png;base64,{encoded}" alt="the differences" '
                         'style="image-rendering:pixelated;max-width:100%">')
        return "".join(parts) + "</div>"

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


def _judging(tolerance, max_group, max_unmatched, require, forbid, trace, seed, timeout, max_steps):
    """The judging options checked, as the module and kospeldiff take them."""
    from . import _seed, _whole_number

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
    return {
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


def _option_words(options):
    """kospeldiff's command line for the options."""
    words = ["--tolerance", str(options["tolerance"]), "--max-group", str(options["max_group"]),
             "--max-unmatched", repr(options["max_unmatched"]), "--seed", str(options["seed"]),
             "--timeout", repr(options["timeout"]), "--max-steps", str(options["max_steps"])]
    for word in options["require"]:
        words += ["--require", word]
    for word in options["forbid"]:
        words += ["--forbid", word]
    if options["trace"]:
        words.append("--trace")
    return words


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
    from . import _file_name_hint, _source

    options = _judging(tolerance, max_group, max_unmatched, require, forbid, trace, seed, timeout, max_steps)
    if not isinstance(name, str):
        raise TypeError("name is a str")
    reference_bytes, answer_bytes = _source(reference), _source(answer)
    found, problem = _kospel.compare(reference_bytes, answer_bytes, name, options)
    if problem:
        hint = _file_name_hint(reference)
        raise ReferenceFailed(f"{problem} ({hint})" if hint else problem)
    return Verdict(_json.loads(found), (reference_bytes, answer_bytes, options))




def kospeldiff_path() -> str:
    """Where the kospeldiff program is: beside the package's module (a wheel
    carries it there), in the build folder the module was built in, or on
    the path. FileNotFoundError says what to do when there is none."""
    package = pathlib.Path(__file__).resolve().parent
    for candidate in (package / "kospeldiff", package.parent.parent / "kospeldiff"):
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return str(candidate)
    found = shutil.which("kospeldiff")
    if found:
        return found
    raise FileNotFoundError("kospel.grade needs the kospeldiff program: install kospel's programs "
                            "(cmake --install, or the Debian package) so that kospeldiff is on the path")


def _kospeldiff(words, folder):
    """Runs kospeldiff in the folder; its standard output, or ValueError with
    its own message for a status of 2 (a usage error, a reference that
    cannot be run)."""
    done = subprocess.run([kospeldiff_path(), *words], cwd=folder, capture_output=True, stdin=subprocess.DEVNULL,
                          check=False)
    if done.returncode == 2 or done.returncode not in (0, 1):
        message = done.stderr.decode("utf-8", "replace").strip() or f"kospeldiff ended with status {done.returncode}"
        raise ReferenceFailed(message) if "reference" in message else ValueError(message)
    return done.stdout.decode("utf-8", "replace")


class Grade:
    """kospeldiff's marks of a class's folder, made by :func:`grade`.

    Attributes:
        results: a :class:`Verdict` a row of ``kospeldiff --json``, in its
            order: a learner's row, or a row of a learner it skipped, with
            the reason.
        learners: the verdicts by learner, each a list in the same order.
        passed: every row passed. ``bool(grade)`` is ``passed``.
        csv: the gradebook kospeldiff's ``--csv`` writes, as text.
        gradescope: the autograder's results kospeldiff's ``--gradescope``
            writes, as a dict.

    :meth:`write_csv`, :meth:`write_gradescope` and :meth:`write_report`
    write kospeldiff's own files.
    """

    __slots__ = ("results", "csv", "gradescope", "_gradescope_bytes", "_report")

    def __init__(self, results, csv, gradescope_bytes, report):
        self.results = results
        self.csv = csv
        self._gradescope_bytes = gradescope_bytes
        self.gradescope = _json.loads(gradescope_bytes)
        self._report = report

    @property
    def learners(self) -> Dict[str, List[Verdict]]:
        """The verdicts by learner."""
        found: Dict[str, List[Verdict]] = {}
        for verdict in self.results:
            found.setdefault(verdict.as_dict().get("learner"), []).append(verdict)
        return found

    @property
    def passed(self) -> bool:
        """Every row passed."""
        return all(verdict.passed for verdict in self.results)

    def __bool__(self):
        return self.passed

    def write_csv(self, path) -> None:
        """Writes the gradebook, byte for byte kospeldiff's ``--csv``."""
        pathlib.Path(path).write_bytes(self.csv.encode("utf-8"))

    def write_gradescope(self, path) -> None:
        """Writes the autograder's results.json, kospeldiff's ``--gradescope``."""
        pathlib.Path(path).write_bytes(self._gradescope_bytes)

    def write_report(self, folder) -> None:
        """Writes kospeldiff's ``--report`` into folder (its index.html and
        pictures); only for a grade made with ``report=True``."""
        if self._report is None:
            raise ValueError("this grade was made without its report: kospel.grade(..., report=True)")
        folder = pathlib.Path(folder)
        for name, data in self._report.items():
            target = folder / name
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)

    def __repr__(self):
        passed = sum(verdict.passed for verdict in self.results)
        return f"<kospel.Grade {passed} of {len(self.results)} passed>"


def grade(reference, folder, *, tolerance: int = _kospel.DEFAULT_TOLERANCE,
          max_group: int = _kospel.DEFAULT_MAX_GROUP, max_unmatched: float = _kospel.DEFAULT_MAX_UNMATCHED,
          require: Union[str, Iterable[str]] = (), forbid: Union[str, Iterable[str]] = (), trace: bool = False,
          seed: int = _kospel.DEFAULT_SEED, timeout: float = _kospel.DEFAULT_TIMEOUT,
          max_steps: Optional[int] = _kospel.DEFAULT_MAX_STEPS, points: float = 1, hide_reference: bool = False,
          jobs: Optional[int] = None, report: bool = False) -> Grade:
    """Grades a class's folder against a reference with kospeldiff itself:
    its intake (a learner's .kos files and subfolders, links and files it
    refuses), its rules and its marks, so that a grader in Python gets
    exactly the program's. The options are :func:`compare`'s and
    kospeldiff's ``--points``, ``--hide-reference`` and ``--jobs``;
    ``report=True`` also makes the HTML report. ``reference`` is a program
    as :func:`kospel.run` takes it; ``folder`` a path.

    Raises :class:`ReferenceFailed` when the reference cannot be run to its
    end, ValueError for what kospeldiff refuses (its own message)."""
    from . import _source

    options = _judging(tolerance, max_group, max_unmatched, require, forbid, trace, seed, timeout, max_steps)
    folder = pathlib.Path(folder).resolve()
    if not folder.is_dir():
        raise NotADirectoryError(f"{folder} is not a folder of answers")
    reference_bytes = _source(reference)
    with tempfile.TemporaryDirectory(prefix="kospel-grade-") as scratch:
        scratch = pathlib.Path(scratch)
        # The reference stands outside the class's folder, where kospeldiff
        # would take it for an answer.
        (scratch / "reference.kos").write_bytes(reference_bytes)
        words = [*_option_words(options), "--json", "--points", repr(float(points)),
                 "--csv", str(scratch / "marks.csv"), "--gradescope", str(scratch / "results.json")]
        if hide_reference:
            words.append("--hide-reference")
        if jobs is not None:
            words += ["--jobs", str(jobs)]
        if report:
            words += ["--report", str(scratch / "report")]
        # Named from the folder above it, as a teacher names it on the
        # command line: the rows' files read "class/ann/a.kos".
        out = _kospeldiff([*words, str(scratch / "reference.kos"), folder.name], folder.parent)
        rows = [_json.loads(line) for line in out.splitlines() if line.strip().startswith("{")]
        results = []
        for row in rows:
            results.append(Verdict(row, _answer_inputs(row, folder, reference_bytes, options, hide_reference)))
        # As written, its CRLF line ends kept.
        csv = (scratch / "marks.csv").read_bytes().decode("utf-8") if (scratch / "marks.csv").exists() else ""
        gradescope_bytes = (scratch / "results.json").read_bytes() if (scratch / "results.json").exists() else b"{}"
        made = None
        if report:
            made = {str(path.relative_to(scratch / "report")): path.read_bytes()
                    for path in (scratch / "report").rglob("*") if path.is_file()}
    return Grade(results, csv, gradescope_bytes, made)


def _answer_inputs(row, folder, reference_bytes, options, hide_reference):
    """What a failing row's difference picture is made from: the learner's
    own regular file inside the folder, never a link's target nor anything
    kospeldiff did not judge; None otherwise."""
    if hide_reference or row.get("result") != "fail" or not isinstance(row.get("file"), str):
        return None
    answer = folder.parent / row["file"]
    try:
        inside = answer.resolve().is_relative_to(folder) and not answer.is_symlink() and answer.is_file()
    except (OSError, ValueError):
        return None
    return (reference_bytes, answer.read_bytes(), options) if inside else None
