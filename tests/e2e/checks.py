"""What the end-to-end scripts that cannot be case files share: the failure a
check raises, and the runner that gives each check a folder of its own and
prints one line for it."""

import argparse
import os
import subprocess
import tempfile


class Failure(Exception):
    pass


def run_checks(doc, checks, prefix):
    """Parses --bin-dir, runs each (name, check) of checks as
    check(bin_dir, folder) in a fresh temporary folder, prints "ok" or "FAIL"
    with its name, and returns the exit status: 1 when any failed."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True, help="folder holding kospeltr")
    bin_dir = os.path.abspath(parser.parse_args().bin_dir)
    failed = 0
    for name, check in checks:
        with tempfile.TemporaryDirectory(prefix=prefix) as folder:
            try:
                check(bin_dir, folder)
                print(f"ok   {name}")
            except (Failure, subprocess.TimeoutExpired, OSError) as error:
                failed += 1
                print(f"FAIL {name}: {error}")
    return 1 if failed else 0
