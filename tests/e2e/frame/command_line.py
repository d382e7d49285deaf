#!/usr/bin/env python3
"""Every program reads its command line the same way: options anywhere among
the file names, `--` ending them, an unknown option refused with the usage
line (status 2, nothing run, no file written), and --help and --version
answered on standard output with status 0 (1, with a line on standard error,
when standard output cannot take them), without reading a program or opening
a display.

Usage: command_line.py --bin-dir FOLDER (kospeltr; the drawing programs where built)
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 10

USAGE = {
    "kospeltr": "[FILE]",
    "kospel": "[FILE]",
    "kospelpng": "[FILE [IMAGE]]",
    "kospelsvg": "[FILE [IMAGE]]",
    "kospelgif": "[OPTION]... [FILE [IMAGE]]",
    "kospeldiff": "[OPTION]... EXPECTED ACTUAL...",
}

# What each picture program writes, by its file's start.
MAGIC = {"kospelpng": b"\x89PNG", "kospelsvg": b"<?xml", "kospelgif": b"GIF89a"}


class Failure(Exception):
    pass


def run(program, args, folder, stdout=subprocess.PIPE, env=None):
    environment = dict(os.environ)
    environment.pop("DISPLAY", None)
    environment.pop("WAYLAND_DISPLAY", None)
    environment.update(env or {})
    done = subprocess.run([program] + args, cwd=folder, env=environment, stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
    if done.stdout is None:
        done.stdout = b""
    return done


def check_answers(program, name, folder, wrong):
    usage = USAGE[name]
    with open(os.path.join(folder, "p.kos"), "w") as f:
        f.write("FORWARD 7")
    # --help and --version in any place, abbreviated too; the first answers.
    for args in [["--help"], ["p.kos", "--help"], ["--he", "p.kos"], ["--help", "--nosuch"]]:
        done = run(program, args, folder)
        text = done.stdout.decode(errors="replace")
        lines = text.splitlines()
        if done.returncode != 0 or done.stderr:
            wrong.append(f"{args}: status {done.returncode}, standard error {done.stderr!r}")
        elif not lines or lines[0] != f"Usage: {name} {usage}":
            wrong.append(f"{args} begins {lines[:1]!r}, expected 'Usage: {name} {usage}'")
        elif f"man {name}" not in text or "language.md" not in text or "--version" not in text:
            wrong.append(f"{args} does not say where the manual is or what the options are: {text!r}")
        elif len(lines) < 2 or not lines[1].strip():
            wrong.append(f"{args}: no line on what {name} does: {text!r}")
    for args in [["--version"], ["p.kos", "--vers"], ["--version", "--help"]]:
        done = run(program, args, folder)
        if done.returncode != 0 or done.stderr or not re.fullmatch(rf"{name} \d+\.\d+(\.\d+)?\n",
                                                                   done.stdout.decode()):
            wrong.append(f"{args}: status {done.returncode}, standard output {done.stdout!r}, "
                         f"standard error {done.stderr!r}")
    # An answer that cannot be written is a failure, and says so.
    for option in ["--help", "--version"]:
        with open("/dev/full", "wb") as full:
            done = run(program, [option], folder, stdout=full)
        expected = f"{name}: cannot write to standard output: No space left on device\n".encode()
        if done.returncode != 1 or done.stderr != expected:
            wrong.append(f"{option} > /dev/full: status {done.returncode}, standard error {done.stderr!r}")


def check_refusals(program, name, folder, wrong):
    usage = USAGE[name]
    with open(os.path.join(folder, "p.kos"), "w") as f:
        f.write("FORWARD 7")
    before = sorted(os.listdir(folder))
    cases = [
        (["-x"], "unknown option '-x'"),
        (["p.kos", "-x"], "unknown option '-x'"),
        (["-hx", "p.kos"], "unknown option '-h'"),
        (["--HELP"], "unknown option '--HELP'"),
        (["--versions"], "unknown option '--versions'"),
        (["p.kos", "--nosuch=1"], "unknown option '--nosuch'"),
        (["--help=1"], "--help takes no value"),
        (["p.kos", "--version=x"], "--version takes no value"),
    ]
    if name == "kospelgif":
        cases += [(["p.kos", "--step"], "--step needs a value"),
                  (["p.kos", "--loop=yes"], "--loop takes no value"),
                  (["--delay", "-5", "p.kos"], "--delay needs milliseconds from 0 to 655350"),
                  (["p.kos", "--step", "p.gif"], "--step needs a number of drawing events from 1")]
    for args, message in cases:
        done = run(program, args, folder)
        expected = f"{name}: {message}\nUsage: {name} {usage}\nTry '{name} --help' for more.\n".encode()
        if done.returncode != 2 or done.stderr != expected or done.stdout:
            wrong.append(f"{args}: status {done.returncode}, standard output {done.stdout!r}, "
                         f"standard error {done.stderr!r}; expected 2 and {expected!r}")
    # Nothing ran, so nothing was written: no picture named after the
    # option, nor after the program.
    after = sorted(os.listdir(folder))
    if after != before:
        wrong.append(f"refused command lines left {sorted(set(after) - set(before))}")


def check_trace_runs(program, folder, wrong):
    with open(os.path.join(folder, "-x"), "w") as f:
        f.write("FORWARD 7")
    with open(os.path.join(folder, "p.kos"), "w") as f:
        f.write("FORWARD 8")
    # -- ends the options, and a lone - is a file name, as are the
    # arguments after the first.
    for args, env, expected in [
        (["--", "-x"], {}, (0, b"\nCLS\nForward 7", b"")),
        (["--", "-x", "--help"], {}, (0, b"\nCLS\nForward 7", b"")),
        (["-"], {}, (1, b"", b"\nFile '-' not found")),
        (["p.kos", "-", "--", "-x"], {}, (0, b"\nCLS\nForward 8", b"")),
        (["--", "--help"], {}, (1, b"", b"\nFile '--help' not found")),
        (["p.kos", "--help"], {"POSIXLY_CORRECT": "1"}, None),
    ]:
        done = run(program, args, folder, env=env)
        if expected is None:
            # Options after a file name count even where the environment
            # asks getopt to stop at the first operand.
            if done.returncode != 0 or not done.stdout.startswith(b"Usage: kospeltr"):
                wrong.append(f"{args} with {env}: status {done.returncode}, {done.stdout[:40]!r}")
        elif (done.returncode, done.stdout, done.stderr) != expected:
            wrong.append(f"{args}: status {done.returncode}, {done.stdout!r}, {done.stderr!r}; expected {expected}")


def check_picture_runs(program, name, folder, wrong):
    extension = "." + name[len("kospel"):]
    with open(os.path.join(folder, "p.kos"), "w") as f:
        f.write("FORWARD 7")
    options = ["--loop"] if name == "kospelgif" else []
    # An option after the file names is an option, and the image is the
    # second file name however the options fall among them.
    for args, image in [(["p.kos"] + options + ["out" + extension], "out" + extension),
                        (options + ["p.kos", "--", "-dash" + extension], "-dash" + extension)]:
        done = run(program, args, folder)
        path = os.path.join(folder, image)
        if done.returncode != 0 or done.stderr or not os.path.exists(path):
            wrong.append(f"{args}: status {done.returncode}, {done.stderr!r}, no {image}")
            continue
        with open(path, "rb") as f:
            data = f.read()
        if not data.startswith(MAGIC[name]):
            wrong.append(f"{args}: {image} begins {data[:8]!r}")
        if name == "kospelgif" and b"NETSCAPE2.0" not in data:
            wrong.append(f"{args}: --loop after the file name was not taken")
        os.remove(path)
    left = [n for n in os.listdir(folder) if n.startswith("-") or n.startswith(".")]
    if left:
        wrong.append(f"left {left}")


def check_program(bin_dir, name, folder):
    program = os.path.join(bin_dir, name)
    wrong = []
    check_answers(program, name, folder, wrong)
    check_refusals(program, name, folder, wrong)
    if name == "kospeltr":
        check_trace_runs(program, folder, wrong)
    elif name in MAGIC:
        check_picture_runs(program, name, folder, wrong)
    if wrong:
        raise Failure("; ".join(wrong))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True, help="folder holding the programs")
    bin_dir = os.path.abspath(parser.parse_args().bin_dir)
    failed = 0
    for name in USAGE:
        if name != "kospeltr" and not os.access(os.path.join(bin_dir, name), os.X_OK):
            continue
        with tempfile.TemporaryDirectory(prefix="kospel-args-") as folder:
            try:
                check_program(bin_dir, name, folder)
                print(f"ok   {name}: options anywhere, refusals, --help and --version")
            except (Failure, subprocess.TimeoutExpired, OSError) as error:
                failed += 1
                print(f"FAIL {name}: {error}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
