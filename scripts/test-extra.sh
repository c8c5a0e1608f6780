#!/bin/sh
# Test steps beyond ctest of the main build; each script in scripts/extra.d
# runs in name order with the build folder as its argument.
set -e
build="$1"
for s in "$(dirname "$0")"/extra.d/*.sh; do
  [ -f "$s" ] || continue
  echo "== $(basename "$s")"
  sh "$s" "$build"
done
