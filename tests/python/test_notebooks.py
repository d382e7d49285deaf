"""Notebooks executed by nbclient, as Jupyter runs them: the %%kospel magic
in a Python notebook, the kospel kernel's notebooks written in the language,
and the lesson of examples/. A cell's picture must be the run's PNG, and an
error cell must tell its line."""

import base64
import json
import os
import sys
import time

import nbformat
import pytest
from nbclient import NotebookClient
from nbclient.exceptions import CellExecutionError

import kospel
import kospel.kernel
from conftest import ROOT

DRAWING = "FG 14\nASSIGN I 0 { I < 6 ? CIRCLE 40 TURN 60 FORWARD 40 ADD I 1 }"


@pytest.fixture
def jupyter_path(tmp_path, monkeypatch):
    """A folder of kernel specs of this test's own: a Python kernel run by
    the Python running the tests (which imports this kospel), and the kospel
    kernel as its install command makes it."""
    prefix = tmp_path / "jupyter"
    kernels = prefix / "share" / "jupyter" / "kernels"
    (kernels / "python-under-test").mkdir(parents=True)
    spec = {"argv": [sys.executable, "-m", "ipykernel_launcher", "-f", "{connection_file}"],
            "display_name": "Python under test", "language": "python"}
    (kernels / "python-under-test" / "kernel.json").write_text(json.dumps(spec))
    kospel.kernel.install(prefix=str(prefix))
    monkeypatch.setenv("JUPYTER_PATH", str(prefix / "share" / "jupyter"))
    return prefix


def execute(cells, kernel, allow_errors=True):
    notebook = nbformat.v4.new_notebook()
    notebook.cells = [nbformat.v4.new_code_cell(source) for source in cells]
    NotebookClient(notebook, kernel_name=kernel, timeout=60, allow_errors=allow_errors).execute()
    return notebook


def pngs(cell):
    return [base64.b64decode(o["data"]["image/png"]) for o in cell.outputs
            if o.output_type == "display_data" and "image/png" in o.get("data", {})]


def errors(cell):
    return [o for o in cell.outputs if o.output_type == "error"]


def stderr(cell):
    return "".join(o.get("text", "") for o in cell.outputs if o.output_type == "stream" and o.name == "stderr")


def test_the_cell_magic_shows_the_picture_and_the_errors_line(jupyter_path):
    notebook = execute([
        "%load_ext kospel",
        "%%kospel\n" + DRAWING,
        "%%kospel --seed 4 -o walk\nASSIGN R 0 RAND R 300 FORWARD R\nJUMP",
        "print(walk.seed, walk.status)",
        "%%kospel --svg\nCIRCLE 20",
    ], "python-under-test")
    assert pngs(notebook.cells[1]) == [kospel.run(DRAWING).png()]
    assert stderr(notebook.cells[1]) == ""
    failed = notebook.cells[2]
    assert pngs(failed) == [kospel.run("ASSIGN R 0 RAND R 300 FORWARD R\nJUMP", seed=4).png()]
    # The program's error fails the cell, as a Python error does, with its
    # line of the program and a caret under the column; -o keeps the result.
    assert stderr(failed) == ""
    [error] = errors(failed)
    assert error["ename"] == "KospelError"
    assert error["evalue"] == "Line 2, column 1: Command 'JUMP' not found\n    JUMP\n    ^"
    assert notebook.cells[3].outputs[0]["text"] == "4 1\n"
    shown = notebook.cells[4].outputs[0]["data"]
    assert shown["image/svg+xml"].count("<ellipse") == 1 and "image/png" not in shown
    assert not shown["image/svg+xml"].startswith("<?xml") and "data:image/svg+xml;base64," in shown["text/html"]


def test_a_failing_magic_cell_stops_a_notebook_run(jupyter_path):
    with pytest.raises(CellExecutionError, match="Line 2, column 3: Command 'JUMP' not found"):
        execute(["%load_ext kospel", "%%kospel\nFG 1\n  JUMP 3", "print('not reached')"], "python-under-test",
                allow_errors=False)


@pytest.mark.parametrize("options,keys_taken,ending", [
    ("--keys ab", 2, "no_key"),
    ('--keys "a b c"', 4, "finished"),  # a space is a key too
    ('--keys ""', 0, "no_key"),
    ("", 4, "finished"),  # without keys every WAIT goes on
])
def test_the_magic_takes_its_keys_as_written(jupyter_path, options, keys_taken, ending):
    notebook = execute(["%load_ext kospel", f"%%kospel -o r {options}\nWAIT WAIT WAIT WAIT CIRCLE 9",
                        "print(r.keys_taken, r.ending)"], "python-under-test")
    assert notebook.cells[2].outputs[0]["text"] == f"{keys_taken} {ending}\n"


