#!/usr/bin/env python3
"""Each program answers --help and --version, alone as its first argument,
on standard output with exit status 0, without reading a program or opening
a display; every other first argument is still the program's file name.

Usage: command_line.py --bin-dir FOLDER (kospeltr; kospel and kospelpng where built)
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 10


class Failure(Exception):
    pass


def run(program, args, folder):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return subprocess.run([program] + args, cwd=folder, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=TIMEOUT_SECONDS)


def check_program(bin_dir, name, folder):
    program = os.path.join(bin_dir, name)
    wrong = []
    usage = "[FILE [IMAGE]]" if name == "kospelpng" else "[FILE]"

    done = run(program, ["--help"], folder)
    text = done.stdout.decode(errors="replace")
    lines = text.splitlines()
    if done.returncode != 0 or done.stderr:
        wrong.append(f"--help: status {done.returncode}, standard error {done.stderr!r}")
    elif not lines or lines[0] != f"Usage: {name} {usage}":
        wrong.append(f"--help begins {lines[:1]!r}, expected 'Usage: {name} {usage}'")
    elif f"man {name}" not in text or "language.md" not in text:
        wrong.append(f"--help does not say where the manual is: {text!r}")
    elif len(lines) < 2 or not lines[1].strip():
        wrong.append(f"--help has no line on what {name} does: {text!r}")

    done = run(program, ["--version"], folder)
    if done.returncode != 0 or done.stderr or not re.fullmatch(rf"{name} \d+\.\d+(\.\d+)?\n", done.stdout.decode()):
        wrong.append(f"--version: status {done.returncode}, standard output {done.stdout!r}, "
                     f"standard error {done.stderr!r}")

    # Any other argument is a file name, options' look-alikes included.
    for argument in ["-h", "--HELP", "--help=1", "--versions", "--", "-"]:
        done = run(program, [argument], folder)
        expected = f"\nFile '{argument}' not found".encode()
        if done.returncode != 1 or done.stderr != expected or done.stdout:
            wrong.append(f"{argument!r}: status {done.returncode}, standard output {done.stdout!r}, "
                         f"standard error {done.stderr!r}; expected 1 and {expected!r}")
    if name == "kospeltr":
        # --help in second place is no option either: the first argument runs.
        source = os.path.join(folder, "p.kos")
        with open(source, "w") as f:
            f.write("FORWARD 7")
        done = run(program, [source, "--help"], folder)
        if (done.returncode, done.stdout, done.stderr) != (0, b"\nCLS\nForward 7", b""):
            wrong.append(f"p.kos --help: status {done.returncode}, {done.stdout!r}, {done.stderr!r}")
    if wrong:
        raise Failure("; ".join(wrong))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True, help="folder holding the programs")
    bin_dir = os.path.abspath(parser.parse_args().bin_dir)
    failed = 0
    for name in ["kospeltr", "kospelpng", "kospel"]:
        if name != "kospeltr" and not os.access(os.path.join(bin_dir, name), os.X_OK):
            continue
        with tempfile.TemporaryDirectory(prefix="kospel-args-") as folder:
            try:
                check_program(bin_dir, name, folder)
                print(f"ok   {name} --help, --version and file names")
            except (Failure, subprocess.TimeoutExpired, OSError) as error:
                failed += 1
                print(f"FAIL {name}: {error}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
