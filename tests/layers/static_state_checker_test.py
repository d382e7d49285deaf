#!/usr/bin/env python3
"""The check of mutable static state catches what it is for: objects
compiled from small files, each with one kind of namespace-scope or
function-local object, and which of them the check refuses.

    static_state_checker_test.py CXX
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

CASES = [
    # (what, source, refused)
    ("a counter", "int count = 1; int next() { return ++count; }", True),
    ("a zeroed table", "char table[64]; char* room() { return table; }", True),
    ("a function-local object", "int& counter() { static int n = 0; return n; }", True),
    ("a thread-local value", "thread_local int depth = 3; int& d() { return depth; }", True),
    ("a constant table", "extern const int Primes[3]; const int Primes[3] = {2, 3, 5};", False),
    ("constant names", "extern const char* const Names[2]; const char* const Names[2] = {\"a\", \"b\"};", False),
    ("a function", "int twice(int v) { return 2 * v; }", False),
]


def main():
    compiler = sys.argv[1] if len(sys.argv) > 1 else "c++"
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for what, source, refused in CASES:
            path = os.path.join(folder, "case.cpp")
            with open(path, "w") as f:
                f.write(source + "\n")
            obj = os.path.join(folder, "case.o")
            subprocess.run([compiler, "-std=c++20", "-O1", "-fno-lto", "-c", path, "-o", obj], check=True)
            check = subprocess.run([sys.executable, os.path.join(HERE, "check_static_state.py"), obj],
                                   capture_output=True, text=True)
            if (check.returncode != 0) != refused:
                failures += 1
                print(f"FAIL {what}: {'passed' if check.returncode == 0 else 'refused'}\n{check.stdout}")
            else:
                print(f"ok   {what}: {'refused' if refused else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
