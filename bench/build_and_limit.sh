# Sourced by the exact benches that take "BUILD [--limit SECONDS]".
#
# read_build_and_limit DEFAULT_LIMIT SCRIPT ARGUMENTS...
#   sets `build` to the first argument and `limit` to --limit's value (else
#   DEFAULT_LIMIT); exits with status 2 and a usage line naming SCRIPT on
#   anything else.
read_build_and_limit() {
  limit="$1"
  local script="$2"
  shift 2
  if [ $# -lt 1 ]; then
    echo "usage: $script BUILD [--limit SECONDS]" >&2
    exit 2
  fi
  build="$1"
  shift
  while [ $# -gt 0 ]; do
    case "$1" in
      --limit) limit="$2"; shift 2 ;;
      *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
  done
}
