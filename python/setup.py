"""Builds the extension _robust_mis with the project's own CMake, so that
``pip install --no-build-isolation .`` needs nothing but Debian's packages.

ROBUST_MIS_SOURCE_DIR names the project's folder (default: the one above
this file), ROBUST_MIS_CMAKE_BUILD_DIR the CMake build directory (default: one
under setuptools' build folder) and ROBUST_MIS_COMPILER_LAUNCHER a compiler
launcher such as ccache.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(
    os.environ.get("ROBUST_MIS_SOURCE_DIR") or Path(__file__).resolve().parent.parent
)


def project_version() -> str:
    """The program's version, which the module shares."""
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(robust-mis VERSION (\S+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        default = Path(self.build_temp).resolve() / "cmake"
        build_dir = Path(os.environ.get("ROBUST_MIS_CMAKE_BUILD_DIR") or default)
        configure = [
            "cmake",
            "-S",
            str(ROOT),
            "-B",
            str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DROBUST_MIS_PYTHON=ON",
            "-DROBUST_MIS_TESTS=OFF",
            f"-DPython_EXECUTABLE={sys.executable}",
        ]
        launcher = os.environ.get("ROBUST_MIS_COMPILER_LAUNCHER")
        if launcher:
            configure.append(f"-DCMAKE_CXX_COMPILER_LAUNCHER={launcher}")
        if not (build_dir / "CMakeCache.txt").exists():
            subprocess.run(configure, check=True)
        jobs = str(os.cpu_count() or 2)
        build = [
            "cmake",
            "--build",
            str(build_dir),
            "--target",
            "_robust_mis",
            "-j",
            jobs,
        ]
        subprocess.run(build, check=True)
        built = next((build_dir / "python" / "robust_mis").glob("_robust_mis*.so"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=project_version(),
    ext_modules=[Extension("robust_mis._robust_mis", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
