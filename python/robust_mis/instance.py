"""Instances: from NumPy arrays, SciPy sparse matrices, NetworkX graphs and files."""

from __future__ import annotations

import hashlib
import os
from collections.abc import Hashable, Sequence
from typing import Any

import numpy as np

from . import _robust_mis

PathLike = str | os.PathLike[str]


def _integer_array(values: Any, what: str) -> np.ndarray:
    """`values` as an array of 32- or 64-bit integers, without a copy when it
    already is one (any strides); other integer types are widened."""
    array = np.asarray(values)
    if array.dtype in (np.int32, np.int64):
        return array
    if array.size == 0:  # [] is float64 to NumPy
        return array.astype(np.int64)
    if array.dtype.kind not in "iu":
        raise ValueError(f"{what} must be integers, not {array.dtype}")
    if array.size and array.dtype == np.uint64 and array.max() > np.iinfo(np.int64).max:
        raise ValueError(f"{what}: {array.max()} is beyond the 64-bit range")
    return array.astype(np.int64)


def _weight_rows(weights: Any) -> np.ndarray:
    rows = _integer_array(weights, "the weights")
    if rows.ndim == 1:
        rows = rows.reshape(1, -1)
    if rows.ndim != 2:
        raise ValueError(
            f"the weights must be a k x n array (one row per scenario), "
            f"not {rows.ndim}-dimensional"
        )
    return rows


def _edge_ends(edges: Any, vertex_count: int) -> tuple[np.ndarray, np.ndarray]:
    """The two end arrays of an m x 2 edge array or of the nonzero entries of a
    SciPy sparse adjacency matrix (either triangle, or both)."""
    if hasattr(edges, "tocoo") and hasattr(edges, "nnz"):
        if edges.shape != (vertex_count, vertex_count):
            raise ValueError(
                f"the adjacency matrix is {edges.shape[0]} x {edges.shape[1]}, "
                f"the weights give {vertex_count} vertices"
            )
        matrix = edges.tocoo()
        present = matrix.data != 0
        return matrix.row[present], matrix.col[present]
    pairs = _integer_array(edges, "the edges")
    if pairs.size == 0:
        pairs = pairs.reshape(0, 2)
    if pairs.ndim != 2 or pairs.shape[1] != 2:
        raise ValueError(
            f"the edges must be an m x 2 array, not of shape {pairs.shape}"
        )
    return pairs[:, 0], pairs[:, 1]


def _file_sha256(path: str) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


class Instance:
    """A robust independent set instance: a graph and k weight scenarios.

    ``Instance(edges, weights)`` takes the edges as an m x 2 integer array (or
    a SciPy sparse adjacency matrix, whose nonzero entries are the edges) and
    the weights as a k x n integer array, ``weights[s, v]`` the weight of
    vertex v in scenario s. Vertices are numbered 0..n-1. Repeated edges and
    both directions are kept once; a self-loop, a vertex outside 0..n-1 and a
    weight beyond 32 bits raise ValueError.
    """

    def __init__(self, edges: Any, weights: Any, *, name: str = "") -> None:
        rows = _weight_rows(weights)
        u, v = _edge_ends(edges, rows.shape[1])
        self._init(_robust_mis.graph_from_edges(rows, u, v, name))

    def _init(
        self,
        graph: _robust_mis.Graph,
        path: str | None = None,
        format: str = "",
        weights_path: str | None = None,
        labels: list[Hashable] | None = None,
    ) -> None:
        self._graph = graph
        self.path = path
        self.format = format
        self.weights_path = weights_path
        self.labels = labels
        self._sha256 = _file_sha256(path) if path else ""
        self._weights_sha256 = _file_sha256(weights_path) if weights_path else None

    @classmethod
    def from_networkx(
        cls, graph: Any, weights: Sequence[str], *, name: str = ""
    ) -> Instance:
        """The instance of a NetworkX graph: vertex i is ``list(graph)[i]``
        (kept in ``labels``), scenario s takes its weights from the node
        attribute ``weights[s]``. Directions and parallel edges are ignored."""
        labels = list(graph.nodes)
        index = {label: i for i, label in enumerate(labels)}
        rows = np.zeros((len(weights), len(labels)), dtype=np.int64)
        for s, attribute in enumerate(weights):
            for i, label in enumerate(labels):
                try:
                    rows[s, i] = graph.nodes[label][attribute]
                except KeyError:
                    raise ValueError(
                        f"node {label!r} has no weight attribute {attribute!r}"
                    ) from None
        ends = np.fromiter(
            (index[end] for edge in graph.edges() for end in edge[:2]),
            dtype=np.int64,
            count=2 * graph.number_of_edges(),
        ).reshape(-1, 2)
        instance = cls.__new__(cls)
        instance._init(
            _robust_mis.graph_from_edges(rows, ends[:, 0], ends[:, 1], name),
            labels=labels,
        )
        return instance

    @property
    def name(self) -> str:
        return self._graph.name

    @property
    def vertex_count(self) -> int:
        return self._graph.vertex_count

    @property
    def edge_count(self) -> int:
        return self._graph.edge_count

    @property
    def scenario_count(self) -> int:
        return self._graph.scenario_count

    @property
    def vertex_base(self) -> int:
        """The number the instance's file gives its first vertex (1 for DIMACS
        and METIS): sets are shown and read in that numbering."""
        return self._graph.vertex_base

    @property
    def weights(self) -> np.ndarray:
        """The weights, a k x n int32 array (a copy)."""
        return self._graph.weights()

    @property
    def edges(self) -> np.ndarray:
        """The distinct edges {u, v}, u < v, ascending, an m x 2 int32 array
        numbered from 0."""
        return self._graph.edges()

    def __repr__(self) -> str:
        return (
            f"<robust_mis.Instance {self.name!r}: n={self.vertex_count} "
            f"m={self.edge_count} k={self.scenario_count}>"
        )


def read(
    path: PathLike, format: str | None = None, weights: PathLike | None = None
) -> Instance:
    """The instance in the file `path`, read as the program reads it: in
    `format` (instance, dimacs, metis or edge-list; by default by the
    extension), its weights from the file `weights` when named. A file that
    cannot be read raises OSError, a malformed one ValueError, each with the
    program's message."""
    path = os.fspath(path)
    weights_path = os.fspath(weights) if weights is not None else None
    graph = _robust_mis.read_graph(path, format or "", weights_path or "")
    instance = Instance.__new__(Instance)
    instance._init(graph, path, format or "", weights_path)
    return instance


def write(
    instance: Instance,
    path: PathLike,
    format: str | None = None,
    weights: PathLike | None = None,
) -> None:
    """Writes `instance` to `path` in `format` (by default by the extension),
    as convert-instance does; DIMACS holds one scenario's weights and an edge
    list none, so those need the file `weights` for the weight rows."""
    _robust_mis.write_graph(
        instance._graph,
        os.fspath(path),
        format or "",
        os.fspath(weights) if weights is not None else "",
    )
