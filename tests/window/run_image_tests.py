#!/usr/bin/env python3
"""Tests of kospelpng's own side: where the image goes, what it holds, and
what happens when it cannot be written. (The run's errors and status are
checked on every end-to-end case by run_e2e.py.)

    run_image_tests.py --bin-dir BUILD_DIR
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_image import read_png  # noqa: E402

# The screen's 16 colours at 8 bits: 6-bit level L becomes (L << 2) | (L >> 4).
START_PALETTE = [
    (0, 0, 170), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
    (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
    (255, 85, 255), (255, 255, 85), (255, 255, 255),
]


class Failure(Exception):
    pass


def run(bin_dir, args, folder):
    return subprocess.run([os.path.join(bin_dir, "kospelpng")] + args, cwd=folder, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=30)


def expect(done, status, stderr=b""):
    if done.returncode != status or done.stderr != stderr or done.stdout:
        raise Failure(f"status {done.returncode}, stderr {done.stderr!r}, stdout {done.stdout!r}; "
                      f"expected status {status}, stderr {stderr!r}")


def test_image_names(bin_dir, folder):
    os.makedirs(os.path.join(folder, "sub.dir"))
    for name in ["prog.kos", "sub.dir/prog", "sub.dir/.hidden", "two.dots.kos", "picture.png"]:
        with open(os.path.join(folder, name), "w") as f:
            f.write("FORWARD 10")
    cases = [
        (["prog.kos"], "prog.png"),
        (["sub.dir/prog"], "sub.dir/prog.png"),
        (["sub.dir/.hidden"], "sub.dir/.hidden.png"),
        (["two.dots.kos"], "two.dots.png"),
        (["picture.png"], "picture.png.png"),  # never over its own source
        (["prog.kos", "chosen.png"], "chosen.png"),
        (["prog.kos", "chosen.png", "ignored"], "chosen.png"),
    ]
    for args, image in cases:
        path = os.path.join(folder, image)
        if os.path.exists(path):
            os.remove(path)
        expect(run(bin_dir, args, folder), 0)
        if not os.path.exists(path):
            raise Failure(f"kospelpng {' '.join(args)} wrote no {image}")
    with open(os.path.join(folder, "picture.png")) as f:
        if f.read() != "FORWARD 10":
            raise Failure("the source picture.png was overwritten")

    # Without an argument kospel.dat is read and kospel.png written.
    with open(os.path.join(folder, "kospel.dat"), "w") as f:
        f.write("CIRCLE 30")
    expect(run(bin_dir, [], folder), 0)
    if read_png(os.path.join(folder, "kospel.png")).indices[240 * 640 + 350] != 15:
        raise Failure("kospel.png does not hold the circle of kospel.dat")


def test_image_holds_indices_and_palette(bin_dir, folder):
    source = os.path.join(folder, "p.kos")
    with open(source, "w") as f:
        f.write("FG 12 FORWARD 100 FG 0 PENUP GOTO 10 10 PENDN GOTO 20 10 FG 7 GOTO 20 20")
    expect(run(bin_dir, [source, "p.png"], folder), 0)
    image = read_png(os.path.join(folder, "p.png"))
    if (image.width, image.height) != (640, 480) or image.palette != START_PALETTE:
        raise Failure(f"{image.width}x{image.height}, palette {image.palette}")
    checks = {(320, 240): 12, (320, 340): 12, (320, 341): 0, (15, 10): 0, (20, 15): 7, (0, 0): 0}
    for (x, y), index in checks.items():
        if image.indices[y * 640 + x] != index:
            raise Failure(f"pixel ({x}, {y}) is {image.indices[y * 640 + x]}, expected {index}")

    # BG changes palette entry 0 only; BG -1 takes white, like FG -1.
    for program, colour in [("BG 4", (170, 0, 0)), ("BG 20", (170, 0, 0)), ("BG -1", (255, 255, 255))]:
        with open(source, "w") as f:
            f.write(program)
        expect(run(bin_dir, [source, "p.png"], folder), 0)
        palette = read_png(os.path.join(folder, "p.png")).palette
        if palette[0] != colour or palette[1:] != START_PALETTE[1:]:
            raise Failure(f"{program}: palette {palette}")


def test_no_image_after_an_error(bin_dir, folder):
    source = os.path.join(folder, "bad.kos")
    with open(source, "w") as f:
        f.write("FORWARD 10 NOSUCH")
    expect(run(bin_dir, [source, "bad.png"], folder), 1, b"\nCommand 'NOSUCH' not found")
    if os.path.exists(os.path.join(folder, "bad.png")):
        raise Failure("an image was written after an error")
    expect(run(bin_dir, ["missing.kos"], folder), 1, b"\nFile 'missing.kos' not found")
    if os.path.exists(os.path.join(folder, "missing.png")):
        raise Failure("an image was written for a missing source")


def test_write_errors_are_errors(bin_dir, folder):
    source = os.path.join(folder, "ok.kos")
    with open(source, "w") as f:
        f.write("CIRCLE 100")
    os.makedirs(os.path.join(folder, "a.dir"))
    for image, reason in [("/dev/full", "No space left on device"),
                          ("no/such/folder/x.png", "No such file or directory"),
                          ("a.dir", "Is a directory")]:
        done = run(bin_dir, [source, image], folder)
        expect(done, 1, f"\nCannot write image '{image}': {reason}".encode())


TESTS = [test_image_names, test_image_holds_indices_and_palette, test_no_image_after_an_error,
         test_write_errors_are_errors]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True, help="folder holding kospelpng")
    bin_dir = os.path.abspath(parser.parse_args().bin_dir)
    passed = failed = 0
    for test in TESTS:
        with tempfile.TemporaryDirectory(prefix="kospel-image-") as folder:
            try:
                test(bin_dir, folder)
                passed += 1
                print(f"PASS {test.__name__}")
            except Exception as failure:  # an unexpected error fails the test too
                failed += 1
                print(f"FAIL {test.__name__}: {failure}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
