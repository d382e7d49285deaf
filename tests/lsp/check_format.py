#!/usr/bin/env python3
"""The canonical layout never changes what a program does.

For every program the fuzzer starts from (the end-to-end cases, the
examples, the fuzzer's own seeds) and for programs made at random from the
language's tokens, white space and comments: `kospel-lsp --format` either
refuses the text (and then the language does not load it: a comment left
open or nested, too long a text, a Ctrl-Z) or gives a layout whose trace,
exit status and error message (its place aside) are byte for byte the
original's, and which a second formatting leaves as it is.

    check_format.py --bin-dir BUILD [--random N]
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TIMEOUT = 5

# A message without the place kospeltr puts before it ("at line 3, column 7"
# or whatever form it takes): the place moves with the layout, the message not.
PLACE = re.compile(rb"\d+")

LOAD_REFUSALS = (b"Missing ']' in source", b"Comments may not be nested", b"Too much source code")


def run_trace(kospeltr, path):
    try:
        done = subprocess.run([kospeltr, path], input=b"k" * 64, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    return done.returncode, done.stdout, done.stderr


def message_of(stderr):
    # The message is the last line kospeltr writes; the place may precede it.
    lines = [line for line in stderr.split(b"\n") if line.strip()]
    return lines[-1] if lines else b""


def random_program(rng):
    words = ["FORWARD", "TURN", "ASSIGN", "ADD", "I", "J", "10", "-5", "4", "(", ")", "!", "?", "{", "}",
             ":", ";", "SQ", "<", ">", "=", "<>", "CIRCLE", "ARC", "GOTO", "FG", "PENUP", "WAIT", "sq",
             "A{B", "x}", "é", "\U0001F600", "FORWARD50", "GETX", "MOD", "[c]", "[multi\nline]"]
    gaps = [" ", "\n", "\t", "  ", "\r\n", "\n\n", " [note] ", "\n[own line]\n", "[x]"]
    head = []
    if rng.random() < 0.5:
        head = [":", "SQ", "ASSIGN", "I", "0", "{", "I", "<", "4", "?", "FORWARD", "10", "TURN", "90",
                "ADD", "I", "1", "}", ";"]
    body = head + [rng.choice(words) for _ in range(rng.randint(1, 60))]
    text = ""
    for word in body:
        text += word + rng.choice(gaps)
    return text.encode()


def programs(random_count):
    with tempfile.TemporaryDirectory() as seeds:
        subprocess.run([sys.executable, os.path.join(ROOT, "fuzz", "build_corpus.py"), seeds],
                       check=True, capture_output=True)
        for name in sorted(os.listdir(seeds)):
            with open(os.path.join(seeds, name), "rb") as f:
                yield "corpus/" + name, f.read()
    for name in sorted(os.listdir(os.path.join(ROOT, "fuzz", "seeds"))):
        with open(os.path.join(ROOT, "fuzz", "seeds", name), "rb") as f:
            yield "seeds/" + name, f.read()
    rng = random.Random(2027)
    for i in range(random_count):
        yield "random/%d" % i, random_program(rng)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--random", type=int, default=250)
    args = parser.parse_args()
    lsp = os.path.join(args.bin_dir, "kospel-lsp")
    kospeltr = os.path.join(args.bin_dir, "kospeltr")
    failures = []
    counts = {"formatted": 0, "refused": 0, "endless": 0}
    with tempfile.TemporaryDirectory() as work:
        original_path = os.path.join(work, "original.kos")
        formatted_path = os.path.join(work, "formatted.kos")
        for name, text in programs(args.random):
            with open(original_path, "wb") as f:
                f.write(text)
            first = subprocess.run([lsp, "--format", original_path], capture_output=True, timeout=TIMEOUT)
            before = run_trace(kospeltr, original_path)
            if first.returncode != 0:
                counts["refused"] += 1
                loads = b"\x1a" in text or (before is not None and any(r in before[2] for r in LOAD_REFUSALS))
                if not loads:
                    failures.append("%s: refused, but the language loads it: %s" % (name, first.stderr))
                continue
            with open(formatted_path, "wb") as f:
                f.write(first.stdout)
            after = run_trace(kospeltr, formatted_path)
            if before is None or after is None:
                counts["endless"] += 1
                if (before is None) != (after is None):
                    failures.append("%s: only one of the two runs ends" % name)
                continue
            counts["formatted"] += 1
            if before[0] != after[0] or before[1] != after[1]:
                failures.append("%s: the trace or status changed\n--- original\n%s\n--- formatted\n%s" %
                                (name, text.decode(errors="replace"), first.stdout.decode(errors="replace")))
            elif PLACE.sub(b"N", message_of(before[2])) != PLACE.sub(b"N", message_of(after[2])):
                failures.append("%s: the message changed: %r, %r" % (name, before[2], after[2]))
            second = subprocess.run([lsp, "--format", formatted_path], capture_output=True, timeout=TIMEOUT)
            if second.returncode != 0 or second.stdout != first.stdout:
                failures.append("%s: formatting twice changes the text\n--- once\n%s\n--- twice\n%s" %
                                (name, first.stdout.decode(errors="replace"), second.stdout.decode(errors="replace")))
    print("formatted %(formatted)d programs, refused %(refused)d, %(endless)d run past the time" % counts)
    for failure in failures[:20]:
        print(failure)
    if failures:
        print("%d failures" % len(failures))
        return 1
    if counts["formatted"] < 100:
        print("too few programs were formatted to tell anything")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
