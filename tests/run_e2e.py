#!/usr/bin/env python3
"""Runs end-to-end cases: a program file and its exact expected output.

A case is a file `e2e/<area>/<behaviour>.kos`. It is itself a program: its
expectations stand in a comment at its very start, which the loader removes,
so `kospeltr case.kos` runs it as the test does. The comment holds one
directive a line:

    [expect
    status 1                        exit status (default 0)
    stdout "\\nCLS"                  expected standard output, C escapes;
    stdout "\\nForward 10"           several lines are joined
    stdout-tail "\\nWait ended"      instead of stdout: how the output ends
    stdout-size 123456              with stdout-tail: the output's length
    stderr "\\nBrace mismatch"       expected standard error (default empty)
    args "x.dat" "y"                command-line arguments; default: the case
                                    file (or the `source` file); `args` alone:
                                    none, so kospel.dat in the run folder is read
    source "FORWARD 10\\r\\n"         program bytes instead of the case file;
    source-repeat 40000 "A "        several lines are joined, repeats included
    file "kospel.dat" "FORWARD 1"   a file made in the run folder
    stdin "x"                       bytes on standard input (default none)
    stdout-full                     standard output goes to /dev/full
    only kospeltr                   not also run by the drawing programs
    ]

Strings take C escapes (\\n \\t \\r \\0 \\\\ \\" \\xHH); a `[` or `]` in a string is
written \\x5b or \\x5d, since the comment may hold neither. Each case runs in a
fresh folder with a timeout. kospeltr must give the exact standard output;
kospelpng, kospelsvg and kospelgif, where they are built, must give the same standard error and status
and nothing on standard output (cases with stdout-full run kospeltr only).

Near-copies go in one table instead, a file `e2e/<area>/<behaviour>.cases`:
a `[cases ... ]` header with the directives its rows share, then one row a
line, `row "PROGRAM" DIRECTIVE VALUE ...`, each a case of its own whose
program is the string and whose directives (`status`, `stdout`, `stderr`, as
above) add to or replace the header's. Lines outside rows are comments.

RAND draws from a generator seeded with the clock. `{rand L}` in an expected
standard output stands for the next draw of that generator remainder L, the
limit as the program reads it (a 16-bit value, 40000 being -25536): the
case passes when one seed taken from the seconds of the run gives the whole
output. (No trace line can hold the text, since names hold no blank.)
"""

import argparse
import difflib
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

TIMEOUT_SECONDS = 20


class CaseError(Exception):
    pass


def unescape(text, where):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        if i + 1 >= len(text):
            raise CaseError(f"{where}: lone backslash")
        e = text[i + 1]
        simple = {"n": b"\n", "t": b"\t", "r": b"\r", "\\": b"\\", '"': b'"', "0": b"\0"}
        if e in simple:
            out += simple[e]
            i += 2
        elif e == "x":
            out.append(int(text[i + 2 : i + 4], 16))
            i += 4
        else:
            raise CaseError(f"{where}: unknown escape \\{e}")
    return bytes(out)


STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')


def strings(rest, where):
    found = STRING.findall(rest)
    leftover = STRING.sub("", rest).strip()
    if leftover:
        raise CaseError(f"{where}: unexpected text {leftover!r}")
    return [unescape(s, where) for s in found]


def parse_case(path):
    data = open(path, "rb").read()
    if not data.startswith(b"[expect"):
        raise CaseError(f"{path}: a case begins with '[expect'")
    end = data.index(b"]")
    return parse_directives(data[len(b"[expect") : end].decode("utf-8"), path)


ROW = re.compile(r'^row\s+"((?:[^"\\]|\\.)*)"(.*)$')
ROW_DIRECTIVE = re.compile(r'\s*(status|stdout|stderr)\s+("(?:[^"\\]|\\.)*"|-?\d+)')


