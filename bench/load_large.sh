#!/usr/bin/env bash
# Loading time and peak resident memory at scale: check-solution loads each
# generated instance (the graph, its adjacency arrays and weights, as the
# program does) and checks a set of one vertex, under /usr/bin/time. Grids with 8
# neighbours and random geometric graphs of average degree 6, three scenarios,
# at 10^5, 10^6 and 10^7 vertices.
#
#   bench/load_large.sh [BUILD_DIR]     (default build)
#
# SIZES (default "100000 1000000 10000000"), FAMILIES (default "grid
# geometric") and SCENARIOS (default 3) shape the run. The files go to a
# temporary directory (OUT=DIR keeps them there instead).
set -euo pipefail
# shellcheck source=bench/large_graphs.sh
. "$(dirname "$0")/large_graphs.sh"

build=${1:-build}
GENERATE=$build/tools/generate-instance
CHECK=$build/tools/check-solution
SIZES=${SIZES:-100000 1000000 10000000}
FAMILIES=${FAMILIES:-grid geometric}
SCENARIOS=${SCENARIOS:-3}
require_programs load_large.sh "$GENERATE" "$CHECK"
open_work_dir
echo 0 >"$work/one.txt"

printf '%-10s %10s %12s %10s %12s %10s\n' family vertices edges "file MB" "load s" "peak MB"
for family in $FAMILIES; do
  for n in $SIZES; do
    file=$work/$family-$n.txt
    family_arguments "$family" "$n"
    [ -s "$file" ] || "$GENERATE" "${args[@]}" --scenarios "$SCENARIOS" --seed 1 >"$file"
    edges=$(head -c 100 "$file" | awk 'NR == 1 { print $2 }')
    vertices=$(head -c 100 "$file" | awk 'NR == 1 { print $1 }')
    /usr/bin/time -f '%e %M' -o "$work/time" "$CHECK" "$file" "$work/one.txt" >/dev/null
    read -r seconds kib <"$work/time"
    printf '%-10s %10s %12s %10d %12s %10d\n' "$family" "$vertices" "$edges" \
      $(($(stat -c %s "$file") / 1000000)) "$seconds" $((kib / 1000))
  done
done
