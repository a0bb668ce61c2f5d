"""Shared helpers: the program and the data tools of this build, named in the
environment by CTest, and small instances they generate."""

from __future__ import annotations

import json
import os
import subprocess
from pathlib import Path
from typing import Any

import pytest

# Fields of the record that measure the run: they differ between any two runs.
MEASURED_FIELDS = (
    "wall_seconds",
    "cpu_seconds",
    "best_seconds",
    "peak_resident_bytes",
)


def tool(variable: str) -> str:
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} names no program (run the tests through CTest)")
    return path


def data_dir() -> Path:
    return Path(tool("ROBUST_MIS_DATA_DIR"))


def run_program(*args: str, cwd: Path | None = None) -> dict[str, Any]:
    """The record of a run of the program with `args` and --json."""
    done = subprocess.run(
        [tool("ROBUST_MIS_PROGRAM"), *args, "--json"],
        capture_output=True,
        text=True,
        cwd=cwd,
        check=False,
    )
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def program_error(*args: str, cwd: Path | None = None) -> str:
    """The message of a run of the program that fails, without the program's
    name before it."""
    done = subprocess.run(
        [tool("ROBUST_MIS_PROGRAM"), *args],
        capture_output=True,
        text=True,
        cwd=cwd,
        check=False,
    )
    assert done.returncode == 1, done.stderr
    prefix = "robust-mis: "
    assert done.stderr.startswith(prefix), done.stderr
    return done.stderr[len(prefix) :].rstrip("\n")


def untimed(record: dict[str, Any]) -> dict[str, Any]:
    return {key: value for key, value in record.items() if key not in MEASURED_FIELDS}


def generate(path: Path, *args: str) -> Path:
    subprocess.run(
        [tool("ROBUST_MIS_GENERATE_INSTANCE"), *args, "--output", str(path)],
        check=True,
    )
    return path


@pytest.fixture(scope="session")
def generated(tmp_path_factory: pytest.TempPathFactory) -> list[Path]:
    """Three small instances: sparse and dense, two to five scenarios."""
    folder = tmp_path_factory.mktemp("generated")
    shapes = [
        ("--vertices", "30", "--density", "0.1", "--scenarios", "3", "--seed", "1"),
        ("--vertices", "45", "--density", "0.3", "--scenarios", "5", "--seed", "2"),
        (
            "--vertices",
            "60",
            "--average-degree",
            "4",
            "--scenarios",
            "2",
            "--seed",
            "3",
        ),
    ]
    return [generate(folder / f"g{i}.txt", *shape) for i, shape in enumerate(shapes)]