def parse_table(path):
    """The rows of a table of cases, each a case with its own program."""
    data = open(path, "rb").read()
    if not data.startswith(b"[cases"):
        raise CaseError(f"{path}: a table begins with '[cases'")
    end = data.index(b"]")
    shared = data[len(b"[cases") : end].decode("utf-8")
    rows = []
    for number, line in enumerate(data[end + 1 :].decode("utf-8").splitlines(), 1):
        match = ROW.match(line.strip())
        if not match:
            continue
        where = f"{path}: row {len(rows) + 1}"
        case = parse_directives(shared, path)
        case["source"] = unescape(match.group(1), where)
        rest = match.group(2)
        position = 0
        replaced = set()
        while rest[position:].strip():
            directive = ROW_DIRECTIVE.match(rest, position)
            if not directive:
                raise CaseError(f"{where}: unexpected text {rest[position:].strip()!r}")
            word, value = directive.groups()
            if word == "status":
                case["status"] = int(value)
            else:
                # A row's stdout or stderr replaces the header's; several add up.
                if word not in replaced:
                    case[word] = b""
                    replaced.add(word)
                case[word] += unescape(value[1:-1], where)
            position = directive.end()
        rows.append((f"row {len(rows) + 1} \"{match.group(1)}\"", case))
    if not rows:
        raise CaseError(f"{path}: a table with no rows")
    return rows


def parse_directives(header, path):
    case = {
        "status": 0,
        "stdout": b"",
        "stderr": b"",
        "args": None,
        "source": None,
        "files": {},
        "stdin": b"",
        "only": None,
        "stdout_tail": None,
        "stdout_size": None,
        "stdout_full": False,
    }
    for number, line in enumerate(header.splitlines(), 1):
        line = line.strip()
        if not line:
            continue
        where = f"{path}: directive line {number}"
        word, _, rest = line.partition(" ")
        if word == "status":
            case["status"] = int(rest)
        elif word in ("stdout", "stderr", "stdin"):
            case[word] += b"".join(strings(rest, where))
        elif word == "stdout-tail":
            case["stdout_tail"] = (case["stdout_tail"] or b"") + b"".join(strings(rest, where))
        elif word == "stdout-size":
            case["stdout_size"] = int(rest)
        elif word == "stdout-full":
            case["stdout_full"] = True
        elif word == "source":
            case["source"] = (case["source"] or b"") + b"".join(strings(rest, where))
        elif word == "source-repeat":
            count, _, text = rest.partition(" ")
            case["source"] = (case["source"] or b"") + b"".join(strings(text, where)) * int(count)
        elif word == "args":
            case["args"] = [s.decode("utf-8") for s in strings(rest, where)]
        elif word == "file":
            parts = strings(rest, where)
            if len(parts) != 2:
                raise CaseError(f"{where}: file takes a name and a content")
            case["files"][parts[0].decode("utf-8")] = parts[1]
        elif word == "only":
            case["only"] = rest.strip()
        else:
            raise CaseError(f"{where}: unknown directive {word!r}")
    if case["stdout_tail"] is not None and case["stdout"]:
        raise CaseError(f"{path}: stdout and stdout-tail exclude each other")
    if case["stdout_size"] is not None and case["stdout_tail"] is None:
        raise CaseError(f"{path}: stdout-size goes with stdout-tail")
    return case


RAND = re.compile(rb"\{rand (-?\d+)\}")


def with_draws(expected, seed):
    """The expected output with each {rand L} replaced by the next draw."""
    state = seed

    def draw(match):
        nonlocal state
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        limit = int(match.group(1))
        if limit == 0 or not -32768 <= limit <= 32767:
            raise CaseError(f"{{rand {limit}}}: a limit is a 16-bit value other than 0")
        limit = abs(limit)
        return str(((state >> 16) & 0x7FFF) % limit).encode()

    return RAND.sub(draw, expected)


def expected_stdout(expected, actual, seconds):
    """The expected output; with draws in it, the one of the run's seeds that fits."""
    if not RAND.search(expected):
        return expected
    candidates = [with_draws(expected, second & 0xFFFF) for second in seconds]
    for candidate in candidates:
        if candidate == actual:
            return candidate
    return candidates[0]


def show(data):
    """Bytes as readable lines, with tabs, blanks at line ends and CRs visible."""
    text = data.decode("latin-1")
    lines = []
    for line in text.split("\n"):
        line = line.replace("\t", "\\t").replace("\r", "\\r")
        if line.endswith(" "):
            line = line + "<"
        lines.append(line)
    return lines


def compare(label, expected, actual, failures):
    if expected == actual:
        return
    diff = difflib.unified_diff(show(expected), show(actual), "expected", "actual", lineterm="", n=2)
    failures.append(f"{label} differs (a '<' marks trailing blanks):\n" + "\n".join(diff))


