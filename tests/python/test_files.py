"""Graph files written and read back, solution files and set checks."""

from __future__ import annotations

import subprocess
from pathlib import Path

import numpy as np
import pytest
from conftest import tool

import robust_mis

EDGES = [(0, 1), (1, 2), (2, 3), (0, 3), (3, 4)]


def instance_of(scenarios: int) -> robust_mis.Instance:
    weights = np.arange(5 * scenarios).reshape(scenarios, 5) % 7 + 1
    return robust_mis.Instance(EDGES, weights, name="five")


@pytest.mark.parametrize(
    ("name", "scenarios", "separate"),
    [
        ("g.txt", 3, False),
        ("g.metis", 3, False),
        ("g.dimacs", 1, False),
        ("g.clq", 3, True),
        ("g.edges", 2, True),
    ],
)
def test_written_files_read_back_the_same(
    tmp_path: Path, name: str, scenarios: int, separate: bool
) -> None:
    instance = instance_of(scenarios)
    weights = tmp_path / "weights.txt" if separate else None
    robust_mis.write(instance, tmp_path / name, weights=weights)
    back = robust_mis.read(tmp_path / name, weights=weights)
    assert back.edges.tolist() == instance.edges.tolist()
    assert back.weights.tolist() == instance.weights.tolist()
    assert back.vertex_base == (
        1 if name.endswith((".metis", ".dimacs", ".clq")) else 0
    )


def test_format_names_the_format_over_the_extension(tmp_path: Path) -> None:
    robust_mis.write(instance_of(2), tmp_path / "g.out", format="metis")
    assert robust_mis.read(tmp_path / "g.out", format="metis").scenario_count == 2
    assert (tmp_path / "g.out").read_text().startswith("5 5 10 2")


@pytest.mark.parametrize(
    ("name", "message"),
    [
        ("g.dimacs", "DIMACS holds one scenario's weights, the graph has 2"),
        ("g.edges", "an edge list holds no weights, the graph has 2 scenarios"),
    ],
)
def test_formats_that_cannot_hold_the_weights(
    tmp_path: Path, name: str, message: str
) -> None:
    with pytest.raises(ValueError, match=message):
        robust_mis.write(instance_of(2), tmp_path / name)
    assert not (tmp_path / name).exists()


def test_a_file_that_cannot_be_written_is_an_os_error(tmp_path: Path) -> None:
    with pytest.raises(OSError, match="missing"):
        robust_mis.write(instance_of(1), tmp_path / "missing" / "g.txt")


@pytest.mark.parametrize("name", ["g.txt", "g.metis"])
def test_solution_file_passes_check_solution(tmp_path: Path, name: str) -> None:
    path = tmp_path / name
    robust_mis.write(instance_of(3), path)
    instance = robust_mis.read(path)
    result = robust_mis.solve(instance, method="exact")
    robust_mis.write_solution(result, tmp_path / "best.sol")
    text = (tmp_path / "best.sol").read_text()
    assert text.startswith(f"# robust-mis solution\n# value {result.value}\n")
    checked = subprocess.run(
        [tool("ROBUST_MIS_CHECK_SOLUTION"), str(path), str(tmp_path / "best.sol")],
        capture_output=True,
        text=True,
        check=False,
    )
    assert checked.returncode == 0, checked.stdout + checked.stderr
    assert f"value: {result.value}" in checked.stdout


def test_check_gives_value_weights_and_binding_scenarios() -> None:
    instance = robust_mis.Instance(EDGES, [[5, 1, 1, 1, 2], [1, 1, 4, 1, 3]])
    # {0, 2, 4}: 5 + 1 + 2 = 8 and 1 + 4 + 3 = 8; both scenarios bind.
    assert robust_mis.check(instance, np.array([4, 0, 2])) == (8, [8, 8], [0, 1])
    assert robust_mis.check(instance, [1, 4]) == (3, [3, 4], [0])
    assert robust_mis.check(instance, []) == (0, [0, 0], [0, 1])


def test_check_reads_the_instances_numbering(tmp_path: Path) -> None:
    path = tmp_path / "g.metis"
    robust_mis.write(instance_of(1), path)
    instance = robust_mis.read(path)
    result = robust_mis.solve(instance, method="exact")
    assert robust_mis.check(instance, result.vertices).value == result.value
    with pytest.raises(ValueError, match="vertex 0 is outside 1..5"):
        robust_mis.check(instance, [0])
