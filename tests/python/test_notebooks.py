"""Notebooks executed by nbclient, as Jupyter runs them: the %%kospel magic
in a Python notebook, the kospel kernel's notebooks written in the language,
and the lesson of examples/. A cell's picture must be the run's PNG, and an
error cell must tell its line."""

import base64
import json
import os
import sys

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
    assert stderr(failed).strip() == "Line 2, column 1: Command 'JUMP' not found"
    assert notebook.cells[3].outputs[0]["text"] == "4 1\n"
    shown = notebook.cells[4].outputs[0]["data"]
    assert shown["image/svg+xml"].count("<ellipse") == 1 and "image/png" not in shown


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