def run(binary, args, folder, stdin, stdout_full=False):
    try:
        if stdout_full:
            with open("/dev/full", "wb") as full:
                return subprocess.run(
                    [binary] + args, cwd=folder, input=stdin, stdout=full, stderr=subprocess.PIPE,
                    timeout=TIMEOUT_SECONDS,
                )
        return subprocess.run(
            [binary] + args, cwd=folder, input=stdin, capture_output=True, timeout=TIMEOUT_SECONDS
        )
    except subprocess.TimeoutExpired:
        return None


def run_case(path, bin_dir):
    if path.endswith(".cases"):
        failures = []
        for label, case in parse_table(path):
            failures += [f"{label}: {failure}" for failure in run_parsed_case(path, case, bin_dir)]
        return failures
    return run_parsed_case(path, parse_case(path), bin_dir)


def run_parsed_case(path, case, bin_dir):
    failures = []
    with tempfile.TemporaryDirectory(prefix="kospel-e2e-") as folder:
        for name, content in case["files"].items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        source = os.path.abspath(path)
        if case["source"] is not None:
            source = os.path.join(folder, "case-source.dat")
            with open(source, "wb") as f:
                f.write(case["source"])
        args = [source] if case["args"] is None else case["args"]

        started = int(time.time())
        trace = run(os.path.join(bin_dir, "kospeltr"), args, folder, case["stdin"], case["stdout_full"])
        seconds = range(started, int(time.time()) + 1)
        if trace is None:
            return [f"kospeltr did not end within {TIMEOUT_SECONDS} s"]
        if case["stdout_full"]:
            pass
        elif case["stdout_tail"] is not None:
            tail = case["stdout_tail"]
            compare("kospeltr standard output's end", tail, trace.stdout[-len(tail) :], failures)
            if case["stdout_size"] is not None and len(trace.stdout) != case["stdout_size"]:
                failures.append(f"kospeltr standard output has {len(trace.stdout)} bytes, "
                                f"expected {case['stdout_size']}")
        else:
            expected = expected_stdout(case["stdout"], trace.stdout, seconds)
            compare("kospeltr standard output", expected, trace.stdout, failures)
        compare("kospeltr standard error", case["stderr"], trace.stderr, failures)
        if trace.returncode != case["status"]:
            failures.append(f"kospeltr exit status {trace.returncode}, expected {case['status']}")

        png = os.path.join(bin_dir, "kospelpng")
        if case["only"] != "kospeltr" and not case["stdout_full"] and os.path.exists(png):
            png_args = list(args)
            if png_args:
                png_args = png_args[:1] + [os.path.join(folder, "case-image.png")]
            drawn = run(png, png_args, folder, case["stdin"])
            if drawn is None:
                failures.append(f"kospelpng did not end within {TIMEOUT_SECONDS} s")
            else:
                compare("kospelpng standard output", b"", drawn.stdout, failures)
                compare("kospelpng standard error", case["stderr"], drawn.stderr, failures)
                if drawn.returncode != case["status"]:
                    failures.append(f"kospelpng exit status {drawn.returncode}, expected {case['status']}")

        # The vector picture and the animation run the same interpreter, with
        # the same messages and statuses.
        for picture, extension in [("kospelsvg", ".svg"), ("kospelgif", ".gif")]:
            program = os.path.join(bin_dir, picture)
            if case["only"] == "kospeltr" or case["stdout_full"] or not os.path.exists(program):
                continue
            picture_args = args[:1] + [os.path.join(folder, "case-image" + extension)] if args else []
            drawn = run(program, picture_args, folder, case["stdin"])
            if drawn is None:
                failures.append(f"{picture} did not end within {TIMEOUT_SECONDS} s")
                continue
            compare(f"{picture} standard output", b"", drawn.stdout, failures)
            compare(f"{picture} standard error", case["stderr"], drawn.stderr, failures)
            if drawn.returncode != case["status"]:
                failures.append(f"{picture} exit status {drawn.returncode}, expected {case['status']}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True, help="folder holding kospeltr (and kospelpng)")
    parser.add_argument("cases", nargs="+", help="case files")
    options = parser.parse_args()
    options.bin_dir = os.path.abspath(options.bin_dir)
    failed = 0
    for path in options.cases:
        try:
            failures = run_case(path, options.bin_dir)
        except CaseError as error:
            failures = [str(error)]
        if failures:
            failed += 1
            print(f"FAIL {path}")
            for failure in failures:
                print("  " + failure.replace("\n", "\n  "))
    passed = len(options.cases) - failed
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
