#!/usr/bin/env bash
# Peak memory and wall time of every method at the largest shapes docs/limits.md
# allows, each run given a short time limit: what the table of extremes in
# bench/results.md quotes.
#
#   bench/extremes.sh [BUILD_DIR]     (default build)
#
# SHAPES ("VERTICES/EDGES/SCENARIOS ...", default the largest graph with few
# scenarios, the most scenarios on a small graph, and a dense graph),
# METHODS ("ea tabu memetic exact") and LIMIT (seconds, default 1) shape the
# run. Loading is timed as a tabu run with a limit of a millisecond, which
# stops as soon as its set-up asks. Another program: PROGRAM=... bench/extremes.sh
set -euo pipefail

build=${1:-build}
PROGRAM=${PROGRAM:-$build/src/robust-mis}
GENERATE=$build/tools/generate-instance
SHAPES=${SHAPES:-65536/200000/2 65536/10000000/2 32/100/65536 2000/1000000/100}
METHODS=${METHODS:-ea tabu memetic exact}
LIMIT=${LIMIT:-1}

for binary in "$PROGRAM" "$GENERATE"; do
  [ -x "$binary" ] || { echo "extremes.sh: $binary: no such program (build first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the wall seconds and the peak resident MB of a command.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.2f %.0f\n", $1, $2 / 1024 }' "$work/time"
}

printf '%-20s %8s %-8s %9s %9s %8s\n' instance file_MB method load_s wall_s peak_MB
for shape in $SHAPES; do
  IFS=/ read -r n m k <<<"$shape"
  instance=$work/v${n}e${m}s${k}.txt
  "$GENERATE" --vertices "$n" --edges "$m" --scenarios "$k" --seed 1 --output "$instance"
  size=$(($(stat -c %s "$instance") / 1048576))
  read -r load _ < <(measure "$PROGRAM" --method tabu --solutions none --time-limit 0.001 \
    "$instance")
  for method in $METHODS; do
    read -r wall peak < <(measure "$PROGRAM" --method "$method" --solutions none --seed 1 \
      --time-limit "$LIMIT" "$instance")
    printf '%-20s %8s %-8s %9s %9s %8s\n' "$shape" "$size" "$method" "$load" "$wall" "$peak"
  done
  rm -f "$instance"
done
