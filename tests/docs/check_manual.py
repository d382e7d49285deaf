#!/usr/bin/env python3
"""Checks that the user's manual and the tests say the same thing.

- Every example in docs/language.md, a block marked `<!-- example: NAME -->`,
  is the program of the case tests/e2e/manual/NAME.kos, character for
  character; the `trace` block after it is the case's standard output (less
  the line break that begins every trace), and the `error` block its standard
  error (line ends and the leading line break aside). An example without an
  `error` block must run without any message; a failing case needs one.
- Every case in tests/e2e/manual/ is shown in the manual. An example's
  picture is docs/pictures/NAME.png; given the build folder, kospelpng draws
  the case again and must give the same picture (the same palette indices
  and palette). To draw one anew:
  kospelpng tests/e2e/manual/NAME.kos docs/pictures/NAME.png
- The error table (after `<!-- error table -->`) lists exactly the messages
  of the programs' table of messages, as the build's kospel_tables prints it,
  a quoted name standing as '...', the command's name of "%s requires number"
  as CMD and a system's reason as REASON.
- The manual's table of commands lists the commands of the command table, in
  any order, each with the operands the table gives it.
- What the page's Help is made of (web/tools/bundle_manual.js) is there, so
  that a native run tells what the page's build would: each command has a
  section that tells of it (a heading of level 3 or deeper that names it, or
  else the opening paragraph of such a section), the table of colours gives
  every colour of the screen once, and the sections on the shapes of a
  program (Comments, Subroutines, Conditionals, While loops) exist.

The e2e runner checks that each case's expectations are what the programs do,
so together the two keep every example in the manual true.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!-- example: ([a-z0-9_]+) -->$")
FENCE = re.compile(r"^```(\w*)$")
PICTURE = re.compile(r"!\[[^\]]*\]\((pictures/[^)]+)\)")


def parse_examples(lines):
    """Maps each example's name to its program, trace, error and pictures."""
    examples = {}
    problems = []
    current = None
    i = 0
    while i < len(lines):
        line = lines[i]
        marker = MARKER.match(line)
        if marker:
            name = marker.group(1)
            if name in examples:
                problems.append(f"line {i + 1}: example '{name}' appears twice")
            current = {"line": i + 1, "program": None, "trace": None, "error": None, "pictures": []}
            examples[name] = current
            i += 1
            continue
        if line.startswith("#"):
            current = None
        fence = FENCE.match(line)
        if fence:
            info = fence.group(1)
            end = i + 1
            while end < len(lines) and lines[end] != "```":
                end += 1
            if end == len(lines):
                problems.append(f"line {i + 1}: code block is not closed")
                break
            text = "".join(l + "\n" for l in lines[i + 1 : end])
            if current is not None:
                if current["program"] is None:
                    if info != "kospel":
                        problems.append(f"line {i + 1}: an example's first block must be ```kospel")
                    current["program"] = text
                elif info in ("trace", "error") and current[info] is None:
                    current[info] = text
                else:
                    current = None
            i = end + 1
            continue
        if current is not None:
            current["pictures"] += PICTURE.findall(line)
        i += 1
    return examples, problems


def trace_matches(expected, shown, with_draws):
    """Whether the manual's trace is the case's output. Where the case has
    random draws ({rand L}), the manual shows one run's numbers: some seed
    must give all of them."""
    if b"{rand " not in expected:
        return expected == shown
    return any(with_draws(expected, seed) == shown for seed in range(1 << 16))


def case_program(path):
    data = open(path, "rb").read().decode("utf-8")
    end = data.index("]")
    program = data[end + 1 :]
    return program[1:] if program.startswith("\n") else program


def same_picture(committed, drawn, read_png):
    if read_png is None:
        return open(committed, "rb").read() == open(drawn, "rb").read()
    a, b = read_png(committed), read_png(drawn)
    return (a.width, a.height, a.palette, a.indices) == (b.width, b.height, b.palette, b.indices)


