#!/usr/bin/env bash
# The exact mode's speed-up on several threads: for each instance made by
# generate-instance (seed 1, weights 1..100), solve-exact with --threads 1,
# then with each further count, one run at a time. Prints a Markdown table:
# per thread count the seconds and nodes of its status line, and the
# speed-up against one thread. The values must agree; the script stops
# when they do not.
#
# usage: bench/exact_threads.sh TOOLS [--threads "2 3 4"] [--limit SECONDS]
#   TOOLS          a directory holding solve-exact and generate-instance,
#                  e.g. build/tools
#   --threads L    the thread counts besides 1 (default "2")
#   --limit S      time limit of each solve (default 300); a solve that
#                  meets it shows its status in place of the seconds
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 TOOLS [--threads \"2 3 4\"] [--limit SECONDS]" >&2
  exit 2
fi
tools="$1"
shift
counts="2"
limit=300
while [ $# -gt 0 ]; do
  case "$1" in
    --threads) counts="$2"; shift 2 ;;
    --limit) limit="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
for tool in solve-exact generate-instance; do
  if [ ! -x "$tools/$tool" ]; then
    echo "missing $tools/$tool" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# "status value seconds nodes" from a status line.
summary() {
  sed -E 's/^solve-exact: ([a-z ]+), value (-?[0-9]+), bound -?[0-9]+, gap [0-9.]+%, ([0-9]+) nodes, ([0-9.]+) s$/\1|\2|\4|\3/'
}

header="| class (n / m / k) | 1 thread: s | nodes |"
rule="|---|---|---|"
for t in $counts; do
  header="$header $t threads: s | nodes | speed-up |"
  rule="$rule---|---|---|"
done
echo "$header"
echo "$rule"
row() {
  local n=$1 m=$2 k=$3
  local file="$work/g${n}_${m}_${k}.txt"
  "$tools/generate-instance" --vertices "$n" --edges "$m" --scenarios "$k" --seed 1 \
    --output "$file"
  local one status value seconds nodes
  one=$("$tools/solve-exact" "$file" --time-limit "$limit" 2>&1 >/dev/null | summary)
  IFS='|' read -r status value seconds nodes <<<"$one"
  local line="| $n / $m / $k | ${status/optimal/$seconds} | $nodes |"
  local base=$seconds
  for t in $counts; do
    local other s2 v2 sec2 nodes2
    other=$("$tools/solve-exact" "$file" --time-limit "$limit" --threads "$t" 2>&1 >/dev/null |
      summary)
    IFS='|' read -r s2 v2 sec2 nodes2 <<<"$other"
    if [ "$status" = optimal ] && [ "$s2" = optimal ] && [ "$v2" != "$value" ]; then
      echo "$n / $m / $k: $t threads give $v2, one thread $value" >&2
      exit 1
    fi
    line="$line ${s2/optimal/$sec2} | $nodes2 | $(awk -v a="$base" -v b="$sec2" 'BEGIN { printf "%.2f", a / b }') |"
  done
  echo "$line"
}

row 300 20000 10
row 500 50000 10
row 200 2000 5
row 300 10000 10
row 500 750 1
row 500 750 3
