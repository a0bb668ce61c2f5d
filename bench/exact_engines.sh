#!/usr/bin/env bash
# The exact mode's two searches side by side in one run: for each instance
# made by generate-instance (seed 1, weights 1..100), robust-mis --exact with
# --exact-engine bitset (the search of earlier versions) and reduce (the
# branch and reduce), one after the other, and the engine auto picks. Prints a
# Markdown table of status, value, bound and seconds per engine.
#
# usage: bench/exact_engines.sh BUILD [--limit SECONDS]
#   BUILD      a build directory holding src/robust-mis and tools/generate-instance
#   --limit S  time limit of every run (default 60)
set -euo pipefail

. "$(dirname "$0")/build_and_limit.sh"
read_build_and_limit 60 "$0" "$@"
program="$build/src/robust-mis"
generate="$build/tools/generate-instance"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# "status | value | bound | seconds" of a run record, and the engine.
summary() {
  /usr/bin/python3 -c 'import json, sys
r = json.load(sys.stdin)
print("%s | %d | %d | %.2f" % (r["status"], r["value"], r["bound"], r["wall_seconds"]))'
}
engine() {
  /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["exact_engine"])'
}

echo "| class | bitset: status | value | bound | s | reduce: status | value | bound | s | kernel | auto picks |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
row() {
  local name="$1"
  shift
  local file="$work/$name.txt"
  "$generate" --seed 1 --output "$file" "$@"
  local bitset reduce kernel picked
  bitset=$("$program" "$file" --exact --json --time-limit "$limit" --exact-engine bitset 2>/dev/null | summary)
  local record
  record=$("$program" "$file" --exact --json --time-limit "$limit" --exact-engine reduce 2>/dev/null)
  reduce=$(echo "$record" | summary)
  kernel=$(echo "$record" | /usr/bin/python3 -c 'import json, sys
r = json.load(sys.stdin); print("%d / %d" % (r["kernel_vertices"], r["kernel_edges"]))')
  picked=$("$program" "$file" --exact --json --time-limit 0.01 2>/dev/null | engine)
  echo "| $name | $bitset | $reduce | $kernel | $picked |"
}

for k in 1 3; do
  for d in 3 5 7 10; do
    row "uniform n500 d$d k$k" --vertices 500 --average-degree "$d" --scenarios "$k"
  done
done
row "uniform n200 m2000 k5" --vertices 200 --edges 2000 --scenarios 5
row "uniform n300 m20000 k10" --vertices 300 --edges 20000 --scenarios 10
row "geometric n10^4 d6 k1" --vertices 10000 --family geometric --average-degree 6
row "geometric n10^4 d6 k3" --vertices 10000 --family geometric --average-degree 6 \
  --scenarios 3 --model deviation --deviation 20
row "grid n10^4 k1" --family grid --rows 100 --columns 100
