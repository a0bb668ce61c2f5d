"""The Python packages the campaign tool needs, checked before any of them is imported.

A missing one is named with the command that installs it, rather than left to fail later as a
ModuleNotFoundError traceback.
"""

from __future__ import annotations

import importlib.util
from dataclasses import dataclass


@dataclass(frozen=True)
class Requirement:
    module: str
    debian_package: str


# Debian 12's packages of the modules the tool imports (numpy comes with pandas and SciPy).
REQUIREMENTS = (
    Requirement("tomli", "python3-tomli"),
    Requirement("numpy", "python3-numpy"),
    Requirement("pandas", "python3-pandas"),
    Requirement("scipy", "python3-scipy"),
    Requirement("matplotlib", "python3-matplotlib"),
)


def _is_installed(module: str) -> bool:
    try:
        return importlib.util.find_spec(module) is not None
    except (ImportError, ValueError):
        return False


def missing_requirements(
    requirements: tuple[Requirement, ...] = REQUIREMENTS
) -> list[Requirement]:
    """The requirements whose module this interpreter cannot import, in the order given."""
    return [
        requirement
        for requirement in requirements
        if not _is_installed(requirement.module)
    ]


def missing_message(tool: str, missing: list[Requirement]) -> str:
    """What standard error says when packages are missing: which ones, and how to install them."""
    modules = ", ".join(requirement.module for requirement in missing)
    packages = " ".join(requirement.debian_package for requirement in missing)
    return (
        f"{tool}: missing Python packages for /usr/bin/python3: {modules}\n"
        f"{tool}: install them with `make campaign-deps` in the project's folder, or with\n"
        f"  sudo apt-get install -y {packages}\n"
    )
