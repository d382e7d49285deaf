#!/usr/bin/env python3
"""Checks that every example still draws its committed picture.

Each program examples/NAME.kos (or .dat) sits beside its picture NAME.png.
kospelpng renders the program again and the palette indices and palette are
compared with the committed picture (not the file bytes). A program that uses
RAND is seeded from the clock, so its picture varies: only that it renders is
checked. On a difference the new picture and a diff (differing pixels red)
are written to a folder that is named in the report.

    check_examples.py --bin-dir BUILD_DIR            compare
    check_examples.py --bin-dir BUILD_DIR --update   render the pictures anew
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_image import read_png  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(ROOT, "examples")


def uses_rand(path):
    text = open(path, "rb").read().decode("latin-1")
    text = re.sub(r"\[[^\]]*\]", " ", text)  # comments out
    return any(token.upper() == "RAND" for token in text.split())


def render(bin_dir, source, image):
    done = subprocess.run([os.path.join(bin_dir, "kospelpng"), source, image], capture_output=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError(f"kospelpng ended with {done.returncode}: {done.stderr.decode(errors='replace')!r}")
    return read_png(image)


def write_diff(path, expected, actual):
    out = bytearray()
    for a, b in zip(expected.indices, actual.indices):
        if a != b:
            out += b"\xff\x00\x00"
        else:
            r, g, b2 = expected.palette[a] if a < len(expected.palette) else (0, 0, 0)
            out += bytes(((r + g + b2) // 12,) * 3)
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (expected.width, expected.height) + bytes(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True, help="folder holding kospelpng")
    parser.add_argument("--update", action="store_true", help="write every example's picture anew")
    options = parser.parse_args()
    bin_dir = os.path.abspath(options.bin_dir)

    sources = sorted(glob.glob(os.path.join(EXAMPLES, "*.kos")) + glob.glob(os.path.join(EXAMPLES, "*.dat")))
    if not sources:
        print("no examples found")
        return 1
    passed = failed = 0
    keep = tempfile.mkdtemp(prefix="kospel-examples-")
    for source in sources:
        name = os.path.splitext(os.path.basename(source))[0]
        committed = os.path.join(EXAMPLES, name + ".png")
        fresh = os.path.join(keep, name + ".png")
        try:
            actual = render(bin_dir, source, fresh)
            if actual.width != 640 or actual.height != 480:
                raise RuntimeError(f"picture is {actual.width}x{actual.height}")
            if options.update:
                shutil.copyfile(fresh, committed)
                print(f"wrote {os.path.relpath(committed, ROOT)}")
            elif not os.path.exists(committed):
                raise RuntimeError(f"no committed picture {os.path.relpath(committed, ROOT)}")
            elif not uses_rand(source):
                expected = read_png(committed)
                if expected.palette[:16] != actual.palette[:16]:
                    raise RuntimeError("the palette differs")
                if expected.indices != actual.indices:
                    count = sum(a != b for a, b in zip(expected.indices, actual.indices))
                    diff = os.path.join(keep, name + ".diff.ppm")
                    write_diff(diff, expected, actual)
                    raise RuntimeError(f"{count} pixels differ; new picture {fresh}, diff {diff}")
            passed += 1
            print(f"PASS {name}")
        except Exception as error:  # each example fails on its own
            failed += 1
            print(f"FAIL {name}: {error}")
    if not failed:
        shutil.rmtree(keep, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
