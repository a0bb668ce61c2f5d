"""Instances from NumPy arrays, SciPy sparse matrices and NetworkX graphs."""

from __future__ import annotations

import networkx as nx
import numpy as np
import pytest
import scipy.sparse as sp

import robust_mis

# A five-cycle with a chord, and two scenarios:
#
#     0 --- 1
#     |     | \
#     4     |  2
#      \    | /
#        -- 3
EDGES = [(0, 1), (1, 2), (2, 3), (3, 4), (0, 4), (1, 3)]
WEIGHTS = [[4, 2, 6, 1, 2], [1, 5, 2, 6, 2]]


def expected_edges() -> list[list[int]]:
    return sorted([min(u, v), max(u, v)] for u, v in EDGES)


def adjacency() -> np.ndarray:
    matrix = np.zeros((5, 5), dtype=np.int8)
    for u, v in EDGES:
        matrix[u, v] = matrix[v, u] = 1
    return matrix


def check_instance(instance: robust_mis.Instance) -> None:
    assert (instance.vertex_count, instance.edge_count) == (5, 6)
    assert instance.scenario_count == 2
    assert instance.edges.tolist() == expected_edges()
    assert instance.weights.tolist() == WEIGHTS
    # {0, 2} is worth min(10, 3) = 3, {1, 4} and {2, 4} 4, {0, 3} min(5, 7) = 5.
    result = robust_mis.solve(instance, method="exact")
    assert (result.value, result.vertices.tolist()) == (5, [0, 3])


@pytest.mark.parametrize(
    "edges",
    [
        pytest.param(np.array(EDGES, dtype=np.int64), id="int64"),
        pytest.param(np.array(EDGES, dtype=np.int32), id="int32"),
        pytest.param(np.array(EDGES, dtype=np.uint16), id="uint16"),
        pytest.param(np.array(EDGES, dtype=np.int64, order="F"), id="fortran"),
        pytest.param(np.array(EDGES)[:, ::-1], id="reversed-view"),
        pytest.param(np.array(EDGES + EDGES[:2]), id="repeated"),
        pytest.param(EDGES, id="list"),
    ],
)
def test_edge_arrays(edges) -> None:
    check_instance(robust_mis.Instance(edges, np.array(WEIGHTS)))


@pytest.mark.parametrize(
    "weights",
    [
        pytest.param(np.array(WEIGHTS, dtype=np.int32), id="int32"),
        pytest.param(np.array(WEIGHTS, dtype=np.int16), id="int16"),
        pytest.param(np.array(WEIGHTS, dtype=np.int64).T.copy().T, id="transposed"),
        pytest.param(WEIGHTS, id="list"),
    ],
)
def test_weight_arrays(weights) -> None:
    check_instance(robust_mis.Instance(np.array(EDGES), weights))


def test_one_dimensional_weights_are_one_scenario() -> None:
    instance = robust_mis.Instance(EDGES, np.array(WEIGHTS[0]))
    assert instance.scenario_count == 1
    assert instance.weights.tolist() == [WEIGHTS[0]]


@pytest.mark.parametrize(
    "matrix",
    [
        pytest.param(sp.csr_matrix(adjacency()), id="csr"),
        pytest.param(sp.csc_matrix(adjacency()), id="csc"),
        pytest.param(sp.coo_matrix(adjacency()), id="coo"),
        pytest.param(sp.triu(sp.csr_matrix(adjacency())), id="upper-triangle"),
        pytest.param(sp.tril(sp.csr_matrix(adjacency())).tocsr(), id="lower-triangle"),
        pytest.param(sp.csr_array(adjacency()), id="csr-array"),
        pytest.param(sp.lil_matrix(adjacency()), id="lil"),
    ],
)
def test_sparse_matrices(matrix) -> None:
    check_instance(robust_mis.Instance(matrix, np.array(WEIGHTS)))


def test_explicit_zeros_of_a_sparse_matrix_are_no_edges() -> None:
    matrix = sp.csr_matrix(adjacency())
    matrix.data[:] = 1
    with_zero = sp.coo_matrix(
        (
            np.append(matrix.tocoo().data, 0),
            (np.append(matrix.tocoo().row, 0), np.append(matrix.tocoo().col, 2)),
        ),
        shape=(5, 5),
    )
    check_instance(robust_mis.Instance(with_zero, WEIGHTS))


def networkx_graph(labels: list) -> nx.Graph:
    graph = nx.Graph()
    for v, label in enumerate(labels):
        graph.add_node(label, low=WEIGHTS[0][v], high=WEIGHTS[1][v])
    graph.add_edges_from((labels[u], labels[v]) for u, v in EDGES)
    return graph


def test_networkx_graph_with_weight_attributes() -> None:
    labels = ["a", "b", "c", "d", "e"]
    instance = robust_mis.Instance.from_networkx(
        networkx_graph(labels), ["low", "high"]
    )
    check_instance(instance)
    assert instance.labels == labels
    result = robust_mis.solve(instance, method="exact")
    assert [instance.labels[v] for v in result.vertices] == ["a", "d"]


def test_networkx_directed_and_multigraphs_count_each_pair_once() -> None:
    graph = networkx_graph(list(range(5)))
    directed = nx.MultiDiGraph(graph)
    directed.add_edge(0, 1)
    instance = robust_mis.Instance.from_networkx(directed, ["low", "high"])
    check_instance(instance)


def test_networkx_scenario_order_follows_the_attribute_names() -> None:
    graph = networkx_graph(list(range(5)))
    instance = robust_mis.Instance.from_networkx(graph, ["high", "low", "high"])
    assert instance.weights.tolist() == [WEIGHTS[1], WEIGHTS[0], WEIGHTS[1]]


def test_an_instance_without_edges() -> None:
    instance = robust_mis.Instance(np.empty((0, 2), dtype=np.int64), [[1, 2, 3]])
    assert instance.edge_count == 0
    assert robust_mis.solve(instance, method="exact").vertices.tolist() == [0, 1, 2]
    empty = robust_mis.Instance([], [[1, 2]])
    assert empty.edges.shape == (0, 2)
