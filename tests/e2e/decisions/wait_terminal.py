#!/usr/bin/env python3
"""WAIT on a terminal: one key, taken without echo, and the terminal's settings
put back afterwards, also when Ctrl-C or any other signal that can be caught
ends the wait, and while the job is stopped (Ctrl-Z) until it goes on; the
wait is the same when the trace goes to a pipe.

Runs kospeltr on a pseudo-terminal as its controlling terminal and watches the
terminal from the other side. Usage: wait_terminal.py --bin-dir FOLDER
"""

import argparse
import contextlib
import fcntl
import os
import resource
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


def take_terminal():
    """In the child: the new session's controlling terminal is standard
    input; a signal that dumps core (Ctrl-\\) leaves no file behind."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def line_mode_terminal():
    """A new pseudo-terminal in line mode with echo, as a shell leaves it;
    output post-processing off so that the trace reads back byte for byte."""
    master, slave = os.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST
    attributes[3] |= termios.ICANON | termios.ECHO | termios.ISIG
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    return master, slave


@contextlib.contextmanager
def on_terminal(kospeltr, program, stdout=None):
    """Runs kospeltr on a new pseudo-terminal; yields the terminal's two sides,
    its settings before the run, and the process, which is ended if it is
    still running on the way out."""
    master, slave = line_mode_terminal()
    before = termios.tcgetattr(slave)

    process = subprocess.Popen(
        [kospeltr, program], stdin=slave, stdout=slave if stdout is None else stdout, stderr=slave,
        start_new_session=True, preexec_fn=take_terminal, cwd=os.path.dirname(program),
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


# Signals that end a process unless it catches them, each as it comes: typed
# on the terminal (bytes) or sent by another process (None).
ENDING_SIGNALS = [
    ("Ctrl-\\", signal.SIGQUIT, b"\x1c"),
    ("SIGTERM", signal.SIGTERM, None),
    ("SIGHUP", signal.SIGHUP, None),
    ("SIGUSR1", signal.SIGUSR1, None),
    ("SIGUSR2", signal.SIGUSR2, None),
    ("SIGALRM", signal.SIGALRM, None),
    ("SIGVTALRM", signal.SIGVTALRM, None),
    ("SIGXCPU", signal.SIGXCPU, None),
    ("a real-time signal", signal.SIGRTMIN + 2, None),
]


def ending_signals_restore(kospeltr, program):
    """Every signal that ends the wait leaves the terminal as it found it, and
    still ends the process as that signal."""
    wrong = []
    for label, sig, typed in ENDING_SIGNALS:
        with on_terminal(kospeltr, program) as (master, slave, before, process):
            seen = read_until(master, b"\nWaiting for key", b"")
            raw_during_wait(slave)
            if typed is not None:
                os.write(master, typed)
            else:
                process.send_signal(sig)
            drain(master, seen, process)
            if process.returncode != -sig:
                wrong.append(f"{label} gave exit status {process.returncode}, expected {-sig}")
            elif termios.tcgetattr(slave) != before:
                wrong.append(f"{label} left the terminal raw")
    if wrong:
        raise Failure("; ".join(wrong))


# A shell's job control, as small as it gets: a session leader on the terminal
# runs the program as a job in a process group of its own, in the foreground,
# and reports what becomes of it on the pipe it is given. Unlike a session
# leader's own group, the job's group is not orphaned, so Ctrl-Z stops it.
JOB_SHELL = r"""
import os, signal, sys
report = int(sys.argv[1])
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
child = os.fork()
if child == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(sys.argv[2], sys.argv[2:])
try:
    os.setpgid(child, child)
    os.tcsetpgrp(0, child)
except OSError:
    pass
os.write(report, b"pid %d\n" % child)
while True:
    _, status = os.waitpid(child, os.WUNTRACED | os.WCONTINUED)
    if os.WIFSTOPPED(status):
        os.write(report, b"stopped\n")
    elif os.WIFCONTINUED(status):
        os.write(report, b"continued\n")
    else:
        os.write(report, b"ended %d\n" % os.waitstatus_to_exitcode(status))
        break
"""


def read_report(reader, wanted):
    """The next line of the job shell's report, which must start with `wanted`."""
    line = b""
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([reader], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(reader, 1) if ready else b""
        if not chunk:
            raise Failure(f"waited for the job to be {wanted.decode()}; the shell reported {line!r}")
        line += chunk
    if not line.startswith(wanted):
        raise Failure(f"the job was reported {line.strip()!r}, expected {wanted.decode()!r}")
    return line[len(wanted):].strip()


def job_stop_restores_until_continued(kospeltr, program):
    """Ctrl-Z during the wait gives the terminal back in line mode while the
    job is stopped; when it goes on, the wait takes raw mode back and still
    takes one key."""
    master, slave = line_mode_terminal()
    before = termios.tcgetattr(slave)
    reader, writer = os.pipe()
    shell = subprocess.Popen(
        [sys.executable, "-c", JOB_SHELL, str(writer), kospeltr, program], stdin=slave, stdout=slave,
        stderr=slave, start_new_session=True, preexec_fn=take_terminal, pass_fds=(writer,),
        cwd=os.path.dirname(program))
    os.close(writer)
    pid = None
    try:
        pid = int(read_report(reader, b"pid "))
        seen = read_until(master, b"\nWaiting for key", b"")
        raw_during_wait(slave)
        os.write(master, b"\x1a")
        read_report(reader, b"stopped")
        if termios.tcgetattr(slave) != before:
            raise Failure("the terminal was left in raw mode while the job was stopped")
        os.kill(pid, signal.SIGCONT)
        read_report(reader, b"continued")
        raw_during_wait(slave)
        os.write(master, b"k")
        status = read_report(reader, b"ended ")
        seen = drain(master, seen, shell)
        expected = b"\nCLS\nWaiting for key\nWait ended\nForward 1"
        if seen != expected:
            raise Failure(f"the terminal shows {seen!r}, expected {expected!r}")
        if status != b"0":
            raise Failure(f"exit status {status.decode()} after the job went on and took a key")
        if termios.tcgetattr(slave) != before:
            raise Failure("the terminal's settings were not restored after the wait")
    finally:
        if shell.poll() is None:
            if pid is not None:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)
            shell.kill()
            shell.wait()
        os.close(reader)
        os.close(master)
        os.close(slave)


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
            ("every ending signal restores the terminal", ending_signals_restore, one_wait),
            ("a stopped job gets line mode back until it goes on", job_stop_restores_until_continued, one_wait),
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
