#!/usr/bin/env bash
# The exact mode's classes, two builds side by side in one run: for each
# instance made by generate-instance (seed 1, weights 1..100), solve-exact of
# the old build, then of the new one, with the same options. Prints a
# Markdown table: per build the status, the value, the bound, the gap and the
# seconds of its status line, and the new build's seconds as a share of the
# old one's.
#
# usage: bench/exact_classes.sh OLD_TOOLS NEW_TOOLS [--limit SECONDS]
#   OLD_TOOLS, NEW_TOOLS  directories holding solve-exact (NEW_TOOLS also
#                         generate-instance), e.g. a build of main and build/tools
#   --limit S             time limit of the classes meant to be proven
#                         (default 120); the sparse ones get 30 s, and two rows
#                         measure the bound at a fixed limit (60 s and 1 s)
# Runs one solver at a time; expect some 15 minutes with the defaults.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_TOOLS NEW_TOOLS [--limit SECONDS]" >&2
  exit 2
fi
old="$1"
new="$2"
shift 2
limit=120
while [ $# -gt 0 ]; do
  case "$1" in
    --limit) limit="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
for tool in "$old/solve-exact" "$new/solve-exact" "$new/generate-instance"; do
  if [ ! -x "$tool" ]; then
    echo "missing $tool" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# "status value bound gap seconds" from a status line.
summary() {
  sed -E 's/^solve-exact: ([a-z ]+), value (-?[0-9]+), bound (-?[0-9]+), gap ([0-9.]+%), [0-9]+ nodes, ([0-9.]+) s$/\1 | \2 | \3 | \4 | \5/'
}

echo "| class (n / m / k) | options | old: status | value | bound | gap | s | new: status | value | bound | gap | s | new / old |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
row() {
  local n=$1 m=$2 k=$3
  shift 3
  local file="$work/g${n}_${m}_${k}.txt"
  [ -f "$file" ] || "$new/generate-instance" --vertices "$n" --edges "$m" --scenarios "$k" \
    --seed 1 --output "$file"
  local before after
  before=$("$old/solve-exact" "$file" "$@" 2>&1 >/dev/null | summary)
  after=$("$new/solve-exact" "$file" "$@" 2>&1 >/dev/null | summary)
  local ratio
  ratio=$(awk -v a="${before##*| }" -v b="${after##*| }" 'BEGIN { printf "%.2f", b / a }')
  echo "| $n / $m / $k | $* | $before | $after | $ratio |"
}

row 300 20000 10
row 500 50000 10 --time-limit "$limit"
row 200 2000 5 --time-limit "$limit"
row 300 10000 10 --time-limit "$limit"
for k in 1 3; do
  for m in 750 2500; do
    row 500 "$m" "$k" --time-limit 30
    row 500 "$m" "$k" --time-limit 30 --canonical
  done
done
row 1000 100000 10 --time-limit 60
row 500 50000 10 --time-limit 1
