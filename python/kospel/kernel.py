"""A Jupyter kernel for notebooks written in kospel itself.

``python -m kospel.kernel install --user`` installs it (``--prefix P`` or
``--sys-prefix`` elsewhere); a notebook made with the "kospel" kernel then
runs each cell as a whole program and shows its picture below it, and an
error with its line and column. Cells share nothing: a subroutine is
defined in the cell that calls it.

A cell may begin with option lines, each a ``%`` and a word: ``%seed N``,
``%max-steps N``, ``%keys TEXT`` (one key a character), ``%svg``, ``%gif``
and ``%trace``, as the ``%%kospel`` magic's options.
"""

import argparse
import base64
import json
import os
import shutil
import sys
import tempfile

from ipykernel.kernelbase import Kernel

import kospel

KERNEL_NAME = "kospel"


class CellOptions:
    """The option lines at a cell's head, and the program after them."""

    def __init__(self, code):
        self.seed = None
        self.max_steps = None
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
                self.seed = int(value)
            elif word == "max-steps":
                self.max_steps = int(value)
            elif word == "keys":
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
        if picture == "svg":
            data = {"image/svg+xml": result.svg().decode("utf-8")}
        elif picture == "gif":
            data = {"image/gif": base64.b64encode(result.gif()).decode("ascii")}
        else:
            data = {"image/png": base64.b64encode(result.png()).decode("ascii")}
        data["text/plain"] = repr(result)
        self.send_response(self.iopub_socket, "display_data", {"data": data, "metadata": {}})

    def _error(self, name, text):
        content = {"ename": name, "evalue": text, "traceback": [text]}
        self.send_response(self.iopub_socket, "error", content)
        return dict(status="error", execution_count=self.execution_count, **content)

    def do_execute(self, code, silent, store_history=True, user_expressions=None, allow_stdin=False):
        """Runs the cell's program; an error of the program is the cell's."""
        if not code.strip():
            return {"status": "ok", "execution_count": self.execution_count, "payload": [], "user_expressions": {}}
        try:
            options = CellOptions(code)
            result = kospel.run(options.program, seed=options.seed, max_steps=options.max_steps, keys=options.keys)
        except (TypeError, ValueError) as error:
            return self._error("UsageError", str(error))
        if not silent:
            if options.trace:
                self._send_text("stdout", result.trace.decode("utf-8", "replace") + "\n")
            self._send_picture(result, options.picture)
        if result.status:
            return self._error("KospelError", result.error)
        if not silent and result.ending != "finished":
            why = "the steps allowed" if result.ending == "max_steps" else "a WAIT with no key left"
            self._send_text("stderr", f"Stopped at {why}.\n")
        return {"status": "ok", "execution_count": self.execution_count, "payload": [], "user_expressions": {}}

    def do_is_complete(self, code):
        return {"status": "complete"}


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
