"""Shared fixtures: the build's program and tools (named by CTest), the campaign tool, small instances."""

from __future__ import annotations

import os
import subprocess
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
TOOL = REPO / "tools" / "robust-mis-campaign"


def build_file(variable: str, relative: str) -> Path:
    """A file of the build: CTest names it in the environment; by hand, build/ is looked at."""
    return Path(os.environ.get(variable, REPO / "build" / relative))


@pytest.fixture(scope="session")
def program() -> Path:
    return build_file("ROBUST_MIS_PROGRAM", "src/robust-mis")


@pytest.fixture(scope="session")
def check_solution() -> Path:
    return build_file("ROBUST_MIS_CHECK_SOLUTION", "tools/check-solution")


@pytest.fixture(scope="session", autouse=True)
def check_solution_for_the_tool(check_solution: Path) -> None:
    """The tool verifies every record with check-solution; the tests' wrapper programs have none beside them."""
    os.environ["ROBUST_MIS_CHECK_SOLUTION"] = str(check_solution)


@pytest.fixture(scope="session")
def generate_instance() -> Path:
    return build_file("ROBUST_MIS_GENERATE_INSTANCE", "tools/generate-instance")


@pytest.fixture(scope="session")
def build_companion() -> Path:
    return build_file("ROBUST_MIS_BUILD_COMPANION", "tools/build-companion")


def executable(path: Path, text: str) -> Path:
    """A script at `path` holding `text`, made executable (a wrapper standing in for the program)."""
    path.write_text(text)
    path.chmod(0o755)
    return path


def run_tool(
    *args: str | os.PathLike[str],
    env: dict[str, str] | None = None,
    timeout: float = 300,
    cwd: Path | None = None,
) -> subprocess.CompletedProcess[str]:
    return subprocess.run(
        [str(TOOL), *map(str, args)],
        capture_output=True,
        text=True,
        env=env,
        timeout=timeout,
        cwd=cwd,
    )


MARK = "ROBUST_MIS_TEST_MARK"


def marked_env(marker: str) -> dict[str, str]:
    """This environment with a marker that every process the tool starts inherits."""
    return dict(os.environ, **{MARK: marker})


def marked_processes(marker: str) -> list[str]:
    """The command lines of the living processes (not zombies) whose environment holds the marker."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            state = (entry / "stat").read_bytes().rsplit(b")", 1)[1].split()[0]
            environ = (entry / "environ").read_bytes().split(b"\0")
            command = (entry / "cmdline").read_bytes().replace(b"\0", b" ")
        except (OSError, IndexError):
            continue
        if state != b"Z" and f"{MARK}={marker}".encode() in environ:
            found.append(command.decode(errors="replace"))
    return found


DEMO_CAMPAIGN = """name = "demo"
seeds = [1, 2, 3, 4, 5]
time_limit = 10
instances = ["inst/g*.txt"]
[configs.ea]
args = ["--budget", "2000"]
[configs.tabu]
args = ["--method", "tabu", "--tabu-iterations", "2000"]
"""


def make_instance(
    generate_instance: Path, build_companion: Path, path: Path, seed: int
) -> None:
    """A generated instance of 40 vertices, 200 edges and 3 scenarios, with its companion beside it."""
    path.parent.mkdir(parents=True, exist_ok=True)
    generate = [
        generate_instance,
        "--vertices",
        "40",
        "--edges",
        "200",
        "--scenarios",
        "3",
    ]
    subprocess.run([*generate, "--seed", str(seed), "--output", path], check=True)
    companion = path.parent / f"G_standard_solutions_{path.name}"
    subprocess.run(
        [build_companion, path, "--output", companion], check=True, capture_output=True
    )


@pytest.fixture
def demo(tmp_path: Path, generate_instance: Path, build_companion: Path) -> Path:
    """A campaign of 2 generated instances x 5 seeds x 2 configurations (20 runs of well under a second,
    each ended by its budget: the time limit is only a bound, so the values do not depend on the load).
    """
    folder = tmp_path / "campaign"
    for seed in (1, 2):
        make_instance(
            generate_instance, build_companion, folder / "inst" / f"g{seed}.txt", seed
        )
    file = folder / "demo.toml"
    file.write_text(DEMO_CAMPAIGN)
    return file
