#!/usr/bin/env python3
"""Tests of kospelpng's own side: where the image goes, what it holds, and
what happens when it cannot be written. (The run's errors and status are
checked on every end-to-end case by run_e2e.py.)

    run_image_tests.py --bin-dir BUILD_DIR
"""

import argparse
import os
import resource
import signal
import stat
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


def run(bin_dir, args, folder, file_size_limit=None, program="kospelpng"):
    """Runs kospelpng in FOLDER; with a file size limit, a write past it
    fails as on a full disk (SIGXFSZ ignored, the write gives EFBIG)."""
    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

    return subprocess.run([os.path.join(bin_dir, program)] + args, cwd=folder, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=30,
                          preexec_fn=limit if file_size_limit is not None else None)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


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


# A picture that makes a PNG of about 24 KB, and one of about 1 KB.
BUSY = "ASSIGN I 0 { I < 720 ? FG I FORWARD 230 PENUP FORWARD -230 PENDN TURN 1 ADD I 1 }"
PLAIN = "CIRCLE 100"


def test_failed_write_keeps_the_old_image(bin_dir, folder):
    """The image is written beside its place and renamed into it once
    complete: a write that fails part way leaves the image that was there,
    byte for byte, and no file of its own."""
    with open(os.path.join(folder, "busy.kos"), "w") as f:
        f.write(BUSY)
    with open(os.path.join(folder, "plain.kos"), "w") as f:
        f.write(PLAIN)
    expect(run(bin_dir, ["plain.kos", "kept.png"], folder), 0)
    expect(run(bin_dir, ["busy.kos", "busy.png"], folder), 0)
    old = read_bytes(os.path.join(folder, "kept.png"))
    entries = sorted(os.listdir(folder))
    for image in ["kept.png", "new.png"]:
        done = run(bin_dir, ["busy.kos", image], folder, file_size_limit=8192)
        expect(done, 1, f"\nCannot write image '{image}': File too large".encode())
        if read_bytes(os.path.join(folder, "kept.png")) != old:
            raise Failure("a failed write changed the image that was there")
        if sorted(os.listdir(folder)) != entries:
            raise Failure(f"writing {image} on a full disk left {sorted(os.listdir(folder))}, "
                          f"expected {entries}")
    # With room enough, the new image replaces the old one whole.
    expect(run(bin_dir, ["busy.kos", "kept.png"], folder, file_size_limit=1 << 20), 0)
    if read_bytes(os.path.join(folder, "kept.png")) != read_bytes(os.path.join(folder, "busy.png")):
        raise Failure("the image was not replaced by the new picture")


def test_replaced_image_keeps_its_place(bin_dir, folder):
    """Replacing an image keeps what a user set on it: its permissions, and a
    symbolic link, through which the file it names is written."""
    with open(os.path.join(folder, "p.kos"), "w") as f:
        f.write(PLAIN)
    expect(run(bin_dir, ["p.kos", "mode.png"], folder), 0)
    os.chmod(os.path.join(folder, "mode.png"), 0o640)
    os.makedirs(os.path.join(folder, "pictures"))
    expect(run(bin_dir, ["p.kos", "pictures/target.png"], folder), 0)
    os.symlink("pictures/target.png", os.path.join(folder, "link.png"))
    with open(os.path.join(folder, "p.kos"), "w") as f:
        f.write(BUSY)
    expect(run(bin_dir, ["p.kos", "mode.png"], folder), 0)
    mode = stat.S_IMODE(os.stat(os.path.join(folder, "mode.png")).st_mode)
    if mode != 0o640:
        raise Failure(f"the replaced image has mode {mode:o}, expected 640")
    expect(run(bin_dir, ["p.kos", "link.png"], folder), 0)
    if not os.path.islink(os.path.join(folder, "link.png")):
        raise Failure("the symbolic link was replaced by a file")
    if read_bytes(os.path.join(folder, "pictures/target.png")) != read_bytes(os.path.join(folder, "mode.png")):
        raise Failure("the file that the link names does not hold the new image")
    if sorted(os.listdir(os.path.join(folder, "pictures"))) != ["target.png"]:
        raise Failure(f"the link's folder holds {os.listdir(os.path.join(folder, 'pictures'))}")


def test_image_never_overwrites_the_source(bin_dir, folder):
    """An image path that is the program's own file, by any name, is refused
    and the program stays as it was."""
    with open(os.path.join(folder, "a.kos"), "w") as f:
        f.write(PLAIN)
    os.link(os.path.join(folder, "a.kos"), os.path.join(folder, "hard.kos"))
    os.symlink("a.kos", os.path.join(folder, "soft.kos"))
    with open(os.path.join(folder, "kospel.dat"), "w") as f:
        f.write(PLAIN)
    cases = [(["a.kos", "a.kos"], "a.kos"), (["a.kos", "./a.kos"], "./a.kos"), (["a.kos", "hard.kos"], "hard.kos"),
             (["soft.kos", "a.kos"], "a.kos"), (["a.kos", "soft.kos"], "soft.kos"),
             (["kospel.dat", "kospel.dat"], "kospel.dat")]
    # The other picture programs write their files the same way.
    others = [p for p in ["kospelsvg", "kospelgif"] if os.access(os.path.join(bin_dir, p), os.X_OK)]
    for program, (args, image) in [("kospelpng", case) for case in cases] + [(p, cases[0]) for p in others]:
        done = run(bin_dir, args, folder, program=program)
        try:
            expect(done, 1, f"\nCannot write image '{image}': it is the program's own file".encode())
        except Failure as failure:
            raise Failure(f"{program} {' '.join(args)}: {failure}")
    for name in ["a.kos", "kospel.dat"]:
        if read_bytes(os.path.join(folder, name)) != PLAIN.encode():
            raise Failure(f"{name} was overwritten")


TESTS = [test_image_names, test_image_holds_indices_and_palette, test_no_image_after_an_error,
         test_write_errors_are_errors, test_failed_write_keeps_the_old_image, test_replaced_image_keeps_its_place,
         test_image_never_overwrites_the_source]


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