def check_pictures(root, text, kospelpng, read_png):
    """Draws each pictured example again and compares it with its picture."""
    problems = []
    examples, _ = parse_examples(text.split("\n"))
    with tempfile.TemporaryDirectory(prefix="kospel-manual-") as folder:
        for name, example in sorted(examples.items()):
            committed = os.path.join(root, "docs", "pictures", name + ".png")
            if f"pictures/{name}.png" not in example["pictures"] or not os.path.isfile(committed):
                continue
            drawn = os.path.join(folder, name + ".png")
            case = os.path.join(root, "tests", "e2e", "manual", name + ".kos")
            done = subprocess.run([kospelpng, case, drawn], cwd=folder, capture_output=True, timeout=60)
            if done.returncode != 0:
                problems.append(f"kospelpng failed on {name}: {done.stderr.decode(errors='replace').strip()}")
            elif not same_picture(committed, drawn, read_png):
                problems.append(f"docs/pictures/{name}.png is not what kospelpng draws for the example now")
    return problems


def check_examples(root, text, parse_case, with_draws):
    problems = []
    examples, parse_problems = parse_examples(text.split("\n"))
    problems += parse_problems
    case_dir = os.path.join(root, "tests", "e2e", "manual")
    cases = {f[:-4] for f in os.listdir(case_dir) if f.endswith(".kos")} if os.path.isdir(case_dir) else set()

    for name in sorted(cases - examples.keys()):
        problems.append(f"tests/e2e/manual/{name}.kos is not shown in the manual")
    for name, example in sorted(examples.items()):
        where = f"docs/language.md:{example['line']}: example '{name}'"
        if example["program"] is None:
            problems.append(f"{where} has no program block")
            continue
        if example["trace"] is None and not example["pictures"]:
            problems.append(f"{where} shows neither a trace nor a picture")
        for picture in example["pictures"]:
            if picture != f"pictures/{name}.png":
                problems.append(f"{where} shows {picture}; its picture is pictures/{name}.png")
            elif not os.path.isfile(os.path.join(root, "docs", picture)):
                problems.append(f"{where} shows {picture}, which does not exist")
        if name not in cases:
            problems.append(f"{where} has no case tests/e2e/manual/{name}.kos")
            continue
        path = os.path.join(case_dir, name + ".kos")
        case = parse_case(path)
        if case_program(path) != example["program"]:
            problems.append(f"{where}: the program differs from its case file")
        if example["trace"] is not None:
            expected = case.get("stdout")
            if expected is None or case.get("stdout_tail") is not None:
                problems.append(f"{where}: its case must give the whole standard output")
            elif not trace_matches(expected, ("\n" + example["trace"][:-1]).encode("utf-8"), with_draws):
                problems.append(f"{where}: the trace differs from its case's standard output")
        stderr = case["stderr"].decode("utf-8").replace("\r\n", "\n").strip("\n")
        if example["error"] is None:
            if stderr:
                problems.append(f"{where}: its case writes to standard error, but no error block shows it")
            if case["status"] != 0:
                problems.append(f"{where}: its case fails, but no error block shows the message")
        elif stderr != example["error"].strip("\n"):
            problems.append(f"{where}: the error block differs from its case's standard error")
    return problems


def documented_messages(text):
    lines = text.split("\n")
    try:
        start = lines.index("<!-- error table -->") + 1
    except ValueError:
        return None
    messages = []
    for line in lines[start:]:
        if not line.startswith("|"):
            if messages:
                break
            continue
        first = line.split("|")[1].strip()
        if first in ("Message", "") or set(first) <= set("-: "):
            continue
        messages.append(first.replace("'...'", "'%s'").replace("CMD requires", "%s requires").replace("REASON", "%s"))
    return messages


def read_tables(bin_dir):
    """The tables the programs are built from, as kospel_tables prints them."""
    output = subprocess.run([os.path.join(bin_dir, "kospel_tables")], check=True, capture_output=True, text=True)
    return json.loads(output.stdout)


def check_error_table(text, tables):
    documented = documented_messages(text)
    if documented is None:
        return ["docs/language.md has no <!-- error table -->"]
    problems = []
    messages = tables["messages"]
    for message in messages:
        if message not in documented:
            problems.append(f'the error table lacks the message "{message}"')
    for message in documented:
        if message not in messages:
            problems.append(f'the error table lists "{message}", which is not a message of the programs')
    return problems


