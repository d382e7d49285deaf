"""A Jupyter kernel for notebooks written in kospel itself.

``python -m kospel.kernel install --user`` installs it (``--prefix P`` or
``--sys-prefix`` elsewhere); a notebook made with the "kospel" kernel then
runs each cell as a whole program and shows its picture below it, and an
error with its line and column. Cells share nothing: a subroutine is
defined in the cell that calls it.

A cell may begin with option lines, each a ``%`` and a word: ``%seed N``,
``%max-steps N`` (0 for no limit; kospel.DEFAULT_MAX_STEPS without it),
``%keys TEXT`` (one key a character, as written; ``%keys`` alone is none),
``%svg``, ``%gif`` and ``%trace``, as the ``%%kospel`` magic's options.
``%trace`` shows the trace's last lines (the whole of it is kospeltr's).

Tab completes the commands and the cell's names, and Shift-Tab tells what a
command takes, a variable's value where the run left it and what a
subroutine draws: from the interpreter's own tables and its diagnosis, as
the language server tells them. Interrupting a cell stops its program.
"""

import argparse
import json
import os
import re
import shutil
import sys
import tempfile

from ipykernel.kernelbase import Kernel

import kospel
import kospel.commands
from kospel._show import picture_bundle

KERNEL_NAME = "kospel"

# What %trace puts into the notebook at most: the trace's last lines within
# a size a notebook opens at once, as the playground's trace panel shows a
# run's (a million steps' trace is tens of megabytes).
SHOWN_TRACE_LINES = 1000
SHOWN_TRACE_BYTES = 256 * 1024

# The steps the diagnosis behind completion and inspection may run: enough
# for any lesson's names, few enough to answer while a key is held.
LOOKUP_STEPS = 200_000

# A token: the language separates them by white space alone.
TOKEN_END = re.compile(r"\S*$")
TOKEN_START = re.compile(r"^\S*")


def whole_number(word, value, what):
    """The option line's number, or a ValueError that says what it is."""
    try:
        return int(value)
    except ValueError:
        raise ValueError(f"%{word} takes {what}, not {value!r}") from None


def shown_trace(trace):
    """The trace's last lines within the bounds, with a first line telling
    how much is left out and where the whole of it is; the trace itself when
    it is within them."""
    text = trace.decode("utf-8", "replace")
    lines = text.split("\n")
    kept = lines[-SHOWN_TRACE_LINES:]
    while kept and sum(len(line) + 1 for line in kept) > SHOWN_TRACE_BYTES:
        kept = kept[1:]
    if len(kept) == len(lines):
        return text
    left_out = len(lines) - len(kept)
    return (f"[The trace's first {left_out:,} lines are left out; the whole trace is what kospeltr writes "
            f"for this program, or kospel.run(text).trace in Python.]\n" + "\n".join(kept))


class CellOptions:
    """The option lines at a cell's head, and the program after them."""

    def __init__(self, code):
        self.seed = None
        self.max_steps = kospel.DEFAULT_MAX_STEPS
        self.keys = None
        self.picture = "png"
        self.trace = False
        lines = code.split("\n")
        taken = 0
        for line in lines:
            words = line.split(None, 1)
            if not words or not words[0].startswith("%"):
                break
            word, value = words[0][1:], words[1].strip() if len(words) > 1 else ""
            if word == "seed":
                self.seed = whole_number(word, value, "RAND's seed, a whole number from 0 to 65535")
            elif word == "max-steps":
                self.max_steps = whole_number(word, value, "the steps a run may make, a whole number (0 for no limit)")
            elif word == "keys":
                # As written: "%keys ab" is two keys, "%keys" alone none.
                self.keys = value
            elif word in ("svg", "gif"):
                self.picture = word
            elif word == "trace":
                self.trace = True
            else:
                raise ValueError(f"unknown option line %{word}")
            taken += 1
        # The option lines stay as empty lines, so that an error's line is
        # the cell's.
        self.program = "\n" * taken + "\n".join(lines[taken:])


