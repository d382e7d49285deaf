#!/usr/bin/env python3
"""WAIT on a terminal: one key, taken without echo, and the terminal's settings
put back afterwards, also when Ctrl-C ends the wait; the wait is the same
when the trace goes to a pipe.

Runs kospeltr on a pseudo-terminal as its controlling terminal and watches the
terminal from the other side. Usage: wait_terminal.py --bin-dir FOLDER
"""

import argparse
import contextlib
import fcntl
import os
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT_SECONDS = 10


class Failure(Exception):
    pass


def read_until(master, wanted, seen):
    """Reads the terminal's output until it holds `wanted`; returns all of it."""
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while wanted not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            raise Failure(f"waited for {wanted!r}; the terminal shows {seen!r}")
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                raise Failure(f"terminal closed while waiting for {wanted!r}; it shows {seen!r}")
            seen += chunk
    return seen


def drain(master, seen, process):
    """Reads what is left once the process has ended."""
    process.wait(timeout=TIMEOUT_SECONDS)
    while True:
        ready, _, _ = select.select([master], [], [], 0.2)
        if not ready:
            return seen
        try:
            chunk = os.read(master, 4096)
        except OSError:
            return seen
        if not chunk:
            return seen
        seen += chunk


@contextlib.contextmanager
def on_terminal(kospeltr, program, stdout=None):
    """Runs kospeltr on a new pseudo-terminal; yields the terminal's two sides,
    its settings before the run, and the process, which is ended if it is
    still running on the way out."""
    master, slave = os.openpty()
    # Line mode with echo, as a shell leaves it; output post-processing off so
    # that the trace reads back byte for byte.
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST
    attributes[3] |= termios.ICANON | termios.ECHO | termios.ISIG
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    before = termios.tcgetattr(slave)

    def take_terminal():
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    process = subprocess.Popen(
        [kospeltr, program], stdin=slave, stdout=slave if stdout is None else stdout, stderr=slave,
        start_new_session=True, preexec_fn=take_terminal,
    )
    try:
        yield master, slave, before, process
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        os.close(master)
        os.close(slave)


def raw_during_wait(slave):
    """Waits until kospeltr has put the terminal into raw mode without echo."""
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        lflag = termios.tcgetattr(slave)[3]
        if not lflag & (termios.ICANON | termios.ECHO):
            return
        time.sleep(0.01)
    raise Failure("the terminal did not leave line mode with echo during the wait")


def one_key_without_echo(kospeltr, program):
    with on_terminal(kospeltr, program) as (master, slave, before, process):
        seen = read_until(master, b"\nWaiting for key", b"")
        raw_during_wait(slave)
        os.write(master, b"q")
        seen = read_until(master, b"\nWait ended", seen)
        seen = read_until(master, b"\nWaiting for key", seen)
        raw_during_wait(slave)
        os.write(master, b"z")
        seen = drain(master, seen, process)
        expected = b"\nCLS\nWaiting for key\nWait ended\nWaiting for key\nWait ended\nForward 1"
        if seen != expected:
            raise Failure(f"the terminal shows {seen!r}, expected {expected!r} (no echo of the keys)")
        if process.returncode != 0:
            raise Failure(f"exit status {process.returncode}")
        if termios.tcgetattr(slave) != before:
            raise Failure("the terminal's settings were not restored after the wait")


def ctrl_c_restores(kospeltr, program):
    with on_terminal(kospeltr, program) as (master, slave, before, process):
        seen = read_until(master, b"\nWaiting for key", b"")
        raw_during_wait(slave)
        os.write(master, b"\x03")
        drain(master, seen, process)
        if process.returncode != -signal.SIGINT:
            raise Failure(f"Ctrl-C during the wait gave exit status {process.returncode}")
        if termios.tcgetattr(slave) != before:
            raise Failure("the terminal's settings were not restored after Ctrl-C")


def waits_with_trace_to_a_pipe(kospeltr, program):
    """The keyboard is the terminal even when the trace goes elsewhere."""
    reader, writer = os.pipe()
    try:
        with on_terminal(kospeltr, program, stdout=writer) as (master, slave, before, process):
            os.close(writer)
            raw_during_wait(slave)
            time.sleep(0.3)
            if process.poll() is not None:
                raise Failure("WAIT did not wait for a key with the trace going to a pipe")
            os.write(master, b"k")
            process.wait(timeout=TIMEOUT_SECONDS)
            trace = b""
            while chunk := os.read(reader, 4096):
                trace += chunk
            expected = b"\nCLS\nWaiting for key\nWait ended\nForward 1"
            if trace != expected:
                raise Failure(f"the trace is {trace!r}, expected {expected!r}")
            if process.returncode != 0:
                raise Failure(f"exit status {process.returncode}")
            if termios.tcgetattr(slave) != before:
                raise Failure("the terminal's settings were not restored after the wait")
    finally:
        os.close(reader)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True, help="folder holding kospeltr")
    options = parser.parse_args()
    kospeltr = os.path.join(os.path.abspath(options.bin_dir), "kospeltr")
    with tempfile.TemporaryDirectory(prefix="kospel-tty-") as folder:
        two_waits = os.path.join(folder, "two_waits.dat")
        with open(two_waits, "w") as f:
            f.write("WAIT WAIT FORWARD 1")
        one_wait = os.path.join(folder, "one_wait.dat")
        with open(one_wait, "w") as f:
            f.write("WAIT FORWARD 1")
        failed = 0
        for name, check, program in (
            ("one key without echo", one_key_without_echo, two_waits),
            ("Ctrl-C restores the terminal", ctrl_c_restores, one_wait),
            ("waits with the trace going to a pipe", waits_with_trace_to_a_pipe, one_wait),
        ):
            try:
                check(kospeltr, program)
                print(f"ok   {name}")
            except (Failure, subprocess.TimeoutExpired) as error:
                failed += 1
                print(f"FAIL {name}: {error}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