OPERAND_WORDS = {"n": "value", "v": "name"}


def check_command_table(text, tables):
    """The manual's table of commands: | NAME | operands | effect |."""
    shown = {}
    for line in text.split("\n"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 3 and re.fullmatch(r"[A-Z]+", cells[0]):
            shown[cells[0]] = cells[1]
    problems = []
    for command in tables["commands"]:
        operands = " ".join(OPERAND_WORDS[o] for o in command["operands"])
        if command["name"] not in shown:
            problems.append(f'the table of commands lacks {command["name"]}')
        elif shown[command["name"]] != operands:
            problems.append(f'the table of commands gives {command["name"]} the operands '
                            f'"{shown[command["name"]]}", not "{operands}"')
    names = {command["name"] for command in tables["commands"]}
    for name in sorted(set(shown) - names):
        problems.append(f"the table of commands lists {name}, which is no command")
    return problems


def headings_of(lines):
    """Each heading of level 3 or deeper: its title (less a section number) and its line's index."""
    found = []
    for at, line in enumerate(lines):
        match = re.match(r"^###+ (?:[0-9.]+ )?(.*)$", line)
        if match:
            found.append((match.group(1), at))
    return found


def opening_paragraph(lines, at):
    """The first paragraph after the heading on line at."""
    i = at + 1
    while i < len(lines) and lines[i].strip() == "":
        i += 1
    paragraph = []
    while i < len(lines) and lines[i].strip() != "":
        paragraph.append(lines[i])
        i += 1
    return " ".join(paragraph)


STRUCTURES = ("Comments", "Subroutines", "Conditionals", "While loops")


def check_help_sources(text, tables):
    """The parts the page's Help takes from the manual."""
    lines = text.split("\n")
    headings = headings_of(lines)
    problems = []
    for command in tables["commands"]:
        named = re.compile(rf"\b{re.escape(command['name'])}\b")
        if any(named.search(title) for title, _ in headings):
            continue
        if not any(named.search(opening_paragraph(lines, at)) for _, at in headings):
            problems.append(f"no section of the manual tells of {command['name']}: no heading names it, "
                            "and no section's opening paragraph does")
    colours = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 4 and cells[0].isdigit() and cells[2].isdigit():
            colours += [int(cells[0]), int(cells[2])]
    if sorted(colours) != list(range(tables["screen"]["colours"])):
        problems.append(f"the table of colours gives the numbers {sorted(colours)}, "
                        f"not 0 to {tables['screen']['colours'] - 1} once each")
    titles = {re.sub(r"^#+ (?:[0-9.]+ )?", "", line) for line in lines if re.match(r"^#+ ", line)}
    for title in STRUCTURES:
        if title not in titles:
            problems.append(f'the manual has no section "{title}", which Help shows')
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."),
                        help="the source tree")
    parser.add_argument("--bin-dir", required=True,
                        help="build folder: its kospel_tables gives the messages and commands; where it holds "
                        "kospelpng, the pictures are drawn again")
    options = parser.parse_args()
    root = os.path.abspath(options.root)
    sys.path.insert(0, os.path.join(root, "tests"))
    from run_e2e import parse_case, with_draws

    text = open(os.path.join(root, "docs", "language.md"), encoding="utf-8").read()
    tables = read_tables(os.path.abspath(options.bin_dir))
    problems = (check_examples(root, text, parse_case, with_draws) + check_error_table(text, tables) +
                check_command_table(text, tables) + check_help_sources(text, tables))
    kospelpng = os.path.abspath(os.path.join(options.bin_dir, "kospelpng")) if options.bin_dir else None
    if kospelpng and os.path.exists(kospelpng):
        try:
            sys.path.insert(0, os.path.join(root, "tests", "window"))
            from png_image import read_png
        except ImportError:
            read_png = None
        problems += check_pictures(root, text, kospelpng, read_png)
    for problem in problems:
        print(problem)
    if not problems:
        print("The manual's examples, pictures, error table, table of commands and Help's sources agree with the "
              "cases and the programs.")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
