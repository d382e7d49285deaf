"""What the Python package's tests share: the programs of the build, which
the package's runs are compared with byte for byte, found in the folder
KOSPEL_BIN_DIR names (tests/CMakeLists.txt and scripts/test.sh set it)."""

import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


class Programs:
    """Runs kospeltr, kospelpng, kospelsvg, kospelgif and kospeldiff of the build."""

    def __init__(self, folder, scratch):
        self.folder = pathlib.Path(folder)
        self.scratch = scratch

    def source(self, text, name="program.kos"):
        path = self.scratch / name
        path.write_bytes(text if isinstance(text, bytes) else text.encode("utf-8"))
        return path

    def run(self, program, *args, **kwargs):
        return subprocess.run([str(self.folder / program), *map(str, args)], capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=60, check=False, **kwargs)

    def trace(self, text):
        """kospeltr's standard output, standard error and exit status."""
        done = self.run("kospeltr", self.source(text))
        return done.stdout, done.stderr, done.returncode

    def picture(self, program, text, *options):
        """The file kospelpng, kospelsvg or kospelgif writes for the text."""
        image = self.scratch / ("picture." + program[len("kospel"):])
        if image.exists():
            image.unlink()
        # Named as the package's pictures name their program, in the SVG's title.
        done = self.run(program, *options, self.source(text, "kospel.kos"), image)
        assert done.returncode == 0, done.stderr
        return image.read_bytes()


@pytest.fixture
def programs(tmp_path):
    folder = os.environ.get("KOSPEL_BIN_DIR")
    if not folder:
        pytest.fail("KOSPEL_BIN_DIR must name the build folder with kospeltr and kospelpng")
    return Programs(folder, tmp_path)
