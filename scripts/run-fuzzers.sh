#!/usr/bin/env bash
# Runs each fuzz target for the given number of seconds, one after another,
# over its committed seed corpus; new inputs and findings go to
# fuzz/corpus-work/. Prints libFuzzer's final statistics for each target and
# fails on the first finding, showing the end of that target's log.
# Usage: scripts/run-fuzzers.sh SECONDS BINARY_DIR TARGET...
set -euo pipefail
seconds=$1
binaries=$2
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$root/fuzz/corpus-work"
for target in "$@"; do
  mkdir -p "$work/$target"
  options=(-max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10
           -artifact_prefix="$work/$target-")
  # The targets that decode an instance from the bytes read a few hundred.
  case "$target" in
    search_fuzzer) options+=(-max_len=1024) ;;
    exact_fuzzer) options+=(-max_len=512) ;;
  esac
  log="$work/$target.log"
  echo "== fuzzing $target for $seconds s"
  if ! "$binaries/$target" "${options[@]}" "$work/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target found a problem; the input is saved under $work/$target-*" >&2
    exit 1
  fi
  grep -E '^(Done|stat::)' "$log"
done
