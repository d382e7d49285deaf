#!/usr/bin/env python3
"""Builds the fuzzer's seed corpus from the end-to-end cases and the examples.

Every case gives the program it runs: the bytes of its `source` directive, or
else the case file itself (its expectations are a comment), and the content of
every file it makes. Every example program is taken as it is. Each seed is
named by the hash of its bytes, so building again adds nothing twice.

    build_corpus.py OUTPUT_FOLDER
"""

import hashlib
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def load_case_parser():
    # The case format has one parser: the end-to-end runner's.
    sys.path.insert(0, os.path.join(ROOT, "tests"))
    import run_e2e

    return run_e2e


def files_under(folder, suffixes):
    for dirpath, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith(suffixes):
                yield os.path.join(dirpath, name)


def seeds():
    run_e2e = load_case_parser()
    for path in files_under(os.path.join(ROOT, "tests", "e2e"), (".cases",)):
        yield from (case["source"] for _, case in run_e2e.parse_table(path))
    for path in files_under(os.path.join(ROOT, "tests", "e2e"), (".kos",)):
        data = open(path, "rb").read()
        try:
            case = run_e2e.parse_case(path)
        except run_e2e.CaseError:
            yield data
            continue
        yield case["source"] if case["source"] is not None else data
        yield from case["files"].values()
    yield from (open(p, "rb").read() for p in files_under(os.path.join(ROOT, "examples"), (".kos", ".dat")))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    added = 0
    for data in seeds():
        if not data:
            continue
        name = os.path.join(out, hashlib.sha1(data).hexdigest())
        if not os.path.exists(name):
            with open(name, "wb") as f:
                f.write(data)
            added += 1
    print(f"{added} seeds added to {out}")


if __name__ == "__main__":
    main()