def test_the_magic_and_the_kernel_stop_an_endless_program_alike(jupyter_path):
    endless = "ASSIGN I 0 { I < 1 ? TURN 1 }"
    magic = execute(["%load_ext kospel", "%%kospel\n" + endless, "%%kospel --max-steps 5\n" + endless],
                    "python-under-test")
    kernel = execute([endless, "%max-steps 5\n" + endless], "kospel")
    said = stderr(magic.cells[1])
    assert said == stderr(kernel.cells[0]) and "2,000,000 steps" in said
    assert stderr(magic.cells[2]) == stderr(kernel.cells[1]) and "allowed: 5 steps" in stderr(magic.cells[2])


@pytest.mark.parametrize("cell,words", [
    ("%seed abc\nFG 1", "%seed takes RAND's seed, a whole number from 0 to 65535, not 'abc'"),
    ("%seed 70000\nFG 1", "seed is from 0 to 65535, not 70000"),
    ("%max-steps many\nFG 1", "%max-steps takes the steps a run may make"),
])
def test_the_kernel_says_what_an_option_takes(jupyter_path, cell, words):
    [error] = errors(execute([cell], "kospel").cells[0])
    assert error["ename"] == "UsageError" and words in error["evalue"]


def test_the_kernels_trace_is_cut_to_its_last_lines_and_says_where_the_rest_is(jupyter_path):
    text = "ASSIGN I 0 { I < 5000 ? ADD I 1 }"
    cell = execute(["%trace\n" + text], "kospel").cells[0]
    shown = "".join(o["text"] for o in cell.outputs if o.output_type == "stream" and o.name == "stdout")
    whole = kospel.run(text).trace.decode()
    first, rest = shown.split("\n", 1)
    assert "left out" in first and "kospeltr" in first
    assert rest.rstrip("\n") == "\n".join(whole.split("\n")[-kospel.kernel.SHOWN_TRACE_LINES:])


