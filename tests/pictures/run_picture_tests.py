#!/usr/bin/env python3
"""Tests of kospelsvg and kospelgif against kospelpng, whose picture is the
reference: the SVG rasterized by rsvg-convert at 640x480 must match it within
one pixel (every drawn pixel of either picture has a pixel of the same colour
at most 1 px away in the other), and the GIF's last frame must equal it
exactly. Also the frames a GIF is made of, and what happens when a run or a
write fails. Skipped (77) where rsvg-convert is missing.

    run_picture_tests.py --bin-dir BUILD_DIR
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "window"))
from picture_files import read_gif, read_rgba_png  # noqa: E402
from png_image import read_png  # noqa: E402


class Failure(Exception):
    pass


# Programs that reach every part of the two writers.
PROGRAMS = [
    ("lines across every edge",
     "PENUP GOTO -100 240 PENDN GOTO 740 250 PENUP GOTO 320 -50 PENDN GOTO 330 530 "
     "PENUP GOTO -50 -40 PENDN GOTO 700 520 PENUP GOTO 700 -30 PENDN GOTO -60 500 "
     "PENUP GOTO -20 3 PENDN GOTO 660 -4 PENUP GOTO 5 -10 PENDN GOTO -3 490 "
     "PENUP GOTO 0 0 PENDN GOTO 639 0 GOTO 639 479 GOTO 0 479 GOTO 0 0 "
     "PENUP GOTO -500 -500 PENDN GOTO -10 -600 PENUP GOTO 600 400 PENDN GOTO 32000 -32000 "
     "PENUP GOTO 100 100 PENDN GOTO 100 100"),
    ("joined moves in a few colours",
     "ASSIGN L 10 { L < 400 ? ASSIGN C L DIV C 50 ADD C 9 FG C FORWARD L TURN 89 ADD L 6 }"),
    ("every figure",
     "FG 14 CIRCLE 50 FG 12 ELLIPSE 80 30 FG 10 ELLIPSE 5 100 FG 11 CIRCLE 1 CIRCLE 2 "
     "FG 13 ELLIPSE 0 20 ELLIPSE 20 0 ELLIPSE 0 0 FG 9 CIRCLE 400 ELLIPSE 700 100 "
     "PENUP GOTO 20 30 FG 15 CIRCLE 60 GOTO 630 470 ELLIPSE 40 90 GOTO 900 900 CIRCLE 100 "
     "GOTO -5 240 ELLIPSE 3 3 GOTO 320 -100 CIRCLE 101 GOTO 100 200 ELLIPSE 0 300 ELLIPSE 400 0 "
     "FG 14 ARC 0 90"),
    ("arcs in every quadrant and across them",
     "FG 14 ARC 100 90 TURN 90 FG 12 ARC 110 90 TURN 90 FG 10 ARC 120 90 TURN 90 FG 11 ARC 130 90 "
     "POINT 45 FG 13 ARC 150 90 POINT 300 FG 9 ARC 170 150 FG 15 ARC 190 -60 ARC 60 300 ARC 30 359 "
     "ARC -80 120 POINT 10 ARC 200 1 ARC 210 180 PENUP GOTO 600 100 FG 2 ARC 90 270 "
     "PENUP GOTO 320 240 FG 7 ARC 3 200 ARC 1 90"),
    ("BG before drawing", "BG 4 FG 14 CIRCLE 50 FORWARD 100"),
    ("BG after drawing", "FG 14 CIRCLE 50 FORWARD 100 BG 2"),
    ("colour 0 drawn, then BG changed",
     "FG 15 PENUP GOTO 100 100 PENDN GOTO 500 100 GOTO 500 400 GOTO 100 400 GOTO 100 100 "
     "FG 0 PENUP GOTO 50 250 PENDN GOTO 590 250 CIRCLE 100 FG 12 FORWARD 40 BG 6 FG 0 ARC 120 200 BG 13"),
    ("CLS mid-program",
     "FG 12 CIRCLE 100 FORWARD 80 BG 3 CLS FG 10 TURN 45 FORWARD 50 ELLIPSE 30 60 CLS FG 14 FORWARD 30"),
    # Where the screen's outline goes on along an edge beyond the point where
    # the curve itself leaves the screen, the picture goes on as far.
    ("thin figures cut at the edges",
     "FG 14 PENUP GOTO 630 -10 ELLIPSE 17 359 FG 12 GOTO 7 322 ELLIPSE 8 500 FG 10 GOTO 393 472 ELLIPSE 359 8"),
    ("more thin figures cut at the edges",
     "FG 14 PENUP GOTO 628 340 ELLIPSE 12 500 FG 12 GOTO 312 477 ELLIPSE 40 3 FG 11 GOTO 200 -5 ELLIPSE 150 9"),
    ("arcs ending at an edge, a circle round t = 0",
     "FG 11 PENUP GOTO 612 60 POINT 66 ARC 30 51 FG 13 GOTO 4 240 ARC 5 300 FG 10 GOTO 60 59 CIRCLE 60 "
     "FG 12 GOTO 320 479 CIRCLE 1 FG 9 GOTO 163 -1 CIRCLE 1"),
]


def run(bin_dir, program, args, folder):
    return subprocess.run([os.path.join(bin_dir, program)] + args, cwd=folder, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=120)


def expect(done, status, stderr=b""):
    if done.returncode != status or done.stderr != stderr or done.stdout:
        raise Failure(f"status {done.returncode}, stderr {done.stderr!r}, stdout {done.stdout!r}; "
                      f"expected status {status}, stderr {stderr!r}")


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def reference(bin_dir, folder, source):
    """kospelpng's picture of the source as RGB bytes, and its background."""
    expect(run(bin_dir, "kospelpng", [source, "reference.png"], folder), 0)
    image = read_png(os.path.join(folder, "reference.png"))
    return image.rgb(), bytes(image.palette[0])


