"""A missing Python package is named with the command that installs it, not left to a traceback."""

from __future__ import annotations

import os
import subprocess

import pytest
from conftest import REPO

# Runs the tool's entry as `python3 -m robust_mis_campaign` does, with the named modules made
# unimportable (a None entry in sys.modules fails every import of it).
ENTRY = """import runpy, sys
for module in sys.argv[1].split():
    sys.modules[module] = None
sys.argv = ["robust-mis-campaign", *sys.argv[2:]]
runpy.run_module("robust_mis_campaign", run_name="__main__")
"""


def run_entry(blocked: list[str], *args: str) -> subprocess.CompletedProcess[str]:
    env = dict(
        os.environ, PYTHONPATH=str(REPO / "campaign"), PYTHONDONTWRITEBYTECODE="1"
    )
    return subprocess.run(
        ["/usr/bin/python3", "-c", ENTRY, " ".join(blocked), *args],
        capture_output=True,
        text=True,
        env=env,
        timeout=120,
    )


@pytest.mark.parametrize(
    "blocked, modules, packages",
    [
        (["tomli"], "tomli", "python3-tomli"),
        (
            ["matplotlib", "pandas"],
            "pandas, matplotlib",
            "python3-pandas python3-matplotlib",
        ),
        (["scipy", "numpy"], "numpy, scipy", "python3-numpy python3-scipy"),
    ],
    ids=["tomli", "pandas-and-matplotlib", "numpy-and-scipy"],
)
@pytest.mark.parametrize(
    "args", [["--help"], ["report", "/nonexistent"]], ids=["help", "report"]
)
def test_missing_package_names_the_install_command(
    blocked: list[str], modules: str, packages: str, args: list[str]
) -> None:
    result = run_entry(blocked, *args)
    assert result.returncode == 1
    assert result.stdout == ""
    assert "Traceback" not in result.stderr
    assert (
        f"robust-mis-campaign: missing Python packages for /usr/bin/python3: {modules}\n"
        in result.stderr
    )
    assert "make campaign-deps" in result.stderr
    assert f"sudo apt-get install -y {packages}\n" in result.stderr


def test_with_every_package_the_tool_runs() -> None:
    result = run_entry([], "--help")
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("usage: robust-mis-campaign")
