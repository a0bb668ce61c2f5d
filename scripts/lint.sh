#!/usr/bin/env bash
# clang-tidy over the sources in src/, with the checks and naming rules of
# .clang-tidy, which turns every finding into an error.
# Usage: scripts/lint.sh BUILD_DIR JOBS   (BUILD_DIR holds compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
find src -name '*.cpp' -print0 | sort -z |
  xargs -0 -P "$jobs" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1 || status=$?
# Counts of the warnings suppressed in system headers are noise.
grep -v '^[0-9]* warnings\? generated\.$' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "clang-tidy found problems in src/" >&2
  exit 1
fi
echo "clang-tidy: no findings in src/"
