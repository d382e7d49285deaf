#!/usr/bin/env python3
"""Holds the includes under src/ to the layers of docs/architecture.md.

The table between <!-- layers --> markers names each layer (a folder of src/)
and the layers it may include. Every `#include "layer/file.h"` in src/ must
name its own layer or one its row allows; the table itself must run one way
(no layer reaches itself through the arrows); every folder of src/ must be a
row; and the headers the document calls private to a layer are included from
that layer only. Exit status 0 when all holds, 1 with one line a breach.
"""
import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"]+)"', re.M)


def read_table(doc):
    text = doc.read_text(encoding="utf-8")
    block = re.search(r"<!-- layers -->(.*?)<!-- /layers -->", text, re.S)
    if not block:
        raise SystemExit(f"{doc}: no <!-- layers --> table")
    allowed = {}
    for line in block.group(1).splitlines():
        # The table is rows and nothing else: a line of another kind (a
        # merge's markers, say) leaves it unclear which row holds.
        if line.strip() and not line.strip().startswith("|"):
            raise SystemExit(f"{doc}: the layers' table holds a line that is no row: {line.strip()[:60]}")
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("`"):
            continue
        layer = cells[0].strip("`")
        if layer in allowed:
            raise SystemExit(f"{doc}: the layers' table has two rows for {layer}")
        allowed[layer] = set(re.findall(r"`([a-z_]+)`", cells[2]))
    private = {}
    block = re.search(r"<!-- private -->(.*?)<!-- /private -->", text, re.S)
    if block:
        for owner, headers in re.findall(r"Private to `([a-z_]+)`: (.*)", block.group(1)):
            for header in re.findall(r"`([^`]+)`", headers):
                private[header] = owner
    return allowed, private


def cycles(allowed):
    """Layers that reach themselves through the arrows."""
    found = []
    for start in allowed:
        seen, stack = set(), list(allowed[start])
        while stack:
            layer = stack.pop()
            if layer == start:
                found.append(start)
                break
            if layer not in seen:
                seen.add(layer)
                stack.extend(allowed.get(layer, ()))
    return found


def breaches(src, allowed, private):
    out = []
    for folder in sorted(p.name for p in src.iterdir() if p.is_dir()):
        if folder not in allowed:
            out.append(f"src/{folder}/: a folder that is not a layer of the table")
    for layer in sorted(allowed):
        for target in sorted(allowed[layer]):
            if target not in allowed:
                out.append(f"layer {layer}: may include {target}, which is not a layer")
    for layer in cycles(allowed):
        out.append(f"layer {layer}: reaches itself through the table's arrows")
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        layer = path.relative_to(src).parts[0]
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target, header = match.group(1), f"{match.group(1)}/{match.group(2)}"
            where = f"{path.relative_to(src.parent)}:{number}"
            if target != layer and target not in allowed.get(layer, set()):
                out.append(f"{where}: {layer} may not include {header}")
            owner = private.get(header)
            if owner is not None and owner != layer:
                out.append(f"{where}: {header} is private to {owner}")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parents[2])
    args = parser.parse_args()
    allowed, private = read_table(args.root / "docs" / "architecture.md")
    problems = breaches(args.root / "src", allowed, private)
    for problem in problems:
        print(problem)
    print(f"{len(allowed)} layers; " + ("all includes follow them" if not problems else f"{len(problems)} breaches"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
