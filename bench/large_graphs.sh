# shellcheck shell=bash
# Shared by the benchmarks of large sparse graphs (generate_large.sh,
# load_large.sh, reduce_large.sh); sourced, not run.

# Fails unless every program given after the script's name is executable and
# /usr/bin/time is there.
require_programs() {
  local script=$1 program
  shift
  for program in "$@"; do
    [ -x "$program" ] || { echo "$script: $program: no such program (build first)" >&2; exit 1; }
  done
  [ -x /usr/bin/time ] || { echo "$script: /usr/bin/time is needed (Debian package time)" >&2; exit 1; }
}

# Sets `work` to OUT when given (made if missing, kept), else to a temporary
# directory removed on exit.
open_work_dir() {
  if [ -n "${OUT:-}" ]; then
    work=$OUT
    mkdir -p "$work"
  else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
  fi
}

# Sets `args` to the generate-instance arguments of a family at n vertices
# (a grid: the nearest square).
# shellcheck disable=SC2034  # args is the caller's
family_arguments() {
  local family=$1 n=$2
  case $family in
    grid)
      local side
      side=$(awk -v n="$n" 'BEGIN { printf "%d", sqrt(n) + 0.5 }')
      args=(--family grid --rows "$side" --columns "$side") ;;
    geometric) args=(--family geometric --vertices "$n" --average-degree 6) ;;
    road) args=(--family road --vertices "$n" --average-degree 2.5) ;;
    *) echo "unknown family $family" >&2; exit 1 ;;
  esac
}