class KospelKernel(Kernel):
    """Runs each cell with kospel.run and shows its picture."""

    implementation = "kospel"
    implementation_version = kospel.__version__
    language_info = {
        "name": "kospel",
        "mimetype": "text/x-kospel",
        "file_extension": ".kos",
    }
    banner = "kospel: each cell is a program; its picture is shown below it"

    def _send_text(self, name, text):
        self.send_response(self.iopub_socket, "stream", {"name": name, "text": text})

    def _send_picture(self, result, picture):
        data, image = picture_bundle(result, picture)
        data["text/html"] = image
        data["text/plain"] = repr(result)
        self.send_response(self.iopub_socket, "display_data", {"data": data, "metadata": {}})

    def _error(self, name, text, traceback=None):
        content = {"ename": name, "evalue": text, "traceback": traceback or [text]}
        self.send_response(self.iopub_socket, "error", content)
        return dict(status="error", execution_count=self.execution_count, **content)

    def do_execute(self, code, silent, store_history=True, user_expressions=None, allow_stdin=False):
        """Runs the cell's program; an error of the program is the cell's,
        and so is an interrupt."""
        if not code.strip():
            return {"status": "ok", "execution_count": self.execution_count, "payload": [], "user_expressions": {}}
        try:
            options = CellOptions(code)
            result = kospel.run(options.program, seed=options.seed, max_steps=options.max_steps, keys=options.keys)
        except (TypeError, ValueError) as error:
            return self._error("UsageError", str(error))
        except KeyboardInterrupt:
            # The run stopped between two slices of its steps; the kernel
            # answers the cell, and the next one runs.
            return self._error("KeyboardInterrupt", "Stopped: the cell was interrupted.")
        if not silent:
            if options.trace:
                self._send_text("stdout", shown_trace(result.trace) + "\n")
            self._send_picture(result, options.picture)
        if result.status:
            error = kospel.KospelError(result.message, result.line, result.column, result._source)
            return self._error("KospelError", result.error, error._render_traceback_())
        if not silent and result.stopped:
            self._send_text("stderr", result.stopped + "\n")
        return {"status": "ok", "execution_count": self.execution_count, "payload": [], "user_expressions": {}}

    def do_is_complete(self, code):
        return {"status": "complete"}

    @staticmethod
    def _names(code):
        """The cell's variables and subroutines, as its run leaves them."""
        try:
            program = CellOptions(code).program
        except ValueError:
            program = code
        found = kospel.check(program, max_steps=LOOKUP_STEPS)
        return found.variables, found.subroutines

    def do_complete(self, code, cursor_pos):
        """Completes the token before the cursor with the commands, from the
        interpreter's table, and the cell's own names."""
        before = code[:cursor_pos]
        word = TOKEN_END.search(before).group(0)
        start = cursor_pos - len(word)
        variables, subroutines = self._names(code)
        names = [command.name for command in kospel.commands.COMMANDS] + list(subroutines) + list(variables)
        # Names are found without regard to case; a command is offered as
        # the table writes it, a name as the program does.
        matches = [name for name in dict.fromkeys(names) if name.upper().startswith(word.upper())]
        return {"status": "ok", "matches": matches, "cursor_start": start, "cursor_end": cursor_pos, "metadata": {}}

    def do_inspect(self, code, cursor_pos, detail_level=0, omit_sections=()):
        """Tells of the token under the cursor: what a command takes, a
        variable's value where the run left it, what a subroutine draws."""
        word = TOKEN_END.search(code[:cursor_pos]).group(0) + TOKEN_START.search(code[cursor_pos:]).group(0)
        told = None
        command = kospel.commands.BY_NAME.get(word.upper())
        if command is not None:
            told = command.described
        elif word:
            variables, subroutines = self._names(code)
            by_upper = {name.upper(): name for name in list(variables) + list(subroutines)}
            name = by_upper.get(word.upper())
            if name in subroutines:
                made = subroutines[name]
                calls = "once" if made.calls == 1 else f"{made.calls} times"
                told = f"{name}: a subroutine, called {calls}; {made.draws}"
            elif name in variables:
                told = f"{name}: a variable, which the run left at {variables[name]}"
        if told is None:
            return {"status": "ok", "found": False, "data": {}, "metadata": {}}
        return {"status": "ok", "found": True, "data": {"text/plain": told}, "metadata": {}}


def install(user=False, prefix=None):
    """Installs the kernel's spec for Jupyter; returns the folder it is in."""
    from jupyter_client.kernelspec import KernelSpecManager

    spec = {
        "argv": [sys.executable, "-m", "kospel.kernel", "-f", "{connection_file}"],
        "display_name": "kospel",
        "language": "kospel",
    }
    folder = tempfile.mkdtemp()
    try:
        with open(os.path.join(folder, "kernel.json"), "w", encoding="utf-8") as file:
            json.dump(spec, file, indent=1)
        return KernelSpecManager().install_kernel_spec(folder, KERNEL_NAME, user=user, prefix=prefix)
    finally:
        shutil.rmtree(folder)


def main(argv=None):
    """``install [--user | --prefix P | --sys-prefix]``; otherwise starts
    the kernel, as Jupyter does with ``-f CONNECTION_FILE``."""
    argv = sys.argv[1:] if argv is None else argv
    if argv[:1] == ["install"]:
        parser = argparse.ArgumentParser(prog="python -m kospel.kernel install",
                                         description="Installs the kospel kernel for Jupyter.")
        where = parser.add_mutually_exclusive_group()
        where.add_argument("--user", action="store_true", help="for this user only")
        where.add_argument("--prefix", help="under this prefix (share/jupyter/kernels)")
        where.add_argument("--sys-prefix", action="store_true", help="under this Python's prefix")
        args = parser.parse_args(argv[1:])
        prefix = sys.prefix if args.sys_prefix else args.prefix
        print("Installed the kospel kernel in", install(user=args.user, prefix=prefix))
        return 0
    from ipykernel.kernelapp import IPKernelApp

    IPKernelApp.launch_instance(argv=argv, kernel_class=KospelKernel)
    return 0


if __name__ == "__main__":
    sys.exit(main())
