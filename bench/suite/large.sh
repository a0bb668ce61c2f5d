#!/usr/bin/env bash
# Generates the large tier of the benchmark suite (large.txt) on demand.
#
#   bench/suite/large.sh BUILD_DIR OUT_DIR [PATTERN]
#
# writes OUT_DIR/<name>.txt for every instance of large.txt whose name matches
# the grep pattern PATTERN (default: all), skipping files already there, and
# prints one line per instance: its name, vertex and edge counts and file size.
# The 15 instances take some 3 GB of disk and a few minutes.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: bench/suite/large.sh BUILD_DIR OUT_DIR [PATTERN]" >&2; exit 2; }
build=$1
out=$2
pattern=${3:-.}
generate=$build/tools/generate-instance
recipe=$(dirname "$0")/large.txt
[ -x "$generate" ] || { echo "large.sh: $generate: no such program (build first)" >&2; exit 1; }
mkdir -p "$out"

grep -v '^#' "$recipe" | while read -r name arguments; do
  [ -n "$name" ] || continue
  grep -q -e "$pattern" <<<"$name" || continue
  file=$out/$name.txt
  if [ ! -s "$file" ]; then
    # shellcheck disable=SC2086
    "$generate" $arguments --output "$file.part"
    mv "$file.part" "$file"
  fi
  read -r vertices edges scenarios <"$file"
  printf '%-14s %9s vertices %9s edges %2s scenarios %5d MB\n' "$name" "$vertices" "$edges" \
    "$scenarios" $(($(stat -c %s "$file") / 1000000))
done
