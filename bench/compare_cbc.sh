#!/usr/bin/env bash
# Compares the exact robust solver with CBC on the exported MILP, for a few
# instances made by generate-instance (seed 1, weights 1..100).
#
# usage: bench/compare_cbc.sh [--limit SECONDS] [--build DIR] [--all]
#   --limit S   time limit of each run, for both solvers (default 60)
#   --build D   CMake build directory holding tools/ (default build)
#   --all       also the harder instances (500/50000/10, 300/10000/10,
#               1000/100000/10); expect several minutes per instance
#
# Prints one row per instance: for each solver the best value found, its
# upper bound (equal to the value when proven optimal) and the wall-clock
# seconds. CBC (Debian package coinor-cbc) is optional: without it, its
# columns read "-". Runs one solver at a time.
set -euo pipefail

limit=60
build=build
all=0
while [ $# -gt 0 ]; do
  case "$1" in
    --limit) limit="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --all) all=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

root="$(cd "$(dirname "$0")/.." && pwd)"
tools="$root/$build/tools"
for tool in generate-instance solve-exact; do
  if [ ! -x "$tools/$tool" ]; then
    echo "missing $tools/$tool: build the project first" >&2
    exit 1
  fi
done
have_cbc=0
command -v cbc >/dev/null 2>&1 && have_cbc=1

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# vertices edges scenarios
shapes=("40 200 3" "300 30000 10" "300 20000 10" "200 2000 5")
if [ "$all" = 1 ]; then
  shapes+=("500 50000 10" "300 10000 10" "1000 100000 10")
fi

printf '%-16s | %-30s | %-30s\n' "n/m/k" "exact: value bound seconds" "cbc: value bound seconds"
printf '%-16s-+-%-30s-+-%-30s\n' "----------------" "------------------------------" "------------------------------"
for shape in "${shapes[@]}"; do
  read -r n m k <<<"$shape"
  instance="$work/v${n}e${m}s${k}.txt"
  "$tools/generate-instance" --vertices "$n" --edges "$m" --scenarios "$k" --seed 1 \
      --min-weight 1 --max-weight 100 --output "$instance"

  # The exact solver's last line on standard error:
  #   <status>: value V, bound B, gap G%, N nodes, T s
  line="$("$tools/solve-exact" "$instance" --time-limit "$limit" 2>&1 >/dev/null | tail -n 1)"
  exact="$(sed -E 's/^.*value ([-0-9]+), bound ([-0-9]+), .* ([0-9.]+) s$/\1 \2 \3/' <<<"$line")"

  cbc_result="- - -"
  if [ "$have_cbc" = 1 ]; then
    lp="$work/model.lp"
    "$tools/solve-exact" "$instance" --export-lp "$lp"
    start=$(date +%s.%N)
    out="$(cbc "$lp" sec "$limit" solve 2>&1 || true)"
    end=$(date +%s.%N)
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
    value="$(sed -n -E 's/^Objective value:[[:space:]]+([-0-9.e+]+).*/\1/p' <<<"$out" | tail -n 1)"
    bound="$(sed -n -E 's/^(Upper|Lower) bound:[[:space:]]+([-0-9.e+]+).*/\2/p' <<<"$out" | tail -n 1)"
    if grep -q "Result - Optimal solution found" <<<"$out"; then bound="$value"; fi
    cbc_result="${value:--} ${bound:--} $seconds"
  fi
  printf '%-16s | %-30s | %-30s\n' "$n/$m/$k" "$exact" "$cbc_result"
done