def misses(a, b, background):
    """The drawn pixels of a (not of the background colour) with no pixel of
    the same colour within 1 px in b, and how many drawn pixels a has."""
    width, height = 640, 480
    missing, drawn = [], 0
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 3
            colour = a[i : i + 3]
            if colour == background:
                continue
            drawn += 1
            if b[i : i + 3] == colour:
                continue
            if not any(b[((y + dy) * width + x + dx) * 3 : ((y + dy) * width + x + dx) * 3 + 3] == colour
                       for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                       if 0 <= x + dx < width and 0 <= y + dy < height):
                missing.append((x, y))
    return missing, drawn


def rasterize(folder, svg):
    out = os.path.join(folder, "rasterized.png")
    subprocess.run(["rsvg-convert", "-w", "640", "-h", "480", "-f", "png", "-o", out, svg], check=True,
                   timeout=60)
    width, height, rgb = read_rgba_png(out)
    if (width, height) != (640, 480):
        raise Failure(f"rasterized at {width}x{height}")
    return rgb


def test_svg_matches_png_within_a_pixel(bin_dir, folder):
    report = []
    for name, program in PROGRAMS:
        source = write(folder, "p.kos", program)
        png, background = reference(bin_dir, folder, source)
        expect(run(bin_dir, "kospelsvg", [source, "p.svg"], folder), 0)
        svg = rasterize(folder, os.path.join(folder, "p.svg"))
        lost, drawn = misses(png, svg, background)
        extra, drawn_svg = misses(svg, png, background)
        if lost or extra:
            raise Failure(f"{name}: {len(lost)} of kospelpng's {drawn} drawn pixels have no match in the SVG "
                          f"(first {lost[:4]}), {len(extra)} of the SVG's {drawn_svg} none in kospelpng's "
                          f"(first {extra[:4]})")
        same = sum(1 for i in range(0, len(png), 3) if png[i : i + 3] == svg[i : i + 3])
        report.append(f"{name}: {drawn} drawn, {307200 - same} pixels differ, all within 1 px")
    print("  " + "\n  ".join(report))


# Where a line runs along an earlier one of another colour, less than a
# pixel beside it, the two pictures may hide different pixels of the earlier
# line: a stroke one pixel wide covers up to 1.41 pixels across the row or
# column of a diagonal line, where the screen's lines cover one. These
# programs are measured: most of their pixels must still match within 1 px.
OVERLAPPING = [
    ("a star of 60 lines in 6 colours",
     "ASSIGN I 0 { I < 60 ? ASSIGN C I DIV C 10 ADD C 9 FG C FORWARD 150 TURN 151 ADD I 1 }"),
] + [(f"examples/{name}", open(os.path.join(os.path.dirname(os.path.dirname(HERE)), "examples", name)).read())
     for name in ["spiral.kos", "squares.kos", "colours.kos", "flower.kos"]]


def test_svg_close_where_colours_overlap(bin_dir, folder):
    report = []
    for name, program in OVERLAPPING:
        source = write(folder, "p.kos", program)
        png, background = reference(bin_dir, folder, source)
        expect(run(bin_dir, "kospelsvg", [source, "p.svg"], folder), 0)
        svg = rasterize(folder, os.path.join(folder, "p.svg"))
        lost, drawn = misses(png, svg, background)
        extra, drawn_svg = misses(svg, png, background)
        share = 1 - (len(lost) + len(extra)) / max(drawn + drawn_svg, 1)
        report.append(f"{name}: {len(lost)} of {drawn} and {len(extra)} of {drawn_svg} drawn pixels "
                      f"unmatched within 1 px, {share:.2%} matched")
        if share < 0.98:
            raise Failure(report[-1])
    print("  " + "\n  ".join(report))


