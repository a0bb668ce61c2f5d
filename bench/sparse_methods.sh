#!/usr/bin/env bash
# Values of tabu and memetic on sparse structured graphs of 10^3 to 10^4
# vertices (geometric, grid with 8 neighbours, road-like; 1 and 3 scenarios of
# the deviation model), one run per method at a time limit, seed 1, without a
# companion; and the iterations per second of tabu on a grid of 10^4 vertices
# and on a larger one of the same family (from the wall time of two budgets).
# Usage: bench/sparse_methods.sh BUILD [SECONDS] [LARGE_SIDE]
#   BUILD: a Release build directory with src/robust-mis and
#   tools/generate-instance; SECONDS: the time limit (default 10);
#   LARGE_SIDE: the side of the larger grid (default 256: 65536 vertices).
set -euo pipefail
build=$1
seconds=${2:-10}
side=${3:-256}
program=$build/src/robust-mis
generate=$build/tools/generate-instance
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

for k in 1 3; do
  "$generate" --family geometric --vertices 1000 --average-degree 6 --scenarios $k \
    --model deviation --seed 5 >"$dir/geo1k-k$k.txt"
  "$generate" --family grid --rows 40 --columns 50 --scenarios $k --model deviation \
    --seed 1 >"$dir/grid2k-k$k.txt"
  "$generate" --family geometric --vertices 5000 --average-degree 6 --scenarios $k \
    --model deviation --seed 3 >"$dir/geo5k-k$k.txt"
  "$generate" --family road --vertices 8000 --scenarios $k --model deviation --seed 4 \
    >"$dir/road8k-k$k.txt"
  "$generate" --family grid --rows 100 --columns 100 --scenarios $k --model deviation \
    --seed 2 >"$dir/grid10k-k$k.txt"
done

value() {
  "$program" --instance "$1" --solutions none --seed 1 --json "${@:2}" 2>/dev/null |
    python3 -c 'import json, sys; d = json.load(sys.stdin); print(d["value"], d["generations"])'
}

echo "instance method value generations"
for name in geo1k-k1 geo1k-k3 grid2k-k1 grid2k-k3 geo5k-k1 geo5k-k3 road8k-k1 road8k-k3 \
  grid10k-k1 grid10k-k3; do
  for method in tabu memetic; do
    echo "$name $method $(value "$dir/$name.txt" --method $method --time-limit "$seconds")"
  done
done

# Iterations per second: the difference of two budgets, so that loading and
# the set-up cancel out.
"$generate" --family grid --rows 100 --columns 100 --scenarios 3 --model deviation --seed 6 \
  >"$dir/small.txt"
"$generate" --family grid --rows "$side" --columns "$side" --scenarios 3 --model deviation \
  --seed 6 >"$dir/large.txt"
wall() {
  /usr/bin/time -f %e "$program" --instance "$1" --solutions none --seed 1 --method tabu \
    --tabu-iterations "$2" 2>&1 >/dev/null | tail -1
}
for instance in small large; do
  short=$(wall "$dir/$instance.txt" 100000)
  long=$(wall "$dir/$instance.txt" 1100000)
  python3 -c "print('$instance grid: %.0f iterations per second' % (1e6 / ($long - $short)))"
done
