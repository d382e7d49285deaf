#!/usr/bin/env python3
"""End-to-end tests of kospel in a real window, on an Xvfb screen of its own.

Each test runs kospel on a small program, watches its window with xdotool and
ImageMagick's import, and checks what a user would see: the window shows
exactly the picture that kospelpng draws of the same program, keys end WAIT
and the final wait, closing the window or a signal ends the program at once
with status 0, and without a display kospel stops with "Must have a VGA".
Exit status 77 (skipped) when Xvfb, xdotool or import is missing.

    run_window_tests.py --bin-dir BUILD_DIR [--keep DIR]
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_image import crop, first_difference, read_png, read_ppm  # noqa: E402
from xvfb import Xvfb, XvfbError  # noqa: E402

# The Xvfb screen is larger than the window so that it can be resized.
SCREEN_W, SCREEN_H = 1280, 960
WINDOW_W, WINDOW_H = 640, 480
SETTLE_SECONDS = 15  # longest wait for a window to appear or show a picture

# A drawing that takes a while: 60,000 loop passes of five full-screen
# clears and a line, so that a key or a signal arrives in the middle of it.
LONG_DRAWING = (
    "ASSIGN I 0 { I < 100 ? ASSIGN J 0 { J < 600 ? CLS CLS CLS CLS CLS FORWARD 1 ADD J 1 } ADD I 1 } "
)

PICTURES = {
    "lines.kos": "FG 14 ASSIGN I 0 { I < 36 ? FORWARD 200 FORWARD -200 TURN 10 ADD I 1 } "
    "PENUP GOTO 10 10 PENDN GOTO 629 10 GOTO 629 469 GOTO 10 469 GOTO 10 10 GOTO 700 -50",
    "shapes.kos": "FG 10 CIRCLE 100 ELLIPSE 250 60 FG 12 ARC 150 90 ARC 170 -90 "
    "PENUP GOTO 600 50 FG 13 CIRCLE 120 GOTO 0 479 ELLIPSE 100 40 FG 9 CIRCLE 5000",
    "colours.kos": "ASSIGN C 0 PENUP GOTO 20 40 PENDN "
    "{ C < 16 ? FG C ASSIGN K 0 { K < 30 ? FORWARD 400 PENUP FORWARD -400 TURN 90 FORWARD 1 TURN -90 PENDN ADD K 1 } "
    "PENUP TURN 90 FORWARD 7 TURN -90 PENDN ADD C 1 } BG 6",
}


class Failure(Exception):
    pass


def start_xvfb():
    try:
        return Xvfb(SCREEN_W, SCREEN_H, SETTLE_SECONDS)
    except XvfbError as error:
        raise Failure(str(error)) from error


class Context:
    def __init__(self, bin_dir, xvfb, work, keep):
        self.bin_dir = bin_dir
        self.xvfb = xvfb
        self.work = work
        self.keep = keep
        self.processes = []

    def end_processes(self):
        """Ends, by PID, whatever a failed test left running."""
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.processes = []

    def env(self, **changes):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("SDL_VIDEODRIVER", None)
        env["DISPLAY"] = self.xvfb.display
        # In a sanitizer build, leaks of the system's libraries are not ours.
        suppressions = ("print_suppressions=0:suppressions="
                        + os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp"))
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), suppressions]))
        for key, value in changes.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def tool(self, *args):
        done = subprocess.run(list(args), env=self.env(), capture_output=True, timeout=SETTLE_SECONDS)
        return done.returncode, done.stdout.decode().strip()

    def write(self, name, text):
        path = os.path.join(self.work, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def expected_picture(self, source):
        image = os.path.join(self.work, os.path.basename(source) + ".expected.png")
        done = subprocess.run([os.path.join(self.bin_dir, "kospelpng"), source, image],
                              capture_output=True, timeout=60)
        if done.returncode != 0:
            raise Failure(f"kospelpng failed on {source}: {done.stderr!r}")
        return read_png(image).rgb()

    def start(self, source, **env_changes):
        err = open(os.path.join(self.work, os.path.basename(source) + ".stderr"), "w+b")
        process = subprocess.Popen([os.path.join(self.bin_dir, "kospel"), source], cwd=self.work,
                                   env=self.env(**env_changes), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=err, preexec_fn=as_in_a_terminal)
        process.error_file = err
        self.processes.append(process)
        return process

    def window_of(self, process, title):
        deadline = time.monotonic() + SETTLE_SECONDS
        while time.monotonic() < deadline:
            if process.poll() is not None:
                raise Failure(f"kospel ended with {process.returncode} before its window appeared: "
                              f"{stderr_of(process)!r}")
            status, found = self.tool("xdotool", "search", "--name", f"^{title}$")
            if status == 0 and found:
                return int(found.split()[0])
            time.sleep(0.05)
        raise Failure(f"no window titled {title!r}")

    def geometry(self, window):
        _, text = self.tool("xdotool", "getwindowgeometry", "--shell", str(window))
        fields = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])

    def capture(self, window):
        x, y, w, h = self.geometry(window)
        done = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env(),
                              capture_output=True, timeout=SETTLE_SECONDS)
        if done.returncode != 0:
            raise Failure(f"import failed: {done.stderr!r}")
        width, _, rgb = read_ppm(done.stdout)
        return (w, h), crop(width, rgb, x, y, w, h)

    def wait_for_picture(self, window, expected, size=(WINDOW_W, WINDOW_H), label="picture"):
        deadline = time.monotonic() + SETTLE_SECONDS
        shown = None
        while time.monotonic() < deadline:
            got_size, shown = self.capture(window)
            if got_size == size and shown == expected:
                return
            time.sleep(0.1)
        path = os.path.join(self.keep, f"{label}.actual.ppm")
        os.makedirs(self.keep, exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % got_size + shown)
        where = first_difference(expected, shown, size[0]) if got_size == size else None
        raise Failure(f"{label}: the window ({got_size[0]}x{got_size[1]}) never showed the expected "
                      f"{size[0]}x{size[1]} picture; first difference at {where}; window kept in {path}")

    def key(self, *keys):
        status, text = self.tool("xdotool", "key", *keys)
        if status != 0:
            raise Failure(f"xdotool key failed: {text}")


def as_in_a_terminal():
    """A program started in the foreground of a terminal gets Ctrl-C; one
    started in the background by a shell without job control (as a test
    runner may be) inherits SIGINT ignored, and SDL then leaves it so."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def stderr_of(process):
    process.error_file.seek(0)
    return process.error_file.read()


