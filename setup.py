"""Builds the module _kospel with the project's CMake for setuptools (pip
install, pip wheel): the same layer libraries as the programs, built for the
Python that runs this script."""

import os
import pathlib
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent

# What the build needs in the Python that runs it. pip is told to use this
# Python's own packages (--no-build-isolation: there is no package index to
# fetch them from), so a Python without them is told what to install rather
# than left with setuptools' "invalid command 'bdist_wheel'".
NEEDED = {"setuptools": "python3-setuptools", "wheel": "python3-wheel"}
_missing = []
for _module in NEEDED:
    try:
        __import__(_module)
    except ImportError:
        _missing.append(_module)
if _missing:
    sys.exit(
        f"kospel's build needs {' and '.join(_missing)} in the Python that builds it, and "
        f"{sys.executable} has not got {'it' if len(_missing) == 1 else 'them'}. Make the virtual environment with Debian's Python, whose packages it "
        f"then uses (apt-get install {' '.join(NEEDED[m] for m in _missing)}; "
        f"/usr/bin/python3 -m venv --system-site-packages ~/kospel-venv), "
        f"or install {' and '.join(_missing)} into this Python first."
    )

from setuptools import Extension, setup  # noqa: E402
from setuptools.command.build_ext import build_ext  # noqa: E402


class CMakeExtension(Extension):
    """An extension whose sources CMake knows."""

    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class CMakeBuild(build_ext):
    """Configures the project in a folder of its own, builds the module's
    target alone and puts the module where setuptools packs it."""

    def build_extension(self, ext):
        built = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        folder = pathlib.Path(self.build_temp).resolve() / "cmake"
        folder.mkdir(parents=True, exist_ok=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(8, os.cpu_count() or 1))
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(folder), "-DCMAKE_BUILD_TYPE=Release", "-DKOSPEL_TESTS=OFF",
             "-DKOSPEL_PYTHON=ON", f"-DPython_EXECUTABLE={sys.executable}"],
            check=True,
        )
        # kospeldiff goes into the package beside the module: kospel.grade
        # runs the program itself, so that its marks are the program's.
        subprocess.run(["cmake", "--build", str(folder), "--target", ext.target, "kospeldiff", "-j", jobs], check=True)
        made = sorted((folder / "python" / "kospel").glob("_kospel*.so"))
        if not made:
            raise RuntimeError("CMake built no module _kospel (is pybind11-dev installed?)")
        built.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(made[0], built)
        shutil.copy2(folder / "kospeldiff", built.parent / "kospeldiff")


setup(ext_modules=[CMakeExtension("kospel._kospel", "_kospel")], cmdclass={"build_ext": CMakeBuild})
