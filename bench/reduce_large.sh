#!/usr/bin/env bash
# The exact mode's branch and reduce on large sparse graphs under a time
# limit: how far past the limit the run ends (on the run's clock, from the
# status line, and for the whole process) and its peak resident memory.
# robust-mis FILE --exact --time-limit S under /usr/bin/time, on grids with 8
# neighbours and random geometric graphs of average degree 6, three scenarios
# (deviation model, 20%), seed 1.
#
#   bench/reduce_large.sh [BUILD_DIR]     (default build)
#
# SIZES (default "1000000"), FAMILIES (default "grid geometric"), LIMITS
# (default "20 60") and SCENARIOS (default 3) shape the run; PROGRAM=... times
# another binary. The files go to a temporary directory (OUT=DIR keeps them
# there instead, and reuses those already made).
set -euo pipefail
# shellcheck source=bench/large_graphs.sh
. "$(dirname "$0")/large_graphs.sh"

build=${1:-build}
PROGRAM=${PROGRAM:-$build/src/robust-mis}
GENERATE=$build/tools/generate-instance
SIZES=${SIZES:-1000000}
FAMILIES=${FAMILIES:-grid geometric}
LIMITS=${LIMITS:-20 60}
SCENARIOS=${SCENARIOS:-3}
require_programs reduce_large.sh "$GENERATE" "$PROGRAM"
open_work_dir

echo "| graph | vertices | limit s | run ends s | process s | peak MB | nodes | gap |"
echo "|---|---|---|---|---|---|---|---|"
for family in $FAMILIES; do
  for n in $SIZES; do
    file=$work/$family-$n-k$SCENARIOS.txt
    family_arguments "$family" "$n"
    [ -s "$file" ] || "$GENERATE" "${args[@]}" --scenarios "$SCENARIOS" --model deviation \
      --deviation 20 --seed 1 --output "$file"
    vertices=$(head -c 100 "$file" | awk 'NR == 1 { print $1 }')
    for limit in $LIMITS; do
      /usr/bin/time -f '%e %M' -o "$work/time" "$PROGRAM" "$file" --exact --time-limit "$limit" \
        >/dev/null 2>"$work/status"
      read -r seconds kib <"$work/time"
      # robust-mis: <status>, value V, bound B, gap G%, N nodes, T s
      line=$(grep '^robust-mis: ' "$work/status" | tail -n 1)
      ends=$(sed -E 's/.*, ([0-9.]+) s$/\1/' <<<"$line")
      nodes=$(sed -E 's/.*, ([0-9]+) nodes,.*/\1/' <<<"$line")
      gap=$(sed -E 's/.*gap ([0-9.]+%).*/\1/' <<<"$line")
      echo "| $family | $vertices | $limit | $ends | $seconds | $((kib / 1000)) | $nodes | $gap |"
    done
  done
done
