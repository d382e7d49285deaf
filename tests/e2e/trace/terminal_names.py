#!/usr/bin/env python3
"""Control bytes in names never reach a terminal as they are.

A program is untrusted input to whoever runs it: a name such as
`<ESC>]0;title<BEL>` in a trace line or an error message would set the
terminal's title, and `<ESC>c` would reset it. When the trace or a message
goes to a terminal, each control byte of a name is shown visibly in caret
notation (ESC as ^[, BEL as ^G, DEL as ^?, a C1 control such as U+009B as
its 7-bit form ^[[); to a file or a pipe every byte stays exact.

Usage: terminal_names.py --bin-dir FOLDER (kospeltr, and kospelpng where built)
"""

import os
import select
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from checks import Failure, run_checks  # noqa: E402

TIMEOUT_SECONDS = 10

# A name with the dangerous bytes, and the valid UTF-8 of Ü, whose second byte
# (0x9C) lies in the range of C1 controls and must pass untouched.
NAME = b"\x1b]0;pwned\x07\x7f\xc2\x9b\xc3\x9c"
SHOWN = b"^[]0;pwned^G^?^[[\xc3\x9c"
PROGRAM = b": S\x1bc ; ASSIGN " + NAME + b" 5 S\x1bc FORWARD \x01X"
TRACE = b"\nCLS\nAssigned '" + NAME + b"' 5\nStarting subroutine 'S\x1bc'\nEnd of subroutine "
TRACE_SHOWN = b"\nCLS\nAssigned '" + SHOWN + b"' 5\nStarting subroutine 'S^[c'\nEnd of subroutine "
ERROR = b"\nVariable '\x01X' not found"
ERROR_SHOWN = b"\nVariable '^AX' not found"


def terminal():
    master, slave = os.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST  # read back byte for byte
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    return master, slave


def read_all(master, process):
    seen = b""
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                chunk = b""
            if chunk:
                seen += chunk
                continue
        if process.poll() is not None:
            return seen
    raise Failure(f"the program did not end; the terminal shows {seen!r}")


def run(program, args, stdout_tty, stderr_tty, folder):
    """Runs PROGRAM with standard output and error each on a terminal or a
    pipe; returns (status, what went to standard output, to standard error)."""
    master, slave = terminal()
    try:
        process = subprocess.Popen([program] + args, cwd=folder, stdin=subprocess.DEVNULL,
                                   stdout=slave if stdout_tty else subprocess.PIPE,
                                   stderr=slave if stderr_tty else subprocess.PIPE)
        os.close(slave)
        slave = None
        on_terminal = read_all(master, process)
        out = on_terminal if stdout_tty else process.stdout.read()
        err = on_terminal if stderr_tty else process.stderr.read()
        for stream in (process.stdout, process.stderr):
            if stream:
                stream.close()
        # With both on the terminal, the message follows the trace there.
        if stdout_tty and stderr_tty:
            err = None
        return process.returncode, out, err
    finally:
        os.close(master)
        if slave is not None:
            os.close(slave)


def check_kospeltr(bin_dir, folder):
    kospeltr = os.path.join(bin_dir, "kospeltr")
    source = os.path.join(folder, "names.kos")
    with open(source, "wb") as f:
        f.write(PROGRAM)
    wrong = []
    for stdout_tty, stderr_tty, trace, error in [
        (True, True, TRACE_SHOWN + ERROR_SHOWN, None),
        (True, False, TRACE_SHOWN, ERROR),
        (False, True, TRACE, ERROR_SHOWN),
        (False, False, TRACE, ERROR),
    ]:
        status, out, err = run(kospeltr, [source], stdout_tty, stderr_tty, folder)
        where = f"trace to {'a terminal' if stdout_tty else 'a pipe'}, message to " \
                f"{'a terminal' if stderr_tty else 'a pipe'}"
        if status != 1 or out != trace or err != error:
            wrong.append(f"{where}: status {status}, standard output {out!r}, standard error {err!r}; "
                         f"expected 1, {trace!r}, {error!r}")
    # A file name on the command line is a name too.
    status, out, err = run(kospeltr, ["\x1b[2J.kos"], False, True, folder)
    if (status, err) != (1, b"\nFile '^[[2J.kos' not found"):
        wrong.append(f"a file name with ESC, message to a terminal: status {status}, {err!r}")
    status, out, err = run(kospeltr, ["\x1b[2J.kos"], False, False, folder)
    if (status, err) != (1, b"\nFile '\x1b[2J.kos' not found"):
        wrong.append(f"a file name with ESC, message to a pipe: status {status}, {err!r}")
    if wrong:
        raise Failure("; ".join(wrong))


def check_kospelpng(bin_dir, folder):
    kospelpng = os.path.join(bin_dir, "kospelpng")
    if not os.access(kospelpng, os.X_OK):
        return
    source = os.path.join(folder, "names.kos")
    with open(source, "wb") as f:
        f.write(PROGRAM)
    for stderr_tty, error in [(True, ERROR_SHOWN), (False, ERROR)]:
        status, out, err = run(kospelpng, [source, os.path.join(folder, "n.png")], False, stderr_tty, folder)
        if (status, out, err) != (1, b"", error):
            raise Failure(f"message to {'a terminal' if stderr_tty else 'a pipe'}: status {status}, "
                          f"standard output {out!r}, standard error {err!r}; expected 1, b'', {error!r}")


CHECKS = [
    ("kospeltr shows control bytes of names on a terminal only", check_kospeltr),
    ("kospelpng shows them in its messages on a terminal only", check_kospelpng),
]


if __name__ == "__main__":
    sys.exit(run_checks(__doc__, CHECKS, "kospel-names-"))
