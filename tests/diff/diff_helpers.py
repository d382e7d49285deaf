"""What the tests of kospeldiff share: running it, reading its JSON lines
and checking their fields, and the fixtures' folder."""

import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "programs")
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "window"))
import png_image  # noqa: E402

# The JSON fields, in their documented order: the first ones as they always
# were, then those added later.
FIELDS = ["file", "result", "reason", "status", "message", "line", "column", "drawn", "unmatched",
          "unmatched_percent", "expected_drawn", "actual_drawn", "missing", "extra", "background_matches",
          "trace_line", "expected_line", "actual_line", "limit", "signal", "time", "steps",
          "learner", "score", "largest_group", "scenes", "expected_scenes", "scene", "trace_program_line",
          "trace_program_column", "items"]

# Seconds a kospeldiff run of the tests may take; endless programs are
# stopped after 1 s or sooner.
RUN_LIMIT = 20


class Failure(Exception):
    pass


def kospeldiff(bin_dir, args, cwd=PROGRAMS, **options):
    start = time.monotonic()
    done = subprocess.run([os.path.join(bin_dir, "kospeldiff")] + args, cwd=cwd, capture_output=True,
                          timeout=RUN_LIMIT, **options)
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace"), \
        time.monotonic() - start


def json_lines(stdout):
    objects = []
    for line in stdout.splitlines():
        try:
            value = json.loads(line)
        except json.JSONDecodeError as error:
            raise Failure(f"not a JSON line ({error}): {line!r}")
        if not isinstance(value, dict) or list(value) != FIELDS:
            raise Failure(f"the fields are not the documented ones: {line}")
        objects.append(value)
    return objects


# The figures that would tell the reference's ink, left out when it is hidden.
REFERENCE_FIGURES = ["drawn", "expected_drawn", "unmatched_percent"]


def check_types(record, hidden=False):
    """Every field has its documented type for the record's result; with the
    reference hidden, its figures are null."""
    result = record["result"]
    if result not in ("pass", "fail", "error", "timeout"):
        raise Failure(f"unknown result {result!r}")
    compared = result in ("pass", "fail")
    for name in ["drawn", "unmatched", "expected_drawn", "actual_drawn", "missing", "extra", "largest_group",
                 "scenes", "expected_scenes", "scene"]:
        if hidden and name in REFERENCE_FIGURES:
            if record[name] is not None:
                raise Failure(f"{name} is {record[name]!r} with the reference hidden")
        elif compared != isinstance(record[name], int):
            raise Failure(f"{name} is {record[name]!r} for a result {result}")
    if hidden and record["unmatched_percent"] is not None:
        raise Failure(f"unmatched_percent is {record['unmatched_percent']!r} with the reference hidden")
    if compared and not hidden:
        if record["drawn"] != record["expected_drawn"] + record["actual_drawn"]:
            raise Failure(f"drawn is not the sum of both pictures' drawn pixels: {record}")
        share = 100 * record["unmatched"] / record["drawn"] if record["drawn"] else 0
        if abs(record["unmatched_percent"] - share) > 0.001:
            raise Failure(f"unmatched_percent {record['unmatched_percent']} is not {share}")
    if compared:
        if record["unmatched"] != record["missing"] + record["extra"]:
            raise Failure(f"unmatched is not missing plus extra: {record}")
        if not isinstance(record["background_matches"], bool) or record["status"] != 0:
            raise Failure(f"a compared run without its background or status: {record}")
        if record["largest_group"] > record["unmatched"]:
            raise Failure(f"a group larger than all unmatched pixels: {record}")
    if (result == "pass") != (record["reason"] == ""):
        raise Failure(f"a reason that does not go with {result}: {record['reason']!r}")
    if not isinstance(record["time"], float) or record["time"] < 0:
        raise Failure(f"time {record['time']!r}")
    if (result == "timeout") != (record["limit"] in ("time", "steps")):
        raise Failure(f"limit {record['limit']!r} for a result {result}")
    if not isinstance(record["score"], float) or not 0 <= record["score"] <= 1:
        raise Failure(f"score {record['score']!r}")
    if (result == "pass") != (record["score"] == 1.0):
        raise Failure(f"a score of {record['score']} for a result {result}")


def read_rgb_png(path):
    """(width, height, rgb bytes) of kospeldiff's pictures, indexed or not."""
    try:
        image = png_image.read_png(path)
    except png_image.ImageError:
        return png_image.read_rgb_png(path)
    return image.width, image.height, image.rgb()


def count_colour(rgb, colour, rows=480, width=640):
    """Pixels of the colour in the first rows of a picture."""
    return sum(1 for i in range(0, rows * width * 3, 3) if rgb[i:i + 3] == colour)
