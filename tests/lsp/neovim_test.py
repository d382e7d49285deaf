#!/usr/bin/env python3
"""Drives Debian's Neovim headless through a session with kospel-lsp
(neovim_session.lua), with the syntax file the build makes, and reports its
checks; fails on any failed or missing.

    neovim_test.py --bin-dir BUILD
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = ": SQUARE\nASSIGN I 0\n{ I < 4 ? FORWAD SIDE TURN 90 ADD I 1 } [SIDE stays in comments]\n;\nASSIGN SIDE 50\nSQUARE\n"
CHECKS = 10


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    args = parser.parse_args()
    nvim = shutil.which("nvim")
    if nvim is None:
        print("nvim is not installed (scripts/install-deps.sh installs Debian's neovim)")
        return 1
    with tempfile.TemporaryDirectory() as work:
        program = os.path.join(work, "square.kos")
        with open(program, "w") as f:
            f.write(PROGRAM)
        results = os.path.join(work, "results")
        env = dict(os.environ, KOSPEL_LSP=os.path.abspath(os.path.join(args.bin_dir, "kospel-lsp")),
                   KOSPEL_PROGRAM=program,
                   KOSPEL_SYNTAX=os.path.abspath(os.path.join(args.bin_dir, "editors", "vim", "syntax", "kospel.vim")), KOSPEL_RESULTS=results, XDG_STATE_HOME=work, XDG_DATA_HOME=work,
                   XDG_CONFIG_HOME=work, XDG_CACHE_HOME=work)
        try:
            done = subprocess.run([nvim, "--headless", "--clean", "-n", "-c",
                                   "luafile " + os.path.join(HERE, "neovim_session.lua")],
                                  env=env, capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            print("Neovim did not finish the session in 60 s")
            return 1
        report = open(results).read() if os.path.exists(results) else ""
    print(report, end="")
    passed = report.count("\nok   ") + report.startswith("ok   ")
    if "FAIL" in report or passed < CHECKS:
        print("Neovim's session failed (status %d)\n%s" % (done.returncode, done.stderr.decode(errors="replace")))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
