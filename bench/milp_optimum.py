#!/usr/bin/python3
"""Solves an instance's robust problem as a MILP with HiGHS (SciPy's milp).

    maximise t  subject to  t <= sum of w_s(v) x_v for every scenario s,
                            x_u + x_v <= 1 for every edge uv, x binary.

A second opinion on the exact mode's figures: prints the optimum (or the best
value and bound at the time limit) and the seconds, and with --solution FILE
writes the vertices of the set found, one a line. Reads the instance format
(docs/formats.md) only.

    bench/milp_optimum.py inst.txt --limit 600 --solution opt.txt
"""

import argparse
import sys
import time

import numpy as np
import scipy.sparse as sparse
from scipy.optimize import Bounds, LinearConstraint, milp


def read_instance(path: str) -> tuple[int, np.ndarray, np.ndarray]:
    """The vertex count, the edges (m x 2) and the weights (k x n)."""
    with open(path, encoding="ascii") as file:
        n, m, k = (int(field) for field in file.readline().split())
        edges = np.array(
            [[int(field) for field in file.readline().split()[1:3]] for _ in range(m)],
            dtype=np.int64,
        ).reshape(m, 2)
        weights = np.array(
            [[float(field) for field in file.readline().split()] for _ in range(k)]
        ).reshape(k, n)
    return n, edges, weights


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("instance")
    parser.add_argument("--limit", type=float, default=600.0, help="seconds (default 600)")
    parser.add_argument("--solution", help="file for the set found")
    arguments = parser.parse_args()

    n, edges, weights = read_instance(arguments.instance)
    m, k = len(edges), len(weights)
    # Variables: x_0 .. x_{n-1}, then t.
    rows = np.repeat(np.arange(m), 2)
    edge_rows = sparse.csr_matrix((np.ones(2 * m), (rows, edges.ravel())), shape=(m, n + 1))
    scenario_rows = sparse.hstack([sparse.csr_matrix(-weights), np.ones((k, 1))])
    constraints = LinearConstraint(
        sparse.vstack([edge_rows, scenario_rows]).tocsr(),
        np.full(m + k, -np.inf),
        np.concatenate([np.ones(m), np.zeros(k)]),
    )
    objective = np.zeros(n + 1)
    objective[-1] = -1.0
    started = time.monotonic()
    result = milp(
        objective,
        constraints=constraints,
        integrality=np.concatenate([np.ones(n), [0]]),
        bounds=Bounds(
            np.concatenate([np.zeros(n), [-np.inf]]), np.concatenate([np.ones(n), [np.inf]])
        ),
        options={"time_limit": arguments.limit, "mip_rel_gap": 0.0},
    )
    seconds = time.monotonic() - started
    if result.x is None:
        print(f"{arguments.instance}: no set found ({result.message})", file=sys.stderr)
        return 1
    chosen = [v for v in range(n) if result.x[v] > 0.5]
    value = int(min(weights[:, chosen].sum(axis=1))) if chosen else 0
    bound = -getattr(result, "mip_dual_bound", -value)
    status = "optimal" if result.status == 0 else "time limit"
    print(f"{arguments.instance}: {status}, value {value}, bound {bound:.0f}, {seconds:.1f} s")
    if arguments.solution:
        with open(arguments.solution, "w", encoding="ascii") as file:
            file.writelines(f"{v}\n" for v in chosen)
    return 0


if __name__ == "__main__":
    sys.exit(main())
