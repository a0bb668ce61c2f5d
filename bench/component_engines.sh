#!/usr/bin/env bash
# The branch and reduce alone against the automatic choice, which hands the
# small dense components that fall apart in its search to the bit-set search,
# on dense clusters inside a sparse graph (bench/dense_clusters.py: a
# geometric graph of 5000 vertices and average degree 4, three clusters tied
# to it by two edges each or apart, one scenario, weights 1..100, seed 1).
# More than 4096 vertices, so that auto runs the branch and reduce. Each run
# once, `robust-mis FILE --exact --time-limit LIMIT` under /usr/bin/time.
# Prints a Markdown table: per engine status, value, bound, process seconds,
# and the components the bit-set search solved.
#
# usage: bench/component_engines.sh BUILD [--limit SECONDS]
#   BUILD      a build directory holding src/robust-mis
#   --limit S  time limit of every run (default 30)
# SIZES, DENSITIES and TIES (space-separated) choose the clusters; PROGRAM
# runs another robust-mis than BUILD's.
set -euo pipefail

. "$(dirname "$0")/build_and_limit.sh"
read_build_and_limit 30 "$0" "$@"
program="${PROGRAM:-$build/src/robust-mis}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# "status | value | bound | seconds | components" of a run: the record on
# standard output, /usr/bin/time's seconds on the last line of `times`.
summary() {
  local record="$1" times="$2"
  /usr/bin/python3 -c 'import json, sys
r = json.loads(sys.argv[1])
seconds = open(sys.argv[2]).read().split()[-1]
c = r["bitset_components"]
print("%s | %d | %d | %s | %s" % (r["status"], r["value"], r["bound"], seconds,
                                  "-" if c is None else c))' "$record" "$times"
}

run() {
  local file="$1" engine="$2" record
  record=$(/usr/bin/time -f "%e" -o "$work/time" "$program" "$file" --exact --json \
    --time-limit "$limit" --exact-engine "$engine" 2>/dev/null)
  summary "$record" "$work/time"
}

echo "| clusters | ties | reduce: status | value | bound | s | bit-set parts | auto: status | value | bound | s | bit-set parts |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
for size in ${SIZES:-60 150 300}; do
  for density in ${DENSITIES:-0.2 0.5 0.9}; do
    for ties in ${TIES:-2}; do
      file="$work/c$size-$density-$ties.txt"
      /usr/bin/python3 "$here/dense_clusters.py" --sparse 5000 --degree 4 --clusters 3 \
        --size "$size" --density "$density" --ties "$ties" --seed 1 >"$file"
      echo "| 3 x $size at $density | $ties | $(run "$file" reduce) | $(run "$file" auto) |"
    done
  done
done