def test_svg_form(bin_dir, folder):
    # Four joined moves are one path; a colour change or a figure starts
    # another; colour 0 is one style, given the last background.
    source = write(folder, "p.kos", "FORWARD 50 TURN 90 FORWARD 50 TURN 90 FORWARD 50 TURN 90 FORWARD 50 "
                                    "FG 0 FORWARD 20 FG 12 CIRCLE 30 FORWARD 10 BG 4")
    expect(run(bin_dir, "kospelsvg", [source, "p.svg"], folder), 0)
    text = open(os.path.join(folder, "p.svg")).read()
    for needed in ['viewBox="0 0 640 480"', 'width="640"', 'height="480"', 'shape-rendering="crispEdges"',
                   'stroke-width="1"', ".c0{stroke:#aa0000}", ".bg{fill:#aa0000}"]:
        if needed not in text:
            raise Failure(f"no {needed} in the SVG")
    elements = re.findall(r'<(path|ellipse) class="c(\d+)"', text)
    if elements != [("path", "15"), ("path", "0"), ("ellipse", "12"), ("path", "12")]:
        raise Failure(f"elements {elements}")
    first_path = re.search(r'<path class="c15" d="([^"]*)"', text).group(1)
    if first_path.count("M") != 1:
        raise Failure(f"the joined moves are not one subpath: {first_path}")

    # A path takes a thousand lines, so that browsers draw it quickly.
    write(folder, "p.kos", "ASSIGN I 0 { I < 2500 ? FORWARD 100 TURN 179 ADD I 1 }")
    expect(run(bin_dir, "kospelsvg", [source, "p.svg"], folder), 0)
    paths = re.findall(r'<path class="c15" d="([^"]*)"', open(os.path.join(folder, "p.svg")).read())
    if [len(d.split()) // 2 - 1 for d in paths] != [1000, 1000, 500]:
        raise Failure(f"paths of {[len(d.split()) // 2 - 1 for d in paths]} lines")

    # CLS drops what came before it from the file too.
    write(folder, "p.kos", "FG 12 CIRCLE 100 FORWARD 80 CLS FG 10 FORWARD 50")
    expect(run(bin_dir, "kospelsvg", [source, "p.svg"], folder), 0)
    text = open(os.path.join(folder, "p.svg")).read()
    if re.findall(r'<(path|ellipse) class="c(\d+)"', text) != [("path", "10")] or not text.endswith("</svg>\n"):
        raise Failure(f"after CLS: {text[-300:]!r}")


def test_svg_for_people_who_edit_or_cut_it(bin_dir, folder):
    # The picture is well-formed XML titled with the program's file name,
    # whatever that holds.
    import xml.etree.ElementTree as ElementTree
    svg_ns = "{http://www.w3.org/2000/svg}"
    program = ("FORWARD 50 FG 0 FORWARD 20 TURN 90 FORWARD 20 FG 12 CIRCLE 30 FORWARD 10 FG 0 CIRCLE 10 "
               "ARC 40 90 FG 15 FORWARD 5 FG 0 FORWARD 5")
    for name, title in [("p.kos", "p.kos"), ("a&b<c>.kos", "a&b<c>.kos"),
                        (b"bad\x01\xff\xc3\xa9\xef\xbf\xbe\xed\xa0\x80.kos", "bad\ufffd\ufffd\u00e9\ufffd\ufffd\ufffd\ufffd.kos")]:
        path = os.path.join(os.fsencode(folder), name if isinstance(name, bytes) else name.encode())
        with open(path, "wb") as f:
            f.write(program.encode())
        done = subprocess.run([os.path.join(bin_dir, "kospelsvg").encode(), path, b"p.svg"], cwd=folder,
                              capture_output=True, timeout=60)
        expect(done, 0)
        try:
            root = ElementTree.parse(os.path.join(folder, "p.svg")).getroot()
        except ElementTree.ParseError as error:
            raise Failure(f"the SVG of {name!r} is not well formed: {error}")
        if root[0].tag != svg_ns + "title" or root[0].text != title:
            raise Failure(f"the SVG of {name!r} is titled {root[0].text!r}, expected {title!r}")
        os.remove(path)

    # What is drawn in colour 0 erases: it stands in groups of its own, in
    # its place among the rest, and nothing else does.
    drawing = root.find(svg_ns + "g")
    order = []
    for child in drawing:
        if child.tag == svg_ns + "g":
            if child.get("class") != "erase" or not len(child) or any(e.get("class") != "c0" for e in child):
                raise Failure(f"a group {child.attrib} holding {[e.attrib for e in child]}")
            order += ["erase " + e.tag[len(svg_ns):] for e in child]
        elif child.get("class") == "c0":
            raise Failure(f"{child.attrib} in colour 0 outside an erasing group")
        else:
            order.append(child.get("class") + " " + child.tag[len(svg_ns):])
    if order != ["c15 path", "erase path", "c12 ellipse", "c12 path", "erase ellipse", "erase path", "c15 path",
                 "erase path"]:
        raise Failure(f"elements {order}")

    # A figure cut at an edge has no leftovers: a circle through the point
    # where its curve starts again is one stretch, and no stretch is a dot.
    for program, stretches in [("PENUP GOTO 60 59 CIRCLE 60", 1), ("PENUP GOTO 612 60 POINT 66 ARC 30 51", 1),
                               ("PENUP GOTO 320 479 CIRCLE 1", 1), ("PENUP GOTO 60 60 CIRCLE 61", 2)]:
        source = write(folder, "p.kos", program)
        expect(run(bin_dir, "kospelsvg", [source, "p.svg"], folder), 0)
        text = open(os.path.join(folder, "p.svg")).read()
        paths = re.findall(r' d="([^"]*)"', text[text.index("<g "):])
        subpaths = [part for d in paths for part in re.split(r"(?=M)", d) if part.strip()]
        short = [part for part in subpaths if max(abs(p - q) for (p, _), (q, _) in zip(path_points(part),
                                                                                    path_points(part)[1:])) < 0.5
                 and max(abs(p - q) for (_, p), (_, q) in zip(path_points(part), path_points(part)[1:])) < 0.5]
        if len(subpaths) != stretches or short:
            raise Failure(f"{program}: {len(subpaths)} stretches, expected {stretches}; dots {short}")


def path_points(d):
    """The end points of a path's moves, lines and arcs."""
    tokens = re.findall(r"[MA]|-?[0-9.]+", d)
    points, i, command = [], 0, "M"
    while i < len(tokens):
        if tokens[i] in ("M", "A"):
            command = tokens[i]
            i += 1
            continue
        if command == "A":
            points.append((float(tokens[i + 5]), float(tokens[i + 6])))
            i += 7
        else:
            points.append((float(tokens[i]), float(tokens[i + 1])))
            i += 2
    return points


def test_svg_holds_nothing_beyond_the_screen(bin_dir, folder):
    # Cut by computation, not only by the clip, for a plotter or a cutter
    # that ignores clips: every point lies on the screen.
    for name, program in PROGRAMS:
        source = write(folder, "p.kos", program)
        expect(run(bin_dir, "kospelsvg", [source, "p.svg"], folder), 0)
        text = open(os.path.join(folder, "p.svg")).read()
        drawing = text[text.index("<g "):]
        for d in re.findall(r' d="([^"]*)"', drawing):
            for x, y in path_points(d):
                if not (0 <= x <= 640 and 0 <= y <= 480):
                    raise Failure(f"{name}: point ({x}, {y}) beyond the screen in {d[:80]}")
        for cx, cy, rx, ry in re.findall(r'<ellipse class="c\d+" cx="([^"]*)" cy="([^"]*)" rx="([^"]*)" '
                                         r'ry="([^"]*)"', drawing):
            cx, cy, rx, ry = float(cx), float(cy), float(rx), float(ry)
            if cx - rx < 0 or cx + rx > 640 or cy - ry < 0 or cy + ry > 480:
                raise Failure(f"{name}: an ellipse at ({cx}, {cy}) of {rx} by {ry} beyond the screen")


def test_gif_last_frame_is_the_png(bin_dir, folder):
    for name, program in PROGRAMS + [("a long walk", "ASSIGN I 0 { I < 3000 ? FG I FORWARD 37 TURN 97 "
                                                     "ADD I 1 }")]:
        source = write(folder, "p.kos", program)
        png, _ = reference(bin_dir, folder, source)
        expect(run(bin_dir, "kospelgif", [source, "p.gif"], folder), 0)
        gif = read_gif(os.path.join(folder, "p.gif"), every_canvas=False)
        if (gif.width, gif.height) != (640, 480) or not gif.frames:
            raise Failure(f"{name}: {gif.width}x{gif.height}, {len(gif.frames)} frames")
        first = gif.frames[0]
        if (first.left, first.top, first.width, first.height) != (0, 0, 640, 480):
            raise Failure(f"{name}: the first frame does not cover the screen")
        if gif.frames[-1].canvas != png:
            raise Failure(f"{name}: the last frame differs from kospelpng's picture")
        if gif.loops is not None:
            raise Failure(f"{name}: loops without --loop")


def event_patterns(tables):
    """Each kind's trace line as a pattern: its numbers and its name caught."""
    patterns = []
    for event in tables["events"]:
        pattern = re.escape(event["format"]).replace("%d", r"(-?\d+)").replace("%s", "(.*?)")
        patterns.append((event, re.compile(pattern)))
    return patterns


def traced_events(trace, patterns):
    """The trace read back as (kind, {field: number}) by the kinds' formats,
    each line taken by the kind whose format matches most of it."""
    events, at = [], 0
    while at < len(trace):
        best = None
        for event, pattern in patterns:
            match = pattern.match(trace, at)
            if match and (best is None or match.end() > best[1].end()):
                best = (event, match)
        if best is None:
            raise Failure(f"no kind's line at {trace[at:at + 40]!r}")
        event, match = best
        numbers = [f["name"] for f in event["fields"] if f["type"] == "number"]
        named = [f["name"] for f in event["fields"] if f["type"] == "name"]
        order = [m for m in re.findall(r"%[ds]", event["format"])]
        values, n = {}, 0
        for group, kind in zip(match.groups(), order):
            if kind == "%d":
                values[numbers[n]] = int(group)
                n += 1
            else:
                values[named[0]] = group
        events.append((event, values))
        at = match.end()
    return events


# Where the turtle stands and what colour it draws in before the command:
# away from the centre, so that a move to the centre draws too.
DRAWING_START = (250, 200)
PEN_COLOUR = 14
OPERAND_TEXT = {"n": ["120", "70"], "v": ["V"]}


def test_every_drawing_command_draws_where_its_trace_says(bin_dir, folder):
    # Every command of the tables, alone after the same start: each kind of
    # event it makes that puts pixels in the pen's colour (by the tables'
    # columns) must show in kospelpng's picture where the trace says it is,
    # in the SVG within a pixel of there, and in the GIF's last frame as in
    # the PNG. A kind that moves the turtle from one place to another is
    # drawn from the start to where GETX and GETY find the turtle after it;
    # a kind with a box (left, top, right, bottom) is drawn inside it. And
    # every kind the tables say draws in the pen's colour is made by some
    # command: a new drawing kind is covered without a word here.
    tables = json.loads(subprocess.run([os.path.join(bin_dir, "kospel_tables")], check=True,
                                       capture_output=True, timeout=60).stdout)
    patterns = event_patterns(tables)
    palette = tables["screen"]["palette"]
    pen_rgb = bytes.fromhex(palette[PEN_COLOUR][1:])
    width, height = tables["screen"]["width"], tables["screen"]["height"]
    prefix = f"ASSIGN V 7 ASSIGN X 0 ASSIGN Y 0 PENUP GOTO {DRAWING_START[0]} {DRAWING_START[1]} PENDN FG {PEN_COLOUR} "
    prefix_events = len(traced_events(run(bin_dir, "kospeltr", [write(folder, "p.kos", prefix)],
                                          folder).stdout.decode(), patterns))
    pen_kinds = {e["kind"] for e in tables["events"] if e["ink"] == "pen"}
    drawn_kinds = set()
    checked = 0
    for command in tables["commands"]:
        operands, used = [], {"n": 0, "v": 0}
        for letter in command["operands"]:
            operands.append(OPERAND_TEXT[letter][used[letter]])
            used[letter] += 1
        program = prefix + " ".join([command["name"]] + operands) + " GETX X GETY Y"
        source = write(folder, "p.kos", program)
        traced = run(bin_dir, "kospeltr", [source], folder)
        events = traced_events(traced.stdout.decode(), patterns)[prefix_events:]
        made = [(event, values) for event, values in events if event["kind"] in pen_kinds]
        if not made:
            continue
        if traced.returncode != 0:
            raise Failure(f"{program}: status {traced.returncode}, {traced.stderr!r}")
        drawn_kinds.update(event["kind"] for event, _ in made)
        got = {values["variable"]: values["value"] for event, values in events
               if event["kind"] in ("GotX", "GotY")}
        end = (got["X"], got["Y"])
        expect(run(bin_dir, "kospelpng", [source, "p.png"], folder), 0)
        png = read_png(os.path.join(folder, "p.png"))
        pen = {(i % width, i // width) for i, index in enumerate(png.indices) if index == PEN_COLOUR}
        expect(run(bin_dir, "kospelsvg", [source, "p.svg"], folder), 0)
        raster = rasterize(folder, os.path.join(folder, "p.svg"))
        expect(run(bin_dir, "kospelgif", [source, "p.gif"], folder), 0)
        gif = read_gif(os.path.join(folder, "p.gif"), every_canvas=False)
        if gif.frames[-1].canvas != png.rgb():
            raise Failure(f"{program}: the GIF's last frame is not kospelpng's picture")

        def svg_near(x, y):
            return any(raster[((y + dy) * width + x + dx) * 3:((y + dy) * width + x + dx) * 3 + 3] == pen_rgb
                       for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                       if 0 <= x + dx < width and 0 <= y + dy < height)

        for event, values in made:
            fields = {f["name"] for f in event["fields"]}
            what = f"{program}: {event['kind']}"
            if {"from_x", "from_y", "to_x", "to_y"} <= fields:
                for point in (DRAWING_START, end):
                    if point not in pen:
                        raise Failure(f"{what} from {DRAWING_START} to {end}: nothing drawn at {point}")
                    if not svg_near(*point):
                        raise Failure(f"{what}: the SVG draws nothing within a pixel of {point}")
            elif {"left", "top", "right", "bottom"} <= set(values):
                box = (values["left"], values["top"], values["right"], values["bottom"])
                if not pen:
                    raise Failure(f"{what} in the box {box}: nothing drawn")
                outside = [p for p in pen if not (box[0] <= p[0] <= box[2] and box[1] <= p[1] <= box[3])]
                if outside:
                    raise Failure(f"{what}: drawn at {outside[0]}, outside the box {box} of the trace")
                if not any(svg_near(x, y) for x, y in pen):
                    raise Failure(f"{what}: the SVG draws nothing within a pixel of kospelpng's figure")
            else:
                raise Failure(f"{what} draws in the pen's colour but has neither a move nor a box to check")
            checked += 1
    missing = pen_kinds - drawn_kinds
    if missing:
        raise Failure(f"no command alone makes the drawing kinds {sorted(missing)}")
    print(f"     {checked} drawing events of {len(drawn_kinds)} kinds checked")


def test_gif_frames_and_delays(bin_dir, folder):
    # Three lines a frame; WAIT ends a frame and holds it a second, even with
    # nothing new; the last frame holds the rest.
    program = ("FORWARD 10 FORWARD 10 FORWARD 10 FORWARD 10 WAIT WAIT TURN 90 PENUP FORWARD 50 PENDN "
               "FORWARD 10 FORWARD 10 FORWARD 10 FORWARD 10 BG 2 FORWARD 10 FORWARD 10")
    source = write(folder, "w.kos", program)
    expect(run(bin_dir, "kospelgif", ["--step", "3", "--delay", "70", source, "w.gif"], folder), 0)
    gif = read_gif(os.path.join(folder, "w.gif"))
    got = [(f.delay, f.width, f.height) for f in gif.frames]
    # The run's own CLS and 2 lines; 2 more and the WAIT; the empty WAIT;
    # 3 lines (pen-up moves do not draw); a line, BG and a line, the whole
    # screen in the new colours; the last line, held two seconds at the end.
    want = [(7, 640, 480), (100, 1, 20), (100, 1, 1), (7, 31, 1), (7, 640, 480), (200, 10, 1)]
    if got != want:
        raise Failure(f"frames {got}, expected {want}")
    png, _ = reference(bin_dir, folder, source)
    if gif.frames[-1].canvas != png:
        raise Failure("the last frame differs from kospelpng's picture")
    # The held frame shows the screen as it was at the WAIT.
    if gif.frames[1].canvas != gif.frames[2].canvas:
        raise Failure("the empty WAIT changed the picture")
    if not all(f.local_colours for f in gif.frames):
        raise Failure("a frame without the palette it is shown in")

    # BG and back: the frames after each show the screen in its colours then.
    source = write(folder, "bg.kos", "FORWARD 10 BG 2 FORWARD 10 BG 1 FORWARD 10 FORWARD 10")
    expect(run(bin_dir, "kospelgif", ["--step", "1", source, "bg.gif"], folder), 0)
    gif = read_gif(os.path.join(folder, "bg.gif"))
    sizes = [(f.width, f.height) for f in gif.frames]
    # The last line ends a frame, so the finished picture's hold is a frame
    # of its own, one pixel sent again.
    if sizes != [(640, 480), (1, 11), (640, 480), (1, 10), (640, 480), (1, 10), (1, 10), (1, 1)]:
        raise Failure(f"frames {sizes} after BG and back")
    for frame, colour in [(1, (0, 0, 170)), (2, (0, 170, 0)), (3, (0, 170, 0)), (4, (0, 0, 170))]:
        if gif.frames[frame].canvas[:3] != bytes(colour):
            raise Failure(f"frame {frame} shows the background as {tuple(gif.frames[frame].canvas[:3])}")

    expect(run(bin_dir, "kospelgif", ["--loop", source, "l.gif"], folder), 0)
    if read_gif(os.path.join(folder, "l.gif"), decode=False).loops != 0:
        raise Failure("--loop does not repeat for ever")
    for program in ["kospelgif", "kospelsvg"]:
        for option, start in [("--help", f"Usage: {program} "), ("--version", f"{program} 1.")]:
            done = run(bin_dir, program, [option, source], folder)
            if done.returncode != 0 or not done.stdout.startswith(start.encode()) or done.stderr:
                raise Failure(f"{program} {option}: status {done.returncode}, {done.stdout[:80]!r} {done.stderr!r}")
    for args, message in [(["--step", "0", source], b"--step needs"), (["--delay", "x", source], b"--delay needs"),
                          (["--fast", source], b"unknown option")]:
        done = run(bin_dir, "kospelgif", args, folder)
        if done.returncode != 2 or message not in done.stderr:
            raise Failure(f"{args}: status {done.returncode}, {done.stderr!r}")


def test_gif_frames_stay_bounded(bin_dir, folder):
    # 400,000 lines one frame each at first: the step doubles every 150
    # frames, so the count grows with the logarithm of the run's length.
    source = write(folder, "long.kos", "ASSIGN I 0 { I < 20000 ? ASSIGN J 0 { J < 20 ? FG J FORWARD 200 "
                                       "TURN 161 ADD J 1 } ADD I 1 }")
    expect(run(bin_dir, "kospelgif", ["--step", "1", source, "long.gif"], folder), 0)
    frames = len(read_gif(os.path.join(folder, "long.gif"), decode=False).frames)
    # 150 * log2(400000 / 150 + 1) is about 1,710; frames that change nothing
    # are left out, so there may be fewer.
    if not 150 <= frames <= 1720:
        raise Failure(f"{frames} frames for 400,000 lines")
    # Endless WAITs stop adding frames at 4000; the last one, which holds
    # the finished picture, comes after them.
    source = write(folder, "waits.kos", "ASSIGN I 0 { I < 6000 ? WAIT ADD I 1 }")
    expect(run(bin_dir, "kospelgif", [source, "waits.gif"], folder), 0)
    frames = read_gif(os.path.join(folder, "waits.gif"), decode=False).frames
    if len(frames) != 4001 or frames[-1].delay != 200:
        raise Failure(f"{len(frames)} frames for 6000 WAITs, the last held {frames[-1].delay}")


def paced(events):
    """The step and delay (in hundredths) the manual's rule gives a drawing
    of so many events, when neither is given."""
    step = -(-events // 300)
    frames = -(-events // step)
    total = min(events * 10, 600)
    return step, min(max((total + frames // 2) // frames, 2), 10)


def test_gif_pace_follows_the_drawing(bin_dir, folder):
    # Without --step and --delay the drawing's length sets the pace: a short
    # one a frame an event at a tenth of a second, a long one about six
    # seconds in at most 300 frames; the finished picture always holds two
    # seconds, also when the last event ends a frame and with --loop.
    house = ("FORWARD 100 TURN 90 FORWARD 100 TURN 90 FORWARD 100 TURN 90 FORWARD 100 TURN 30 "
             "FORWARD 100 TURN 120 FORWARD 100")
    examples = os.path.join(os.path.dirname(os.path.dirname(HERE)), "examples")
    cases = [("a house", house, 7, []), ("a house, looping", house, 7, ["--loop"]),
             ("the spiral", open(os.path.join(examples, "spiral.kos")).read(), None, []),
             ("20,000 lines", "ASSIGN I 0 { I < 20000 ? FG I FORWARD 97 TURN 97 ADD I 1 }", 20001, []),
             ("a line, a WAIT, a line", "FORWARD 10 WAIT FORWARD 10", 3, [])]
    for name, program, events, options in cases:
        source = write(folder, "p.kos", program)
        expect(run(bin_dir, "kospelgif", options + [source, "p.gif"], folder), 0)
        gif = read_gif(os.path.join(folder, "p.gif"))
        png, _ = reference(bin_dir, folder, source)
        if gif.frames[-1].canvas != png or gif.frames[-1].delay != 200:
            raise Failure(f"{name}: the last frame {'shows' if gif.frames[-1].canvas == png else 'is not'} the "
                          f"picture, held {gif.frames[-1].delay}")
        if (gif.loops == 0) != (options == ["--loop"]):
            raise Failure(f"{name}: loops {gif.loops}")
        # A frame every step events; what is left after the last of them
        # comes with the final hold.
        steps = [f.delay for f in gif.frames[:-1] if f.delay not in (100, 200)]
        if events is None:
            events = len(steps)  # the spiral: an event a frame, as checked below
        step, delay = paced(events)
        if set(steps) != {delay} or len(steps) != events // step:
            raise Failure(f"{name}: {len(steps)} frames of {sorted(set(steps))}, expected "
                          f"{events // step} of {delay} for {events} events")
    # The spiral is long enough to be shared out, short enough for a frame
    # a line: 273 events (the CLS, the lines) in about five and a half seconds.
    source = write(folder, "p.kos", open(os.path.join(examples, "spiral.kos")).read())
    expect(run(bin_dir, "kospelgif", [source, "p.gif"], folder), 0)
    delays = [f.delay for f in read_gif(os.path.join(folder, "p.gif"), decode=False).frames]
    if not 400 <= sum(delays[:-1]) <= 600 or len(delays) < 200:
        raise Failure(f"the spiral in {len(delays)} frames, {sum(delays[:-1]) / 100} s before its hold")

    # Given one of the two, the rule chooses the other: 961 events (every
    # line new pixels), at 100 ms a frame every 17 events for six seconds;
    # a frame every 100 events shown for as long as six seconds allows, and
    # every 4 (then 8, once 150 frames are made) the same.
    source = write(folder, "p.kos", "ASSIGN Y 0 { Y < 480 ? PENUP GOTO 0 Y PENDN GOTO 300 Y GOTO 639 Y ADD Y 1 }")
    for options, frames_wanted, delay in [(["--delay", "100"], 961 // 17, 10), (["--step", "100"], 9, 10),
                                          (["--step", "4"], 150 + 361 // 8, 3)]:
        expect(run(bin_dir, "kospelgif", options + [source, "p.gif"], folder), 0)
        frames = read_gif(os.path.join(folder, "p.gif"), decode=False).frames
        if len(frames) != frames_wanted + 1 or {f.delay for f in frames[:-1]} != {delay}:
            raise Failure(f"{options}: {len(frames)} frames of {sorted({f.delay for f in frames})}")

    # RAND sets the length: the counting run has the seed of the drawing
    # one, so the pace fits the drawing made.
    source = write(folder, "r.kos", "ASSIGN N 0 RAND N 380 ADD N 100 ASSIGN I 0 { I < N ? PENUP GOTO 0 I PENDN GOTO 639 I "
                                    "ADD I 1 }")
    for _ in range(3):
        expect(run(bin_dir, "kospelgif", [source, "r.gif"], folder), 0)
        gif = read_gif(os.path.join(folder, "r.gif"), every_canvas=False)
        drawn = sum(1 for i in range(0, len(gif.frames[-1].canvas), 3) if gif.frames[-1].canvas[i:i + 3] == b"\xff" * 3)
        events = drawn // 640 + 1
        step, delay = paced(events)
        steps = [f.delay for f in gif.frames[:-1]]
        if set(steps) != {delay} or len(steps) != events // step:
            raise Failure(f"a drawing of {drawn} pixels in {len(steps)} frames of {sorted(set(steps))}")

    # The program is read once, so a pipe serves as well as a file.
    source = write(folder, "p.kos", house)
    with open(source, "rb") as program:
        done = subprocess.run([os.path.join(bin_dir, "kospelgif"), "/dev/stdin", "piped.gif"], cwd=folder,
                              stdin=program, capture_output=True, timeout=60)
    expect(done, 0)
    if read_gif(os.path.join(folder, "piped.gif"), every_canvas=False).frames[-1].canvas != png_of(bin_dir, folder,
                                                                                                   source):
        raise Failure("read from a pipe, the animation does not end on the picture")


def png_of(bin_dir, folder, source):
    return reference(bin_dir, folder, source)[0]


def test_svg_and_gif_are_bounded(bin_dir, folder):
    # An endless drawing stops at the documented bound with its message and
    # leaves no file; a drawing within it is written.
    source = write(folder, "endless.kos", "ASSIGN I 0 { 1 < 2 ? FORWARD 1 TURN 1 }")
    for program, options, message in [
            ("kospelsvg", [], b"\nToo much drawing for an SVG picture (more than 16 MB)"),
            ("kospelgif", [], b"\nToo much drawing for an animation (more than 10000000 drawing events)"),
            ("kospelgif", ["--step", "5", "--delay", "20"],
             b"\nToo much drawing for an animation (more than 10000000 drawing events)")]:
        try:
            done = subprocess.run([os.path.join(bin_dir, program)] + options + [source, "out.x"], cwd=folder,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure(f"{program} {options} did not stop an endless drawing")
        expect(done, 1, message)
        if os.listdir(folder) != ["endless.kos"]:
            raise Failure(f"{program} {options} left {os.listdir(folder)}")
    # The SVG's bound is on what stands in the file: a CLS starts again.
    source = write(folder, "cls.kos", "ASSIGN I 0 { I < 40 ? ASSIGN J 0 { J < 20000 ? FORWARD 9 TURN 91 "
                                      "ADD J 1 } CLS ADD I 1 } FORWARD 10")
    expect(run(bin_dir, "kospelsvg", [source, "cls.svg"], folder), 0)
    source = write(folder, "big.kos", "ASSIGN I 0 { I < 30 ? ASSIGN J 0 { J < 10000 ? FORWARD 9 TURN 91 ADD J 1 } "
                                      "ADD I 1 }")
    expect(run(bin_dir, "kospelsvg", [source, "big.svg"], folder), 0)
    if not 2e6 < os.path.getsize(os.path.join(folder, "big.svg")) <= 16e6:
        raise Failure(f"300,000 lines in {os.path.getsize(os.path.join(folder, 'big.svg'))} bytes")


def test_example_animations(bin_dir, folder):
    # Each animation in examples/ ends on its example's committed picture.
    examples = os.path.join(os.path.dirname(os.path.dirname(HERE)), "examples")
    animations = sorted(name for name in os.listdir(examples) if name.endswith(".gif"))
    if not animations:
        raise Failure("no animation in examples/")
    for name in animations:
        gif = read_gif(os.path.join(examples, name), every_canvas=False)
        picture = read_png(os.path.join(examples, name[:-4] + ".png"))
        if gif.frames[-1].canvas != picture.rgb():
            raise Failure(f"{name} does not end on {name[:-4]}.png")


def test_page_encoder_writes_the_same_gif(bin_dir, folder):
    # The playground makes its GIFs with its own encoder behind giflib's
    # calls; built natively, it must give kospelgif's bytes exactly.
    page = os.path.join(bin_dir, "kospelgif_page_encoder")
    if not os.path.exists(page):
        raise Failure("no kospelgif_page_encoder in the build")
    examples = os.path.join(os.path.dirname(os.path.dirname(HERE)), "examples")
    programs = [program for _, program in PROGRAMS] + [
        open(os.path.join(examples, name)).read() for name in ["spiral.kos", "colours.kos", "flower.kos"]] + [
        "ASSIGN I 0 { I < 2000 ? FG I CIRCLE I FORWARD 37 TURN 97 ADD I 1 }"]
    for program in programs:
        source = write(folder, "p.kos", program)
        for options in [[], ["--step", "1", "--loop"]]:
            expect(run(bin_dir, "kospelgif", options + [source, "giflib.gif"], folder), 0)
            expect(run(bin_dir, "kospelgif_page_encoder", options + [source, "page.gif"], folder), 0)
            if open(os.path.join(folder, "giflib.gif"), "rb").read() != open(os.path.join(folder, "page.gif"),
                                                                              "rb").read():
                raise Failure(f"the page's encoder differs on {program[:60]!r} {options}")


def test_names_errors_and_old_files(bin_dir, folder):
    for program, extension in [("kospelsvg", ".svg"), ("kospelgif", ".gif")]:
        write(folder, "prog.kos", "FORWARD 10")
        write(folder, "pic" + extension, "FORWARD 10")
        for args, image in [(["prog.kos"], "prog" + extension), (["pic" + extension], "pic" + extension * 2),
                            (["prog.kos", "chosen.x"], "chosen.x")]:
            expect(run(bin_dir, program, args, folder), 0)
            if not os.path.exists(os.path.join(folder, image)):
                raise Failure(f"{program} {' '.join(args)} wrote no {image}")
        write(folder, "kospel.dat", "CIRCLE 30")
        expect(run(bin_dir, program, [], folder), 0)
        if not os.path.exists(os.path.join(folder, "kospel" + extension)):
            raise Failure(f"{program} without a source wrote no kospel{extension}")

        # A run that ends in an error writes nothing and leaves an old file.
        bad = write(folder, "bad.kos", "FORWARD 10 WAIT NOSUCH")
        expect(run(bin_dir, program, [bad, "new" + extension], folder), 1, b"\nCommand 'NOSUCH' not found")
        old = write(folder, "old" + extension, "the old picture")
        expect(run(bin_dir, program, [bad, old], folder), 1, b"\nCommand 'NOSUCH' not found")
        if os.path.exists(os.path.join(folder, "new" + extension)) or open(old).read() != "the old picture":
            raise Failure(f"{program} wrote a picture after an error")

        # Write failures, with the old file untouched and no leftovers.
        os.makedirs(os.path.join(folder, "a.dir"), exist_ok=True)
        for image, reason in [("/dev/full", "No space left on device"),
                              ("no/such/folder/x" + extension, "No such file or directory"),
                              ("a.dir", "Is a directory")]:
            expect(run(bin_dir, program, ["prog.kos", image], folder), 1,
                   f"\nCannot write image '{image}': {reason}".encode())
        expect(run(bin_dir, program, ["prog.kos", old], folder), 0)
        if open(old, "rb").read() == b"the old picture":
            raise Failure(f"{program} did not replace the old file")
        # A pipe cannot be renamed over: the picture is made aside and copied
        # into it whole, the same bytes as a file gets.
        piped = run(bin_dir, program, ["prog.kos", "/dev/stdout"], folder)
        expect(run(bin_dir, program, ["prog.kos", "file" + extension], folder), 0)
        if piped.returncode != 0 or piped.stdout != open(os.path.join(folder, "file" + extension), "rb").read():
            raise Failure(f"{program} into a pipe: status {piped.returncode}, {len(piped.stdout)} bytes")
        # Through a link the file it names is replaced, and the link stays.
        os.symlink("target" + extension, os.path.join(folder, "link" + extension))
        expect(run(bin_dir, program, ["prog.kos", "link" + extension], folder), 0)
        if not os.path.islink(os.path.join(folder, "link" + extension)) or \
                os.path.getsize(os.path.join(folder, "target" + extension)) == 0:
            raise Failure(f"{program} did not write through the link")
        left = [name for name in os.listdir(folder) if name.startswith(".")]
        if left:
            raise Failure(f"{program} left {left}")
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if os.path.islink(path) or os.path.isfile(path):
                os.remove(path)


def hidden(folder):
    return [name for name in os.listdir(folder) if name.startswith(".")]


def test_temporary_files_never_stay(bin_dir, folder):
    # Ended by a signal while the picture is unfinished, a writer removes its
    # temporary file and ends with the signal's status.
    source = write(folder, "busy.kos", "ASSIGN I 0 FORWARD 10 { 1 < 2 ? ADD I 1 }")
    for program, options in [("kospelsvg", []), ("kospelgif", ["--step", "1", "--delay", "20"])]:
        for signal_number in [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]:
            running = subprocess.Popen([os.path.join(bin_dir, program)] + options + [source, "out.x"], cwd=folder,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            deadline = time.monotonic() + 10
            while not hidden(folder) and time.monotonic() < deadline:
                time.sleep(0.01)
            started = hidden(folder)
            running.send_signal(signal_number)
            _, errors = running.communicate(timeout=10)
            if not started or running.returncode != -signal_number or hidden(folder) or errors or \
                    os.path.exists(os.path.join(folder, "out.x")):
                raise Failure(f"{program} {signal_number.name}: temporary file {started}, status "
                              f"{running.returncode}, left {hidden(folder)}, {errors!r}")

    # Into a pipe closed early, nothing stays in the folder for temporary
    # files; a folder that cannot take the picture is the one named.
    temporary = os.path.join(folder, "tmp")
    os.mkdir(temporary)
    big = write(folder, "big.kos", "ASSIGN I 0 { I < 20000 ? FG I FORWARD 97 TURN 97 ADD I 1 }")
    environment = dict(os.environ, TMPDIR=temporary)
    for program in ["kospelsvg", "kospelgif"]:
        running = subprocess.Popen([os.path.join(bin_dir, program), big, "/dev/stdout"], cwd=folder,
                                   env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        start = running.stdout.read(10)
        running.stdout.close()
        running.wait(timeout=60)
        if len(start) != 10 or os.listdir(temporary):
            raise Failure(f"{program} into a closed pipe: {start!r}, left {os.listdir(temporary)}")
    missing = os.path.join(folder, "none")
    for program in ["kospelpng", "kospelsvg", "kospelgif"]:
        done = subprocess.run([os.path.join(bin_dir, program), big, "/dev/stdout"], cwd=folder,
                              env=dict(os.environ, TMPDIR=missing), capture_output=True, timeout=60)
        expect(done, 1, f"\nCannot write image '/dev/stdout': cannot make a temporary file in '{missing}' "
                        f"(TMPDIR): No such file or directory".encode())

    # Image names up to the system's limit of 255 bytes, though the
    # temporary name adds to them.
    for program, extension in [("kospelpng", ".png"), ("kospelsvg", ".svg"), ("kospelgif", ".gif")]:
        for length in [247, 248, 251, 255]:
            image = "i" * (length - len(extension)) + extension
            expect(run(bin_dir, program, [big, image], folder), 0)
            if not os.path.exists(os.path.join(folder, image)) or hidden(folder):
                raise Failure(f"{program} with an image name of {length} bytes: left {hidden(folder)}")
            os.remove(os.path.join(folder, image))
        image = "i" * 252 + ".gif" + extension
        expect(run(bin_dir, program, [big, image], folder), 1,
               f"\nCannot write image '{image}': File name too long".encode())


TESTS = [test_svg_matches_png_within_a_pixel, test_svg_close_where_colours_overlap, test_svg_form,
         test_svg_for_people_who_edit_or_cut_it,
         test_svg_holds_nothing_beyond_the_screen, test_gif_last_frame_is_the_png,
         test_gif_frames_and_delays, test_gif_frames_stay_bounded, test_gif_pace_follows_the_drawing,
         test_svg_and_gif_are_bounded, test_example_animations,
         test_page_encoder_writes_the_same_gif, test_names_errors_and_old_files, test_temporary_files_never_stay,
         test_every_drawing_command_draws_where_its_trace_says]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True, help="folder holding kospelpng, kospelsvg and kospelgif")
    parser.add_argument("tests", nargs="*", help="names of the tests to run (all by default)")
    options = parser.parse_args()
    bin_dir = os.path.abspath(options.bin_dir)
    if shutil.which("rsvg-convert") is None:
        print("SKIP: no rsvg-convert (Debian's librsvg2-bin)")
        return 77
    passed = failed = 0
    for test in TESTS:
        if options.tests and test.__name__ not in options.tests:
            continue
        with tempfile.TemporaryDirectory(prefix="kospel-pictures-") as folder:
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
