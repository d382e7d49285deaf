#!/usr/bin/env python3
"""The layer check catches what it is for: on small trees made here, an
include upward, a private header used from outside, a table whose arrows run
in a circle, a table with lines that are no rows or two rows for a layer, and
a folder the table does not know are each reported, and a tree that keeps the
rules passes."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layers  # noqa: E402

TABLE = """
<!-- layers -->
| Layer | What it owns | May include |
|---|---|---|
| `low` | the bottom | |
| `mid` | the middle | `low` |
| `top` | the top | `mid`, `low` |
<!-- /layers -->
<!-- private -->
Private to `low`: `low/secret.h`.
<!-- /private -->
"""


def make_tree(root, table, files):
    (root / "docs").mkdir()
    (root / "docs" / "architecture.md").write_text(table)
    for name, text in files.items():
        path = root / "src" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def problems(table, files):
    with tempfile.TemporaryDirectory() as directory:
        root = pathlib.Path(directory)
        make_tree(root, table, files)
        allowed, private = check_layers.read_table(root / "docs" / "architecture.md")
        return check_layers.breaches(root / "src", allowed, private)


class LayerCheck(unittest.TestCase):
    GOOD = {
        "low/a.h": "#pragma once\n#include \"low/secret.h\"\n",
        "low/secret.h": "#pragma once\n",
        "mid/b.cpp": "#include \"low/a.h\"\n#include <vector>\n",
        "top/c.cpp": "#include \"mid/b.h\"\n#include \"low/a.h\"\n",
    }

    def test_a_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(problems(TABLE, self.GOOD), [])

    def test_each_breach_is_reported(self):
        cases = [
            ("an include upward", {"low/x.cpp": "#include \"mid/b.h\"\n"}, "src/low/x.cpp:1: low may not include mid/b.h"),
            ("a private header from outside", {"mid/y.cpp": "  # include \"low/secret.h\"\n"},
             "src/mid/y.cpp:1: low/secret.h is private to low"),
            ("a folder that is no layer", {"extra/z.h": "#pragma once\n"}, "src/extra/: a folder that is not a layer"),
        ]
        for what, extra, expected in cases:
            with self.subTest(what):
                found = problems(TABLE, {**self.GOOD, **extra})
                self.assertTrue(any(p.startswith(expected) for p in found), found)

    def test_a_table_that_is_not_only_rows_is_refused(self):
        # What a merge leaves when both sides changed a row: two rows for a
        # layer between its markers.
        merged = TABLE.replace("| `mid` | the middle | `low` |",
                               "<<<<<<< HEAD\n| `mid` | the middle | `low` |\n=======\n"
                               "| `mid` | the middle, again | `low`, `top` |\n>>>>>>> main")
        with self.assertRaises(SystemExit):
            problems(merged, self.GOOD)
        twice = TABLE.replace("| `mid` | the middle | `low` |", "| `mid` | the middle | `low` |\n| `mid` | again | |")
        with self.assertRaises(SystemExit):
            problems(twice, self.GOOD)

    def test_a_table_in_a_circle_is_reported(self):
        circle = TABLE.replace("| `low` | the bottom | |", "| `low` | the bottom | `top` |")
        found = problems(circle, self.GOOD)
        self.assertIn("layer low: reaches itself through the table's arrows", found)


if __name__ == "__main__":
    unittest.main()
