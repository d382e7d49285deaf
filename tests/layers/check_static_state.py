#!/usr/bin/env python3
"""No layer below the platform keeps mutable state of static storage: every
object a run changes belongs to the run (or to an output, a screen, a file
the program makes), so that two runs can live in one process. Reads the
symbol tables of the given object files (compiled without link-time
optimization, so that they hold machine code) and fails on any object in a
writable data section: .data, .bss and their thread-local kinds. The
read-only sections (.rodata, .data.rel.ro) and the exception tables' own
pointers are not state.

    check_static_state.py OBJECT...
"""

import re
import subprocess
import sys

WRITABLE = (".data", ".bss", ".tdata", ".tbss")
COMPILERS = ("DW.ref.", "__odr_asan", "__asan_", "__ubsan_")
READ_ONLY = (".data.rel.ro",)


def writable(section):
    if section.startswith(READ_ONLY):
        return False
    return any(section == w or section.startswith(w + ".") for w in WRITABLE)


# A symbol table row: value, seven flag characters (the last the symbol's
# kind: O an object, F a function, d a section), section, size, name.
ROW = re.compile(r"^([0-9a-f]+) (.{7}) (\S+)\s+([0-9a-f]+)\s+(.*)$")


def state_of(path):
    listing = subprocess.run(["objdump", "-t", "-C", path], capture_output=True, text=True, check=True).stdout
    found = []
    for line in listing.splitlines():
        row = ROW.match(line)
        if row is None:
            continue
        flags, section, name = row.group(2), row.group(3), row.group(5).strip()
        if not writable(section) or flags[6] == "d":
            continue
        # Thread-local objects carry no kind of their own.
        if flags[6] != "O" and not section.startswith((".tdata", ".tbss")):
            continue
        # The unwinder's pointer to the personality routine, which the
        # dynamic loader fills in, and the sanitizers' records of the
        # program's objects: the compiler's, not the code's.
        if name.startswith(COMPILERS) or ".DW.ref." in section:
            continue
        found.append(f"{path}: {section}: {name}")
    return found


def main():
    paths = sys.argv[1:]
    if not paths:
        print(__doc__)
        return 2
    found = [entry for path in paths for entry in state_of(path)]
    for entry in found:
        print("mutable static state:", entry)
    print(f"{len(paths)} object files read, {len(found)} objects of mutable static state")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
