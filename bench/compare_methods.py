#!/usr/bin/python3
"""Compares the program's methods (ea, tabu, memetic) on generated instances.

  /usr/bin/python3 bench/compare_methods.py [--build DIR] [--work DIR]

Needs a Release build (default build/) with the program and the data tools.
Instances: the bundled one (data/), and from generate-instance (weights 1..100)
200/2000/5 and 500/50000/10, whose optima --exact proves (once, kept in
WORK/optima.json), and 1000/100000/10, which it cannot prove. Every run is
alone on the machine (no two at once), with --json and a budget out of
reach, so that each method runs for the whole time.

Prints, in Markdown:
  1. for each proven instance, the seeds (of --seeds) whose run of --short
     seconds reaches the optimum, per method, and whether the memetic method
     is better or equal to the ea in every seed;
  2. for 1000/100000/10, the value of each method after --long seconds per
     seed (of --long-seeds), with --exact under the same limit, and the best
     value any run found.
"""

import argparse
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PROVEN = [
    ("bundled 300/30000/10", None),
    ("200/2000/5", (200, 2000, 5, 1)),
    ("500/50000/10", (500, 50000, 10, 1)),
]
LARGE = ("1000/100000/10", (1000, 100000, 10, 1))
METHODS = ["ea", "tabu", "memetic"]


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(command)}\n{result.stderr}")
    return result.stdout


def instance_file(args, shape):
    """The instance file of a shape, generated with its companion when missing."""
    if shape is None:
        return os.path.join(ROOT, "data", "v300e30000s10_1.txt")
    n, m, k, seed = shape
    name = os.path.join(args.work, f"v{n}e{m}s{k}_{seed}.txt")
    companion = os.path.join(args.work, f"G_standard_solutions_v{n}e{m}s{k}_{seed}.txt")
    tools = os.path.join(args.build, "tools")
    if not os.path.exists(name):
        run([os.path.join(tools, "generate-instance"), "--vertices", str(n), "--edges", str(m),
             "--scenarios", str(k), "--seed", str(seed), "--min-weight", "1",
             "--max-weight", "100", "--output", name])
    if not os.path.exists(companion):
        # Each scenario's solve is cut at 3 s; a list need not be optimal.
        run([os.path.join(tools, "build-companion"), name, "--time-limit", "3",
             "--output", companion])
    return name


def record(args, instance, options):
    program = os.path.join(args.build, "src", "robust-mis")
    return json.loads(run([program, "--instance", instance, "--json"] + options))


def method_run(args, instance, method, seed, seconds):
    options = ["--method", method, "--seed", str(seed), "--time-limit", str(seconds)]
    # Budgets out of reach, so that the time limit ends every run.
    options += {"ea": ["--budget"], "tabu": ["--tabu-iterations"],
                "memetic": ["--memetic-generations"]}[method] + ["2147483647"]
    return record(args, instance, options)


def optimum(args, label, instance):
    cache = os.path.join(args.work, "optima.json")
    optima = json.load(open(cache)) if os.path.exists(cache) else {}
    if label not in optima:
        proof = record(args, instance, ["--method", "exact", "--time-limit", "600"])
        if proof["status"] != "optimal":
            sys.exit(f"{label}: --exact did not prove the optimum in 600 s")
        optima[label] = proof["value"]
        json.dump(optima, open(cache, "w"))
    return optima[label]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--work", default="/tmp/robust-mis-compare")
    parser.add_argument("--seeds", type=int, default=10)
    parser.add_argument("--short", type=float, default=1)
    parser.add_argument("--long-seeds", type=int, default=3)
    parser.add_argument("--long", type=float, default=10)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    print(f"## Seeds reaching the proven optimum within {args.short:g} s "
          f"(of {args.seeds})\n")
    print("| instance | optimum | " + " | ".join(METHODS) + " | memetic ≥ ea in every seed |")
    print("|---|---|" + "---|" * len(METHODS) + "---|")
    for label, shape in PROVEN:
        instance = instance_file(args, shape)
        best = optimum(args, label, instance)
        values = {method: [method_run(args, instance, method, seed, args.short)["value"]
                           for seed in range(1, args.seeds + 1)]
                  for method in METHODS}
        hits = [f"{sum(v == best for v in values[m])}/{args.seeds}" for m in METHODS]
        dominates = all(mm >= ea for mm, ea in zip(values["memetic"], values["ea"]))
        print(f"| {label} | {best} | " + " | ".join(hits) +
              f" | {'yes' if dominates else 'no'} |", flush=True)

    label, shape = LARGE
    instance = instance_file(args, shape)
    print(f"\n## {label}: value after {args.long:g} s\n")
    exact = record(args, instance, ["--method", "exact", "--time-limit", str(args.long)])
    rows = []
    for seed in range(1, args.long_seeds + 1):
        rows.append({method: method_run(args, instance, method, seed, args.long)["value"]
                     for method in METHODS})
    best = max([exact["value"]] + [v for row in rows for v in row.values()])
    print("| seed | " + " | ".join(METHODS) + " | exact | best of tabu, memetic ≥ best any |")
    print("|---|" + "---|" * len(METHODS) + "---|---|")
    for seed, row in enumerate(rows, start=1):
        reached = max(row["tabu"], row["memetic"]) >= best
        print(f"| {seed} | " + " | ".join(str(row[m]) for m in METHODS) +
              f" | {exact['value']} | {'yes' if reached else 'no'} |")
    print(f"\nBest value any run found: {best}.")


if __name__ == "__main__":
    main()
