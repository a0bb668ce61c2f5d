#!/usr/bin/python3
"""The cost of a call of robust_mis.solve beyond the run itself, and the
same solve by the program, one process per run, for comparison.

  PYTHONPATH=build/python /usr/bin/python3 bench/python_overhead.py [--build DIR]

Needs a Release build with the module (make python). The instance is small
(50 vertices, about 120 edges, 3 scenarios) and the run short (the tabu method for
one iteration), so that the call's own cost shows. Prints, per call: the
whole call, the run inside it (the record's wall_seconds: from the
extension's entry to the method's end), the difference, which is the
module's overhead (the options, the record and the result), and the time of
the program's process doing the same run.
"""

from __future__ import annotations

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import robust_mis

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OPTIONS = {"method": "tabu", "seed": 1, "tabu_iterations": 1, "solutions": "none"}
ARGUMENTS = ["--method", "tabu", "--seed", "1", "--tabu-iterations", "1"]


def small_instance() -> robust_mis.Instance:
    chance = np.random.default_rng(1)
    pairs = chance.choice(50, size=(400, 2))
    pairs = pairs[pairs[:, 0] != pairs[:, 1]][:120]
    return robust_mis.Instance(pairs, chance.integers(1, 100, size=(3, 50)))


def median_ms(values: list[float]) -> float:
    return 1000 * statistics.median(values)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--calls", type=int, default=2000)
    parser.add_argument("--processes", type=int, default=100)
    args = parser.parse_args()

    instance = small_instance()
    for _ in range(50):
        robust_mis.solve(instance, **OPTIONS)
    calls, runs = [], []
    for _ in range(args.calls):
        started = time.perf_counter()
        result = robust_mis.solve(instance, **OPTIONS)
        calls.append(time.perf_counter() - started)
        runs.append(result.wall_seconds)
    overheads = [call - run for call, run in zip(calls, runs)]
    made = []
    edges, weights = instance.edges, instance.weights
    for _ in range(args.calls):
        started = time.perf_counter()
        robust_mis.Instance(edges, weights)
        made.append(time.perf_counter() - started)

    program = os.path.join(args.build, "src", "robust-mis")
    processes = []
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "small.txt")
        robust_mis.write(instance, path)
        command = [program, path, *ARGUMENTS, "--solutions", "none", "--json"]
        for _ in range(args.processes):
            started = time.perf_counter()
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            processes.append(time.perf_counter() - started)

    print(f"robust_mis {robust_mis.__version__}, {instance!r}, {OPTIONS}")
    print(
        f"solve() call, whole:         {median_ms(calls):8.3f} ms (median of {len(calls)})"
    )
    print(f"  the run inside it:         {median_ms(runs):8.3f} ms")
    print(f"  the call's overhead:       {median_ms(overheads):8.3f} ms")
    print(f"Instance(edges, weights):    {median_ms(made):8.3f} ms")
    print(
        f"the program, one process:    {median_ms(processes):8.3f} ms (median of {len(processes)})"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
