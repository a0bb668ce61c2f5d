#!/usr/bin/env bash
# Wall time and peak resident memory of generate-instance writing the sparse
# families at scale: grids with 8 neighbours, random geometric graphs of
# average degree 6 and road-like graphs of average degree 2.5, each with three
# scenarios of uniform weights, at 10^5, 10^6 and 10^7 vertices.
#
#   bench/generate_large.sh [BUILD_DIR]     (default build)
#
# SIZES (default "100000 1000000 10000000"), FAMILIES (default "grid geometric
# road") and SCENARIOS (default 3) shape the run. The files go to a temporary
# directory (OUT=DIR keeps them there instead) and are removed at the end; a
# 10^7-vertex grid takes some 600 MB of disk.
set -euo pipefail
# shellcheck source=bench/large_graphs.sh
. "$(dirname "$0")/large_graphs.sh"

build=${1:-build}
GENERATE=$build/tools/generate-instance
SIZES=${SIZES:-100000 1000000 10000000}
FAMILIES=${FAMILIES:-grid geometric road}
SCENARIOS=${SCENARIOS:-3}
require_programs generate_large.sh "$GENERATE"
open_work_dir

printf '| family | vertices | edges | file MB | seconds | peak MB |\n|---|---:|---:|---:|---:|---:|\n'
for n in $SIZES; do
  for family in $FAMILIES; do
    file=$work/$family-$n.txt
    family_arguments "$family" "$n"
    /usr/bin/time -o "$work/time" -f '%e %M' "$GENERATE" "${args[@]}" \
      --scenarios "$SCENARIOS" --seed 1 --output "$file"
    read -r seconds kilobytes <"$work/time"
    read -r vertices edges _ <"$file"
    bytes=$(stat -c %s "$file")
    printf '| %s | %s | %s | %d | %s | %d |\n' "$family" "$vertices" "$edges" \
      $((bytes / 1000000)) "$seconds" $((kilobytes / 1024))
    [ -n "${OUT:-}" ] || rm -f "$file"
  done
done
