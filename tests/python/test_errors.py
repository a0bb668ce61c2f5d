"""Bad input raises ValueError, a file that cannot be read OSError, each with
the program's own message where the program reads the same thing."""

from __future__ import annotations

from pathlib import Path

import networkx as nx
import numpy as np
import pytest
import scipy.sparse as sp
from conftest import data_dir, program_error

import robust_mis

WEIGHTS = np.array([[1, 2, 3]])


@pytest.mark.parametrize(
    ("edges", "weights", "message"),
    [
        ([[0, 5]], WEIGHTS, "made: edge 0: vertex 5 is outside 0..2"),
        ([[0, 1], [-1, 2]], WEIGHTS, "made: edge 1: vertex -1 is outside 0..2"),
        ([[0, 1], [2, 2]], WEIGHTS, "made: edge 1 joins vertex 2 to itself"),
        ([[0, 1, 2]], WEIGHTS, "the edges must be an m x 2 array"),
        ([[0.0, 1.0]], WEIGHTS, "the edges must be integers, not float64"),
        ([[0, 1]], [[1.5, 2, 3]], "the weights must be integers, not float64"),
        ([[0, 1]], np.ones((1, 1, 3), dtype=int), "must be a k x n array"),
        ([[0, 1]], np.empty((0, 3), dtype=int), "made: the weights hold no scenario"),
        (
            [[0, 1]],
            [[1, 2**31, 3]],
            "made: weight 2147483648 of vertex 1 in scenario 0",
        ),
        ([[0, 1]], [[2**30, 2**30, 1]], "made: the weights are too large"),
        (sp.eye(3, format="csr"), WEIGHTS, "made: edge 0 joins vertex 0 to itself"),
        (sp.csr_matrix((4, 4)), WEIGHTS, "the adjacency matrix is 4 x 4"),
    ],
)
def test_bad_arrays(edges, weights, message: str) -> None:
    with pytest.raises(ValueError) as raised:
        robust_mis.Instance(edges, weights, name="made")
    assert message in str(raised.value)


def test_networkx_node_without_the_weight() -> None:
    graph = nx.path_graph(3)
    nx.set_node_attributes(graph, {0: 1, 1: 2}, "w")
    with pytest.raises(ValueError, match="node 2 has no weight attribute 'w'"):
        robust_mis.Instance.from_networkx(graph, ["w"])


@pytest.mark.parametrize(
    ("name", "text"),
    [
        ("vertex.txt", "3 1 1\ne 0 9\n1 1 1\n"),
        ("short.txt", "3 1 2\ne 0 1\n1 1 1\n"),
        ("item.txt", "3 x 1\n"),
        ("edges.el", "0 1\n1 1\n"),
        ("graph.dimacs", "p edge 3 1\ne 1 4\n"),
    ],
)
def test_malformed_files_give_the_programs_message(
    tmp_path: Path, name: str, text: str
) -> None:
    path = tmp_path / name
    path.write_text(text)
    weights = []
    if name.endswith(".el") or name.endswith(".dimacs"):
        (tmp_path / "w.txt").write_text("1 1 1\n")
        weights = ["--weights", str(tmp_path / "w.txt")]
    expected = program_error("--instance", str(path), "--method", "exact", *weights)
    with pytest.raises(ValueError) as raised:
        robust_mis.read(path, weights=weights[1] if weights else None)
    assert str(raised.value) == expected


def test_missing_file_is_an_os_error_with_the_programs_message(tmp_path: Path) -> None:
    path = str(tmp_path / "missing.txt")
    expected = program_error("--instance", path, "--method", "exact")
    with pytest.raises(OSError) as raised:
        robust_mis.read(path)
    assert str(raised.value) == expected


def test_missing_companion_gives_the_programs_help(tmp_path: Path) -> None:
    path = tmp_path / "alone.txt"
    path.write_text((data_dir() / "v300e30000s10_1.txt").read_text())
    expected = program_error("--instance", str(path), "--method", "tabu", "--seed", "1")
    with pytest.raises(ValueError) as raised:
        robust_mis.solve(robust_mis.read(path), method="tabu")
    assert str(raised.value) == expected


def test_unknown_format() -> None:
    with pytest.raises(ValueError, match='"gml" is not a graph format'):
        robust_mis.read(data_dir() / "v300e30000s10_1.txt", format="gml")


@pytest.fixture(scope="module")
def triangle() -> robust_mis.Instance:
    return robust_mis.Instance([[0, 1], [1, 2], [0, 2]], [[1, 2, 3]])


