#!/usr/bin/env python3
"""The standard descriptors as a parent process may leave them.

- Closed at the start: each of descriptors 0 to 2 that is closed is opened on
  /dev/null before anything else, so no file the program opens takes its
  number and receives a trace or a message meant for the closed stream.
- Standard output non-blocking with a slow reader: a write that would block
  waits until the reader takes more, and the trace arrives whole.
- Standard output a pipe whose reader leaves: SIGPIPE ends kospeltr quietly.

Usage: descriptors.py --bin-dir FOLDER (kospeltr, and kospelpng where built)
"""

import os
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from checks import Failure, run_checks  # noqa: E402

TIMEOUT_SECONDS = 20


def closing(descriptors):
    def prepare():
        for descriptor in descriptors:
            os.close(descriptor)
    return prepare


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def kospeltr_with_closed_descriptors(bin_dir, folder):
    kospeltr = os.path.join(bin_dir, "kospeltr")
    program = write(folder, "report.kos", "ASSIGN A 0 POWN A 0 FORWARD 10")
    wrong = write(folder, "wrong.kos", "FORWARD 10 NOSUCH")
    # (closed descriptors, program, expected status, expected standard
    # error where it is still open)
    cases = [
        ((1,), program, 0, b"pow: DOMAIN error\r\n"),
        ((2,), program, 0, None),
        ((0, 1, 2), program, 0, None),
        ((1, 2), wrong, 1, None),
        ((0,), write(folder, "wait.kos", "WAIT FORWARD 1"), 0, b""),
    ]
    for closed, source, status, stderr in cases:
        done = subprocess.run([kospeltr, source], cwd=folder, preexec_fn=closing(closed),
                              stdin=None if 0 in closed else subprocess.DEVNULL,
                              stdout=None if 1 in closed else subprocess.PIPE,
                              stderr=None if 2 in closed else subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        label = f"kospeltr {os.path.basename(source)} with descriptors {closed} closed"
        if done.returncode != status:
            raise Failure(f"{label}: exit status {done.returncode} (stderr {done.stderr!r}), expected {status}")
        if stderr is not None and done.stderr != stderr:
            raise Failure(f"{label}: standard error {done.stderr!r}, expected {stderr!r}")

    # While it waits for a key on a pipe, the closed ones are /dev/null.
    keys_read, keys_write = os.pipe()
    process = subprocess.Popen([kospeltr, write(folder, "waits.kos", "WAIT")], cwd=folder, stdin=keys_read,
                               preexec_fn=closing((1, 2)))
    os.close(keys_read)
    try:
        time.sleep(0.3)
        for descriptor in (1, 2):
            target = os.readlink(f"/proc/{process.pid}/fd/{descriptor}")
            if target != "/dev/null":
                raise Failure(f"descriptor {descriptor}, closed at the start, is {target} during the run")
        os.write(keys_write, b"k")
        if process.wait(timeout=TIMEOUT_SECONDS) != 0:
            raise Failure(f"kospeltr waiting with 1 and 2 closed: exit status {process.returncode}")
    finally:
        os.close(keys_write)
        if process.poll() is None:
            process.kill()
            process.wait()


def kospelpng_with_closed_descriptors(bin_dir, folder):
    kospelpng = os.path.join(bin_dir, "kospelpng")
    if not os.access(kospelpng, os.X_OK):
        return
    program = write(folder, "picture.kos", "ASSIGN A 0 POWN A 0 FG 12 CIRCLE 80")
    expected = os.path.join(folder, "expected.png")
    if subprocess.run([kospelpng, program, expected], capture_output=True, timeout=TIMEOUT_SECONDS).returncode:
        raise Failure("kospelpng failed on the picture with every descriptor open")
    with open(expected, "rb") as f:
        want = f.read()
    for closed in [(1,), (2,), (1, 2), (0, 1, 2)]:
        image = os.path.join(folder, "got.png")
        done = subprocess.run([kospelpng, program, image], cwd=folder, preexec_fn=closing(closed),
                              stdin=None if 0 in closed else subprocess.DEVNULL,
                              stderr=None if 2 in closed else subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        with open(image, "rb") as f:
            got = f.read()
        if done.returncode != 0 or got != want:
            raise Failure(f"kospelpng with descriptors {closed} closed: status {done.returncode}, "
                          f"the image {'differs' if got != want else 'is right'}")
        if 2 not in closed and done.stderr != b"pow: DOMAIN error\r\n":
            raise Failure(f"kospelpng with descriptors {closed} closed: standard error {done.stderr!r}")


def nonblocking_stdout_waits(bin_dir, folder):
    kospeltr = os.path.join(bin_dir, "kospeltr")
    program = write(folder, "long.kos", "ASSIGN I 0 { I < 20000 ? ADD I 1 FORWARD 1 }")
    whole = subprocess.run([kospeltr, program], capture_output=True, timeout=TIMEOUT_SECONDS)
    if whole.returncode != 0 or len(whole.stdout) < 1 << 20:
        raise Failure(f"the long trace: status {whole.returncode}, {len(whole.stdout)} bytes")
    reader, writer = os.pipe()
    # The flag belongs to the open pipe, which the child shares.
    os.set_blocking(writer, False)
    process = subprocess.Popen([kospeltr, program], stdout=writer, stderr=subprocess.PIPE)
    os.close(writer)
    trace = bytearray()
    try:
        # A slow reader: the pipe fills, and kospeltr meets EAGAIN many times.
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while time.monotonic() < deadline:
            ready, _, _ = select.select([reader], [], [], 1)
            if not ready:
                continue
            chunk = os.read(reader, 4096)
            if not chunk:
                break
            trace += chunk
            time.sleep(0.0005)
        status = process.wait(timeout=TIMEOUT_SECONDS)
    finally:
        os.close(reader)
        if process.poll() is None:
            process.kill()
            process.wait()
    stderr = process.stderr.read()
    process.stderr.close()
    if status != 0 or stderr:
        raise Failure(f"with a non-blocking standard output: status {status}, standard error {stderr!r} "
                      f"after {len(trace)} bytes")
    if bytes(trace) != whole.stdout:
        raise Failure(f"with a non-blocking standard output the trace has {len(trace)} bytes, "
                      f"expected {len(whole.stdout)}")


def closed_pipe_ends_quietly(bin_dir, folder):
    """A reader that stops early (`kospeltr big.kos | head -c 10`) ends
    kospeltr at its next write by SIGPIPE, with no message, as other filters
    end; the manual says so."""
    program = write(folder, "big.kos", "ASSIGN I 0 { I < 20000 ? ADD I 1 }")
    process = subprocess.Popen([os.path.join(bin_dir, "kospeltr"), program], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    first = process.stdout.read(10)
    process.stdout.close()
    try:
        status = process.wait(timeout=TIMEOUT_SECONDS)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    stderr = process.stderr.read()
    process.stderr.close()
    if first != b"\nCLS\nAssig" or status != -signal.SIGPIPE or stderr:
        raise Failure(f"after the reader left: first bytes {first!r}, status {status}, standard error {stderr!r}; "
                      f"expected status {-signal.SIGPIPE} and no message")


CHECKS = [
    ("kospeltr with closed descriptors", kospeltr_with_closed_descriptors),
    ("kospelpng with closed descriptors", kospelpng_with_closed_descriptors),
    ("a non-blocking standard output waits for its reader", nonblocking_stdout_waits),
    ("a reader that leaves ends kospeltr quietly by SIGPIPE", closed_pipe_ends_quietly),
]


if __name__ == "__main__":
    sys.exit(run_checks(__doc__, CHECKS, "kospel-fd-"))
