#!/usr/bin/python3
"""Writes an instance with dense clusters inside a sparse graph, one scenario.

The sparse part is a random geometric graph in the unit square (each vertex
joined to the others within the radius that gives the asked average degree);
each cluster is a random graph of its own density, tied to the sparse part by
`--ties` edges from distinct cluster vertices (0: a separate component).
Weights are drawn from 1..100. The instance goes to standard output in the
instance format (docs/formats.md).

    bench/dense_clusters.py --sparse 3000 --degree 4 --clusters 5 \
        --size 150 --density 0.5 --ties 2 --seed 1 > inst.txt
"""

import argparse
import math
import random
import sys


def geometric_edges(rng: random.Random, n: int, degree: float) -> list[tuple[int, int]]:
    points = [(rng.random(), rng.random()) for _ in range(n)]
    # The expected degree of a vertex within radius r is about (n - 1) pi r^2.
    radius = math.sqrt(degree / (math.pi * max(n - 1, 1)))
    cells = max(1, int(1 / radius))
    grid: dict[tuple[int, int], list[int]] = {}
    for v, (x, y) in enumerate(points):
        grid.setdefault((int(x * cells), int(y * cells)), []).append(v)
    edges = []
    for v, (x, y) in enumerate(points):
        cx, cy = int(x * cells), int(y * cells)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for u in grid.get((cx + dx, cy + dy), []):
                    if u > v and (points[u][0] - x) ** 2 + (points[u][1] - y) ** 2 <= radius**2:
                        edges.append((v, u))
    return edges


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sparse", type=int, default=3000, help="vertices of the sparse part")
    parser.add_argument("--degree", type=float, default=4, help="its average degree")
    parser.add_argument("--clusters", type=int, default=5)
    parser.add_argument("--size", type=int, default=150, help="vertices per cluster")
    parser.add_argument("--density", type=float, default=0.5, help="edge density of a cluster")
    parser.add_argument("--ties", type=int, default=2, help="edges from a cluster to the rest")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if min(args.sparse, args.clusters, args.size, args.ties) < 0 or not 0 <= args.density <= 1:
        parser.error("counts must be 0 or more and the density within 0..1")
    if args.ties > 0 and args.sparse == 0:
        parser.error("ties need a sparse part")

    rng = random.Random(args.seed)
    edges = geometric_edges(rng, args.sparse, args.degree)
    n = args.sparse
    for _ in range(args.clusters):
        first = n
        n += args.size
        for a in range(first, n):
            for b in range(a + 1, n):
                if rng.random() < args.density:
                    edges.append((a, b))
        ends = rng.sample(range(first, n), min(args.ties, args.size))
        for v in ends:
            edges.append((v, rng.randrange(args.sparse)))
    weights = [rng.randint(1, 100) for _ in range(n)]

    out = sys.stdout
    out.write(f"{n} {len(edges)} 1\n")
    out.write("".join(f"e {u} {v}\n" for u, v in edges))
    out.write(" ".join(map(str, weights)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
