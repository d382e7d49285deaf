"""Builds the module _kospel with the project's CMake for setuptools (pip
install, pip wheel): the same layer libraries as the programs, built for the
Python that runs this script."""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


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
        subprocess.run(["cmake", "--build", str(folder), "--target", ext.target, "-j", jobs], check=True)
        made = sorted((folder / "python" / "kospel").glob("_kospel*.so"))
        if not made:
            raise RuntimeError("CMake built no module _kospel (is pybind11-dev installed?)")
        built.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(made[0], built)


setup(ext_modules=[CMakeExtension("kospel._kospel", "_kospel")], cmdclass={"build_ext": CMakeBuild})
