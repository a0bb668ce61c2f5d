"""Every method, run from Python, gives the program's record for the same
seed and options."""

from __future__ import annotations

from pathlib import Path

import numpy as np
import pytest
from conftest import data_dir, run_program, untimed

import robust_mis

BUNDLED = "v300e30000s10_1.txt"

# Each method with options that keep its run short, by their Python names and
# on the program's command line.
METHODS = {
    "ea": ({"budget": 3000}, ["--budget", "3000"]),
    "tabu": ({"tabu_iterations": 20000}, ["--tabu-iterations", "20000"]),
    "memetic": ({"memetic_generations": 15}, ["--memetic-generations", "15"]),
    "exact": ({}, []),
}


def program_record(path: Path, method: str, seed: int, *extra: str) -> dict:
    args = METHODS[method][1]
    return run_program(
        "--instance", str(path), "--method", method, "--seed", str(seed), *args, *extra
    )


@pytest.mark.parametrize("method", list(METHODS))
def test_bundled_instance_gives_the_programs_record(method: str) -> None:
    path = data_dir() / BUNDLED
    expected = program_record(path, method, 7)
    result = robust_mis.solve(
        robust_mis.read(path), method=method, seed=7, **METHODS[method][0]
    )
    record = result.as_dict()
    assert untimed(record) == untimed(expected)
    # The companion beside the instance seeds it, as it seeds the program.
    assert record["companion"].endswith("G_standard_solutions_" + BUNDLED)
    assert result.value == expected["value"]
    assert list(result.vertices) == expected["vertices"]
    assert result.version == robust_mis.__version__


@pytest.mark.parametrize("method", list(METHODS))
@pytest.mark.parametrize("index", [0, 1, 2])
def test_generated_instances_give_the_programs_record(
    generated: list[Path], index: int, method: str
) -> None:
    path = generated[index]
    companion = [] if method == "exact" else ["--solutions", "none"]
    expected = program_record(path, method, 3 + index, *companion)
    given = {} if method == "exact" else {"solutions": "none"}
    options = METHODS[method][0] | given
    read = robust_mis.read(path)
    record = robust_mis.solve(read, method=method, seed=3 + index, **options).as_dict()
    assert untimed(record) == untimed(expected)

    # The same graph and weights made in memory run the same way.
    made = robust_mis.Instance(read.edges, read.weights, name="made")
    in_memory = robust_mis.solve(made, method=method, seed=3 + index, **options)
    files = ("instance", "instance_sha256")
    for key, value in untimed(expected).items():
        if key not in files:
            assert in_memory.as_dict()[key] == value, key
    assert in_memory.instance == "made"


def test_exact_with_threads_reaches_the_optimum(generated: list[Path]) -> None:
    instance = robust_mis.read(generated[1])
    one = robust_mis.solve(instance, method="exact")
    four = robust_mis.solve(instance, method="exact", threads=4)
    assert one.status == four.status == "optimal"
    assert four.value == one.value
    assert four.threads == 4


def test_time_limit_and_stagnation_end_a_run(generated: list[Path]) -> None:
    instance = robust_mis.read(generated[1])
    limited = robust_mis.solve(
        instance, method="ea", solutions="none", budget=2**31 - 1, time_limit=0.3
    )
    assert limited.status == "time limit"
    assert limited.time_limit == 0.3
    stagnated = robust_mis.solve(
        instance, method="tabu", solutions="none", stagnation=50
    )
    assert stagnated.status == "stagnation"


def test_seed_none_is_taken_from_the_clock(generated: list[Path]) -> None:
    instance = robust_mis.read(generated[0])
    result = robust_mis.solve(
        instance, method="tabu", seed=None, solutions="none", tabu_iterations=100
    )
    assert result.seed_from_clock is True
    exact = robust_mis.solve(instance, method="exact", seed=None)
    assert (exact.seed, exact.seed_from_clock) == (1, False)


def test_result_vertices_are_an_array_in_the_instances_numbering(
    tmp_path: Path,
) -> None:
    # A path a - b - c in DIMACS, numbered from 1: the ends are the best set.
    path = tmp_path / "path.dimacs"
    path.write_text("p edge 3 2\ne 1 2\ne 2 3\nn 1 5\nn 2 7\nn 3 5\n")
    result = robust_mis.solve(robust_mis.read(path), method="exact")
    assert isinstance(result.vertices, np.ndarray)
    assert result.vertices.tolist() == [1, 3]
    assert result.vertex_base == 1
    assert result.value == 10


@pytest.mark.parametrize("engine", ["auto", "bitset", "reduce"])
def test_exact_engines_give_the_programs_record(
    generated: list[Path], engine: str
) -> None:
    path = generated[0]
    expected = run_program(
        "--instance", str(path), "--method", "exact", "--exact-engine", engine
    )
    record = robust_mis.solve(
        robust_mis.read(path), method="exact", exact_engine=engine
    ).as_dict()
    assert untimed(record) == untimed(expected)