@pytest.mark.parametrize(
    ("options", "error", "message"),
    [
        (
            {"method": "sa"},
            ValueError,
            '"sa" is not a method (ea, tabu, memetic, exact)',
        ),
        (
            {"method": "tabu", "budget": 10},
            ValueError,
            "budget: not used with method tabu",
        ),
        ({"method": "ea", "fill": True, "budget": 5}, None, ""),
        (
            {"method": "exact", "fill": True},
            ValueError,
            "fill: not used with method exact",
        ),
        ({"method": "exact", "stagnation": 5}, ValueError, "stagnation: not used"),
        (
            {"method": "tabu", "threads": 2},
            ValueError,
            "threads: not used with method tabu",
        ),
        (
            {"method": "exact", "threads": 65},
            ValueError,
            "threads: 65 is out of range 1..64",
        ),
        (
            {"method": "tabu", "tabu_iterations": 0},
            ValueError,
            "out of range 1..2147483647",
        ),
        (
            {"method": "ea", "budget": 2.5},
            TypeError,
            "budget: a whole number is needed",
        ),
        (
            {"method": "ea", "budget": True},
            TypeError,
            "budget: a whole number is needed",
        ),
        ({"method": "tabu", "seed": -1}, ValueError, "seed: -1 is out of range"),
        (
            {"method": "tabu", "seed": 2**32},
            ValueError,
            "seed: 4294967296 is out of range",
        ),
        ({"method": "tabu", "time_limit": -1}, ValueError, "time_limit: -1"),
        ({"method": "tabu", "time_limit": float("nan")}, ValueError, "time_limit: nan"),
        (
            {"method": "tabu", "iterations": 5},
            TypeError,
            "keyword argument 'iterations'",
        ),
    ],
)
def test_bad_options(triangle: robust_mis.Instance, options, error, message) -> None:
    if error is None:
        robust_mis.solve(triangle, **options)
        return
    with pytest.raises(error) as raised:
        robust_mis.solve(triangle, **options)
    assert message in str(raised.value)


@pytest.mark.parametrize(
    ("vertices", "message"),
    [
        ([0, 3], "vertex 3 is outside 0..2 (position 1)"),
        ([1, 1], "vertex 1 is listed twice (positions 0 and 1)"),
        ([2, 0], "vertices 0 and 2 are adjacent: the set is not independent"),
        ([0.5], "the vertices must be integers"),
    ],
)
def test_check_refuses_what_is_no_independent_set(
    triangle: robust_mis.Instance, vertices, message: str
) -> None:
    with pytest.raises(ValueError) as raised:
        robust_mis.check(triangle, vertices)
    assert message in str(raised.value)


def test_a_progress_callback_that_raises_stops_the_run(
    triangle: robust_mis.Instance,
) -> None:
    class Stop(Exception):
        pass

    def progress(event: dict) -> None:
        raise Stop(event["event"])

    with pytest.raises(Stop, match="start"):
        robust_mis.solve(triangle, method="tabu", solutions="none", progress=progress)


def test_an_instance_too_small_to_search_gives_the_programs_message(
    tmp_path: Path,
) -> None:
    path = tmp_path / "one.txt"
    path.write_text("3 1 1\ne 0 1\n4 5 6\n")
    expected = program_error(
        "--instance", str(path), "--method", "ea", "--solutions", "none", "--seed", "1"
    )
    with pytest.raises(ValueError) as raised:
        robust_mis.solve(robust_mis.read(path), method="ea", solutions="none")
    assert str(raised.value) == expected


@pytest.mark.parametrize(
    ("method", "engine"), [("ea", []), ("exact", ["--exact-engine", "bitset"])]
)
def test_an_instance_beyond_the_matrix_limit_gives_the_programs_message(
    tmp_path: Path, method: str, engine: list[str]
) -> None:
    path = tmp_path / "wide.txt"
    n = 65537
    path.write_text(f"{n} 0 1\n" + " ".join(["1"] * n) + "\n")
    expected = program_error(
        "--instance",
        str(path),
        "--method",
        method,
        "--solutions",
        "none",
        "--seed",
        "1",
        *engine,
    )
    options = {"exact_engine": engine[1]} if engine else {}
    with pytest.raises(ValueError) as raised:
        robust_mis.solve(
            robust_mis.read(path), method=method, solutions="none", **options
        )
    assert str(raised.value) == expected


@pytest.mark.parametrize(
    ("options", "message"),
    [
        ({"method": "exact", "exact_engine": "dfs"}, '"dfs" is not an engine'),
        ({"method": "tabu", "exact_engine": "auto"}, "exact_engine: not used with"),
    ],
)
def test_bad_exact_engines(triangle: robust_mis.Instance, options, message) -> None:
    with pytest.raises(ValueError, match=message):
        robust_mis.solve(triangle, **options)
