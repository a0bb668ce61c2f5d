#!/usr/bin/env bash
# Measures how far past its --time-limit each mode runs: the wall time of a
# run minus the time that loading the instance takes, minus the limit.
#
#   bench/time_limit_overrun.sh [BUILD_DIR]     (default build)
#
# The instance is generated with BUILD_DIR/tools/generate-instance (by default
# 20000 vertices, 200000 edges, 10 scenarios, seed 1) together with a
# companion file for the search and --exact. The modes: the search
# (robust-mis), the tabu and memetic methods, robust-mis --exact, solve-exact and build-companion, whose
# limit holds per scenario (its figures are per scenario: the overrun of the
# whole run divided by the scenario count). Loading is timed as a robust-mis --exact run that stops at once for
# want of its companion file, right after reading the instance.
#
# Other binaries, for instance those of an older build, are measured with
#   PROGRAM=... SOLVE_EXACT=... BUILD_COMPANION=... bench/time_limit_overrun.sh
# and the run is shaped with LIMITS (default "0.1 0.5 1 3"), RUNS (3), MODES
# ("search tabu memetic exact solve-exact build-companion"), VERTICES, EDGES, SCENARIOS and
# SEED. Times come from hyperfine (Debian package hyperfine, which make bench
# installs) when it is there, else from the clock around each run.
set -euo pipefail

build=${1:-build}
PROGRAM=${PROGRAM:-$build/src/robust-mis}
SOLVE_EXACT=${SOLVE_EXACT:-$build/tools/solve-exact}
BUILD_COMPANION=${BUILD_COMPANION:-$build/tools/build-companion}
GENERATE=$build/tools/generate-instance
LIMITS=${LIMITS:-0.1 0.5 1 3}
RUNS=${RUNS:-3}
MODES=${MODES:-search tabu memetic exact solve-exact build-companion}
VERTICES=${VERTICES:-20000}
EDGES=${EDGES:-200000}
SCENARIOS=${SCENARIOS:-10}
SEED=${SEED:-1}

for binary in "$PROGRAM" "$SOLVE_EXACT" "$BUILD_COMPANION" "$GENERATE"; do
  [ -x "$binary" ] || { echo "time_limit_overrun.sh: $binary: no such program (build first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
instance=$work/v${VERTICES}e${EDGES}s${SCENARIOS}.txt
"$GENERATE" --vertices "$VERTICES" --edges "$EDGES" --scenarios "$SCENARIOS" --seed "$SEED" \
  >"$instance"
# A companion file made quickly: any independent sets will do for timing. With
# many scenarios it is left empty (k empty lists), as building it would take
# longer than the whole measurement.
companion=$work/G_standard_solutions_$(basename "$instance")
if [ "$SCENARIOS" -le 100 ]; then
  "$build/tools/build-companion" "$instance" --time-limit 0.05 >"$companion" 2>/dev/null
else
  : >"$companion"
fi

# Prints the mean and the largest wall seconds of a command over $2 runs.
measure() {
  local runs=$2
  if command -v hyperfine >/dev/null; then
    hyperfine -N -i --runs "$runs" --export-csv "$work/times.csv" "$1" >/dev/null 2>&1
    awk -F, 'NR == 2 { printf "%.3f %.3f\n", $2, $8 }' "$work/times.csv"
  else
    local i start end
    for ((i = 0; i < runs; i++)); do
      start=$(date +%s%N)
      $1 >/dev/null 2>&1 || true
      end=$(date +%s%N)
      echo $(((end - start) / 1000))
    done | awk '{ sum += $1; if ($1 > most) most = $1 }
                END { printf "%.3f %.3f\n", sum / NR / 1e6, most / 1e6 }'
  fi
}

read -r load _ < <(measure "$PROGRAM --exact --solutions $work/missing --instance $instance" 10)
echo "instance: $VERTICES vertices, $EDGES edges, $SCENARIOS scenarios (seed $SEED); loading ${load} s"
echo "overrun = wall - loading - limit (build-companion: per scenario), mean and worst of $RUNS runs"
printf '%-16s %7s %9s %9s %10s %10s %9s\n' mode limit wall_mean wall_max overrun worst "worst_%"

for mode in $MODES; do
  for limit in $LIMITS; do
    scenarios=1
    case $mode in
      search)
        command="$PROGRAM --seed 1 --budget 2000000000 --time-limit $limit --instance $instance" ;;
      tabu | memetic)
        command="$PROGRAM --method $mode --seed 1 --time-limit $limit --instance $instance" ;;
      exact) command="$PROGRAM --exact --time-limit $limit --instance $instance" ;;
      solve-exact) command="$SOLVE_EXACT $instance --time-limit $limit" ;;
      build-companion)
        command="$BUILD_COMPANION $instance --time-limit $limit"
        scenarios=$SCENARIOS ;;
      *) echo "time_limit_overrun.sh: unknown mode $mode" >&2; exit 2 ;;
    esac
    read -r mean most < <(measure "$command" "$RUNS")
    awk -v mode="$mode" -v limit="$limit" -v mean="$mean" -v most="$most" -v load="$load" \
      -v k="$scenarios" 'BEGIN {
        over = (mean - load - k * limit) / k
        worst = (most - load - k * limit) / k
        printf "%-16s %7s %9.3f %9.3f %10.3f %10.3f %8.1f%%\n",
               mode, limit, mean, most, over, worst, 100 * worst / limit
      }'
  done
done
