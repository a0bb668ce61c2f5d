#!/usr/bin/env bash
# Measures how soon each method answers SIGINT: the program is started, given
# DELAY seconds, interrupted, and the time from the signal to its exit is
# printed with its status and peak resident memory.
#
#   bench/stop_signal_latency.sh [BUILD_DIR]     (default build)
#
# Instances come from BUILD_DIR/tools/generate-instance; by default the largest
# shapes docs/limits.md allows: 65536 vertices with 200000 edges and 2 scenarios,
# and 32 vertices with 100 edges and 65536 scenarios. Shape a run with
# SHAPES ("VERTICES/EDGES/SCENARIOS ..."), METHODS ("ea tabu memetic exact"),
# DELAYS ("0.5 3": seconds after the start, so during loading or set-up and
# later) and SIGNAL (INT). Every run has a time limit of 120 s, in case a
# signal is lost. Another program: PROGRAM=... bench/stop_signal_latency.sh
set -euo pipefail
# Job control, so that the programs started in the background do not ignore
# SIGINT as a non-interactive shell's background jobs do.
set -m

build=${1:-build}
PROGRAM=${PROGRAM:-$build/src/robust-mis}
GENERATE=$build/tools/generate-instance
SHAPES=${SHAPES:-65536/200000/2 32/100/65536}
METHODS=${METHODS:-ea tabu memetic exact}
DELAYS=${DELAYS:-0.5 3}
SIGNAL=${SIGNAL:-INT}

for binary in "$PROGRAM" "$GENERATE"; do
  [ -x "$binary" ] || { echo "stop_signal_latency.sh: $binary: no such program (build first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-22s %-8s %6s %9s %7s %10s  %s\n' instance method delay answer status peak_MB note
for shape in $SHAPES; do
  IFS=/ read -r n m k <<<"$shape"
  instance=$work/v${n}e${m}s${k}.txt
  "$GENERATE" --vertices "$n" --edges "$m" --scenarios "$k" --seed 1 --output "$instance"
  for method in $METHODS; do
    for delay in $DELAYS; do
      /usr/bin/time -f '%M' -o "$work/peak" \
        "$PROGRAM" --method "$method" --solutions none --seed 1 --time-limit 120 "$instance" \
        >/dev/null 2>"$work/err" &
      pid=$!
      sleep "$delay"
      sent=$(date +%s%N)
      # /usr/bin/time passes the signal on to the program it runs.
      kill -s "$SIGNAL" "$(pgrep -P "$pid" || echo "$pid")" 2>/dev/null || true
      status=0
      wait "$pid" || status=$?
      ended=$(date +%s%N)
      note=$( (grep -v "^robust-mis: seed" "$work/err" || true) | tail -1 | cut -c1-60)
      awk -v s="$shape" -v me="$method" -v d="$delay" -v a="$(((ended - sent) / 1000))" \
        -v st="$status" -v kb="$(tail -1 "$work/peak")" -v note="$note" 'BEGIN {
          printf "%-22s %-8s %6s %8.3fs %7s %10.0f  %s\n", s, me, d, a / 1e6, st, kb / 1024, note
        }'
    done
  done
done