def finish(process, status=0, stderr=b"", within=5.0):
    try:
        process.wait(timeout=within)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise Failure(f"kospel did not end within {within} s")
    out = process.stdout.read()
    err = stderr_of(process)
    process.stdout.close()
    process.error_file.close()
    if process.returncode != status:
        raise Failure(f"exit status {process.returncode}, expected {status} (stderr {err!r})")
    if err != stderr:
        raise Failure(f"standard error {err!r}, expected {stderr!r}")
    if out:
        raise Failure(f"standard output {out!r}, expected nothing")


def still_running(process, what):
    time.sleep(0.3)
    if process.poll() is not None:
        raise Failure(f"kospel ended ({process.returncode}) {what}")


def send_close_request(display, window):
    """What a window manager's close button does: WM_DELETE_WINDOW."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 19)]

    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise Failure("cannot open the X display to close the window")
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = window
    event.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


def unused_display():
    number = 4000
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    return f":{number}"


# The tests. Each takes the context and raises Failure.

def test_window_shows_what_kospelpng_draws(ctx):
    for name, program in PICTURES.items():
        source = ctx.write(name, program)
        expected = ctx.expected_picture(source)
        process = ctx.start(source)
        window = ctx.window_of(process, name)
        _, text = ctx.tool("xdotool", "getwindowname", str(window))
        if text != name:
            raise Failure(f"window title {text!r}, expected {name!r}")
        ctx.wait_for_picture(window, expected, label=name)
        still_running(process, "without waiting for a key at the end")
        ctx.key("space")
        finish(process)


def test_wait_takes_a_key(ctx):
    before = ctx.expected_picture(ctx.write("before.kos", "FG 12 CIRCLE 100"))
    after = ctx.expected_picture(ctx.write("after.kos", "FG 12 CIRCLE 100 FG 10 CIRCLE 50"))
    source = ctx.write("wait.kos", "FG 12 CIRCLE 100 WAIT FG 10 CIRCLE 50")
    process = ctx.start(source)
    window = ctx.window_of(process, "wait.kos")
    ctx.wait_for_picture(window, before, label="wait-before")
    still_running(process, "instead of waiting at WAIT")
    ctx.key("x")
    ctx.wait_for_picture(window, after, label="wait-after")
    still_running(process, "instead of waiting at the end")
    ctx.key("Return")
    finish(process)


def test_keys_pressed_while_drawing_are_kept(ctx):
    # The first key ends the first WAIT; the next three come during the long
    # drawing and must be taken, in turn, by two WAITs and the final wait.
    source = ctx.write("queue.kos", "WAIT " + LONG_DRAWING + "WAIT WAIT")
    process = ctx.start(source)
    window = ctx.window_of(process, "queue.kos")
    ctx.wait_for_picture(window, ctx.expected_picture(ctx.write("blank.kos", "")), label="queue-blank")
    ctx.key("a", "b", "c", "d")
    finish(process, within=60)


def test_modifier_keys_are_no_key_presses(ctx):
    process = ctx.start(ctx.write("shift.kos", "FORWARD 10"))
    window = ctx.window_of(process, "shift.kos")
    ctx.wait_for_picture(window, ctx.expected_picture(ctx.write("shift.kos", "FORWARD 10")), label="shift")
    ctx.key("shift", "ctrl")
    still_running(process, "on a Shift or Ctrl alone")
    ctx.key("q")
    finish(process)


def test_no_display_must_have_a_vga(ctx):
    source = ctx.write("novga.kos", "FORWARD 10")
    for label, changes in [
        ("no DISPLAY", {"DISPLAY": None}),
        ("a DISPLAY with no server", {"DISPLAY": unused_display()}),
        ("SDL_VIDEODRIVER=offscreen", {"SDL_VIDEODRIVER": "offscreen"}),
        ("SDL_VIDEODRIVER=dummy", {"SDL_VIDEODRIVER": "dummy"}),
        ("SDL_VIDEODRIVER=evdev", {"SDL_VIDEODRIVER": "evdev"}),
    ]:
        process = ctx.start(source, **changes)
        try:
            finish(process, status=1, stderr=b"\nMust have a VGA", within=10)
        except Failure as failure:
            raise Failure(f"{label}: {failure}")


def test_error_closes_the_window_and_reports(ctx):
    source = ctx.write("error.kos", "FORWARD 100 WAIT NOSUCH")
    process = ctx.start(source)
    window = ctx.window_of(process, "error.kos")
    ctx.wait_for_picture(window, ctx.expected_picture(ctx.write("e.kos", "FORWARD 100")), label="error")
    ctx.key("space")
    finish(process, status=1, stderr=b"\nCommand 'NOSUCH' not found")


def test_closing_the_window_ends_with_zero(ctx):
    for label, program in [("at the final wait", "FORWARD 10"), ("while drawing", LONG_DRAWING)]:
        name = "close-" + label.replace(" ", "-") + ".kos"
        process = ctx.start(ctx.write(name, program))
        window = ctx.window_of(process, name)
        still_running(process, "before the window was closed")
        send_close_request(ctx.xvfb.display, window)
        try:
            finish(process, within=3)
        except Failure as failure:
            raise Failure(f"{label}: {failure}")


def test_signals_end_with_zero(ctx):
    for label, sig, program in [
        ("SIGTERM at the final wait", signal.SIGTERM, "FORWARD 10"),
        ("SIGTERM at WAIT", signal.SIGTERM, "WAIT"),
        ("SIGINT while drawing", signal.SIGINT, LONG_DRAWING),
        ("SIGTERM while drawing", signal.SIGTERM, LONG_DRAWING),
    ]:
        name = "signal.kos"
        process = ctx.start(ctx.write(name, program))
        ctx.window_of(process, name)
        still_running(process, "before the signal")
        process.send_signal(sig)
        try:
            finish(process, within=3)
        except Failure as failure:
            raise Failure(f"{label}: {failure}")


def test_resized_window_keeps_the_aspect(ctx):
    source = ctx.write("resize.kos", PICTURES["shapes.kos"])
    small = ctx.expected_picture(source)
    process = ctx.start(source)
    window = ctx.window_of(process, "resize.kos")
    ctx.wait_for_picture(window, small, label="resize-start")
    # Into the corner, so that the largest size still fits on the screen.
    ctx.tool("xdotool", "windowmove", str(window), "0", "0")

    # Wider: black bars left and right of the unscaled screen.
    bar = b"\0\0\0" * 320
    wide = b"".join(bar + small[y * WINDOW_W * 3 : (y + 1) * WINDOW_W * 3] + bar for y in range(WINDOW_H))
    ctx.tool("xdotool", "windowsize", str(window), "1280", "480")
    ctx.wait_for_picture(window, wide, size=(1280, 480), label="resize-wide")

    # Twice the size: every pixel becomes a square of four.
    rows = []
    for y in range(WINDOW_H):
        row = b"".join(small[i : i + 3] * 2 for i in range(y * WINDOW_W * 3, (y + 1) * WINDOW_W * 3, 3))
        rows.append(row + row)
    ctx.tool("xdotool", "windowsize", str(window), "1280", "960")
    ctx.wait_for_picture(window, b"".join(rows), size=(1280, 960), label="resize-double")
    ctx.key("space")
    finish(process)


TESTS = [
    test_window_shows_what_kospelpng_draws,
    test_wait_takes_a_key,
    test_keys_pressed_while_drawing_are_kept,
    test_modifier_keys_are_no_key_presses,
    test_no_display_must_have_a_vga,
    test_error_closes_the_window_and_reports,
    test_closing_the_window_ends_with_zero,
    test_signals_end_with_zero,
    test_resized_window_keeps_the_aspect,
]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True, help="folder holding kospel and kospelpng")
    parser.add_argument("--keep", help="folder for the pictures of failed tests (default: a new one)")
    parser.add_argument("tests", nargs="*", help="names of tests to run (default: all)")
    options = parser.parse_args()
    bin_dir = os.path.abspath(options.bin_dir)

    missing = [tool for tool in ("Xvfb", "xdotool", "import") if shutil.which(tool) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not found")
        return 77
    for program in ("kospel", "kospelpng"):
        if not os.access(os.path.join(bin_dir, program), os.X_OK):
            print(f"no {program} in {bin_dir}")
            return 1

    chosen = [t for t in TESTS if not options.tests or t.__name__ in options.tests]
    keep = options.keep or tempfile.mkdtemp(prefix="kospel-window-failures-")
    xvfb = start_xvfb()
    passed = failed = 0
    try:
        with tempfile.TemporaryDirectory(prefix="kospel-window-") as work:
            ctx = Context(bin_dir, xvfb, work, keep)
            for test in chosen:
                started = time.monotonic()
                try:
                    test(ctx)
                    passed += 1
                    print(f"PASS {test.__name__} ({time.monotonic() - started:.1f} s)")
                except Exception as failure:  # an unexpected error fails the test too
                    failed += 1
                    detail = str(failure) if isinstance(failure, Failure) else traceback.format_exc()
                    print(f"FAIL {test.__name__}: {detail}")
                finally:
                    ctx.end_processes()
                sys.stdout.flush()
    finally:
        xvfb.stop()
    if not failed and not options.keep:
        shutil.rmtree(keep, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
