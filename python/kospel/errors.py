"""KospelError: a program's error raised as a Python exception, for code that
wants a failing program to fail loudly (``result.raise_for_error()``,
``kospel.run(text, check=True)``, a ``%%kospel`` cell).

It shows its place as a Python traceback shows a syntax error's: the line of
the program and a caret under the column.
"""

from typing import Optional


def place_text(line: int, column: int, message: str) -> str:
    """ "Line 2, column 1: Command 'JUMP' not found", as the page says an
    error; the message alone when it has no place."""
    if line:
        return f"Line {line}, column {column}: {message}"
    return message


def source_line(source: bytes, line: int) -> Optional[str]:
    """The program's line ``line`` (from 1) as text, without its line break;
    None when the text has no such line."""
    if line < 1:
        return None
    lines = source.split(b"\n")
    if line > len(lines):
        return None
    return lines[line - 1].rstrip(b"\r").decode("utf-8", "replace")


def caret_line(text: str, column: int) -> str:
    """Spaces up to the column (a column counts characters, from 1), with the
    text's own tabs kept so that the caret stands under its character
    however tabs are shown."""
    before = text[: max(column - 1, 0)]
    return "".join("\t" if c == "\t" else " " for c in before) + "^"


class KospelError(Exception):
    """A program's error: ``message`` as the programs write it, ``line`` and
    ``column`` its place (from 1; 0 for none), ``text`` the program's line
    there and ``caret`` a line with ``^`` under the column, ``hint`` a
    sentence of advice or None. ``str(error)`` is all of it."""

    def __init__(self, message: str, line: int = 0, column: int = 0, source: bytes = b"",
                 hint: Optional[str] = None):
        self.message = message
        self.line = line
        self.column = column
        self.text = source_line(source, line) if line else None
        self.caret = caret_line(self.text, column) if self.text is not None else None
        self.hint = hint
        super().__init__(self._lines()[0])

    @property
    def place(self) -> str:
        """ "Line 2, column 1: Command 'JUMP' not found", as the page says it."""
        return place_text(self.line, self.column, self.message)

    def _lines(self):
        lines = [self.place]
        if self.text is not None:
            lines += ["    " + self.text, "    " + self.caret]
        if self.hint:
            lines.append(self.hint)
        return lines

    def __str__(self):
        return "\n".join(self._lines())

    def __reduce__(self):
        # Rebuilt from its parts, so that it crosses a process pool whole.
        return (_rebuilt, (self.message, self.line, self.column, self.text, self.hint))

    def _render_traceback_(self) -> "list[str]":
        # IPython (and the kospel kernel) show these lines in place of a
        # traceback through the package's own frames, which tell a learner
        # nothing: the error in red, then its line and caret.
        lines = self._lines()
        return [f"\x1b[0;31mKospelError: {lines[0]}\x1b[0m"] + lines[1:]


def _rebuilt(message, line, column, text, hint):
    error = KospelError(message, line, column, b"", hint)
    error.text = text
    error.caret = caret_line(text, column) if text is not None else None
    return error
