#!/usr/bin/env bash
# Checks that the includes between the folders of src/ only point down the
# layers: each folder may include itself and the folders listed for it.
# Prints every include that points elsewhere and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
  [model]="model"
  [formats]="model formats"
  [construct]="model construct"
  [operators]="model construct operators"
  [population]="model construct operators population"
  [search]="model construct operators population search"
  [reduce]="model reduce"
  [exact]="model construct operators population reduce exact"
  [methods]="model construct operators population search reduce exact methods"
  [app]="model formats construct operators population search reduce exact methods app"
)
status=0
for folder in src/*/; do
  name=$(basename "$folder")
  if [ -z "${allowed[$name]+set}" ]; then
    echo "src/$name: a folder the layers do not name" >&2
    status=1
    continue
  fi
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
    if [[ " ${allowed[$name]} " != *" $target "* ]]; then
      echo "$line: $name/ may not include $target/" >&2
      status=1
    fi
  done < <(grep -rHn '^#include "[^"/]*/' "$folder" || true)
done
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