@pytest.mark.parametrize("lines,width,kept", [
    (10, 5, 10),  # within both bounds: all of it, as it is
    (5000, 5, 1000),  # the last lines
    (500, 2000, kospel.kernel.SHOWN_TRACE_BYTES // 2001),  # the last whole lines within the bytes
])
def test_the_trace_shown_is_its_last_whole_lines_within_the_bounds(lines, width, kept):
    trace = b"\n".join(b"%0*d" % (width, i) for i in range(lines))
    shown = kospel.kernel.shown_trace(trace)
    if kept == lines:
        assert shown == trace.decode()
        return
    first, rest = shown.split("\n", 1)
    assert first.startswith(f"[The trace's first {lines - kept:,} lines are left out")
    assert rest.split("\n") == trace.decode().split("\n")[-kept:]


def test_an_interrupted_cell_ends_with_a_keyboard_interrupt_and_the_next_one_runs(jupyter_path):
    from jupyter_client.manager import start_new_kernel

    manager, client = start_new_kernel(kernel_name="kospel")
    try:
        asked = client.execute("%max-steps 0\nASSIGN I 0 { I < 1 ? TURN 1 }")
        time.sleep(1)
        manager.interrupt_kernel()
        reply = client.get_shell_msg(timeout=30)
        while reply["parent_header"]["msg_id"] != asked:  # the start's kernel_info replies
            reply = client.get_shell_msg(timeout=30)
        assert (reply["content"]["status"], reply["content"]["ename"]) == ("error", "KeyboardInterrupt")
        # A cell that ends in an error has the kernel abort the requests that
        # reach it in the moment after (Jupyter's stop-on-error, for Run All);
        # a cell sent once that moment has passed runs.
        for _ in range(20):
            reply = client.execute_interactive("FG 2 CIRCLE 10", timeout=30)
            if reply["content"]["status"] != "aborted":
                break
            time.sleep(0.25)
        assert reply["content"]["status"] == "ok"
    finally:
        client.stop_channels()
        manager.shutdown_kernel(now=True)


def test_the_kernel_runs_each_cell_as_a_program(jupyter_path):
    notebook = execute([
        DRAWING,
        "FG 2 CIRCLE 10\n\n  JUMP 3",
        "%seed 9\n%trace\nASSIGN R 0 RAND R 100 CIRCLE R",
        "%max-steps 3\nCIRCLE 1 CIRCLE 2 CIRCLE 3",
        "%bogus\nFG 1",
    ], "kospel")
    assert pngs(notebook.cells[0]) == [kospel.run(DRAWING).png()]
    error_cell = notebook.cells[1]
    errors = [o for o in error_cell.outputs if o.output_type == "error"]
    assert len(errors) == 1 and errors[0]["evalue"] == "Line 3, column 3: Command 'JUMP' not found"
    assert pngs(error_cell) == [kospel.run("FG 2 CIRCLE 10").png()]
    # Option lines keep the lines of the program where the cell has them.
    traced = notebook.cells[2]
    trace = "".join(o["text"] for o in traced.outputs if o.output_type == "stream" and o.name == "stdout")
    assert trace.strip() == kospel.run("ASSIGN R 0 RAND R 100 CIRCLE R", seed=9).trace.decode().strip()
    assert "Stopped at the steps allowed" in stderr(notebook.cells[3])
    assert any(o.output_type == "error" and "bogus" in o["evalue"] for o in notebook.cells[4].outputs)


def test_a_kernel_error_stops_a_notebook_run_without_allow_errors(jupyter_path):
    with pytest.raises(CellExecutionError, match="Line 1, column 6"):
        execute(["FG 1 JUMP", "FG 2"], "kospel", allow_errors=False)


def test_the_install_command_writes_a_spec_that_runs_this_python(tmp_path):
    folder = kospel.kernel.install(prefix=str(tmp_path))
    spec = json.loads((tmp_path / "share" / "jupyter" / "kernels" / "kospel" / "kernel.json").read_text())
    assert os.path.samefile(folder, tmp_path / "share" / "jupyter" / "kernels" / "kospel")
    assert spec["argv"][:3] == [sys.executable, "-m", "kospel.kernel"] and spec["language"] == "kospel"


def test_the_lesson_notebook_runs_and_its_check_passes(jupyter_path):
    notebook = nbformat.read(ROOT / "examples" / "first-lesson.ipynb", as_version=4)
    notebook.metadata["kernelspec"] = {"name": "python-under-test", "display_name": "Python under test"}
    NotebookClient(notebook, timeout=60, kernel_name="python-under-test").execute()
    shown = [o for cell in notebook.cells if cell.cell_type == "code" for o in cell.outputs]
    assert any("image/png" in o.get("data", {}) for o in shown)
    texts = "".join(o.get("text", "") for o in shown)
    assert "Well done" in texts


CELL = ": SQUARE ASSIGN I 0 { I < 4 ? FORWARD 50 TURN 90 ADD I 1 } ;\nASSIGN Size 3 SQUARE "


@pytest.mark.parametrize("code,cursor,matches", [
    ("FO", None, ["FORWARD"]),
    ("fg 1 ci", None, ["CIRCLE"]),
    ("P", None, ["POINT", "PENUP", "PENDN", "POWN"]),
    (CELL + "SQ", None, ["SQUARE"]),
    (CELL + "si", None, ["Size"]),
    (CELL + "TU", None, ["TURN"]),
    ("G 1 FG 2", 1, ["GOTO", "GETX", "GETY", "GETANG"]),
])
def test_the_kernel_completes_commands_and_names(kernel_client, code, cursor, matches):
    cursor = len(code) if cursor is None else cursor
    reply = kernel_client.complete(code, cursor, reply=True, timeout=30)["content"]
    assert reply["matches"] == matches
    word = code[:cursor].split()[-1] if code[:cursor].strip() else ""
    assert (reply["cursor_start"], reply["cursor_end"]) == (cursor - len(word), cursor)


@pytest.mark.parametrize("code,cursor,said", [
    ("ARC 30 90", 1, "ARC n n: takes a number, then a number"),
    ("fg 2", 2, "FG n: takes a number"),
    (CELL, len(CELL) - 3, "SQUARE: a subroutine, called once; draws 4 lines"),
    (CELL, CELL.index("Size") + 2, "Size: a variable, which the run left at 3"),
    (CELL, CELL.index("50") + 1, None),
])
def test_the_kernel_tells_of_the_token_under_the_cursor(kernel_client, code, cursor, said):
    reply = kernel_client.inspect(code, cursor, reply=True, timeout=30)["content"]
    assert reply["status"] == "ok" and reply["found"] == (said is not None)
    if said:
        assert reply["data"]["text/plain"].startswith(said)


@pytest.fixture
def kernel_client(jupyter_path):
    from jupyter_client.manager import start_new_kernel

    manager, client = start_new_kernel(kernel_name="kospel")
    yield client
    client.stop_channels()
    manager.shutdown_kernel(now=True)
