#!/bin/sh
# Test steps beyond ctest of the main build: each script in scripts/extra.d
# runs in name order with the build folder as its argument. A step that
# fails does not stop the others: the failed ones are named at the end, and
# the exit status is 1 when there is any.
build="$1"
passed=0
failed=""
for s in "$(dirname "$0")"/extra.d/*.sh; do
  [ -f "$s" ] || continue
  name="$(basename "$s")"
  echo "== $name"
  start=$(date +%s)
  if sh "$s" "$build"; then
    passed=$((passed + 1))
    echo "== $name passed in $(($(date +%s) - start)) s"
  else
    failed="$failed $name"
    echo "== $name FAILED in $(($(date +%s) - start)) s"
  fi
done
set -- $failed
echo "extra: $passed passed, $# failed"
[ $# = 0 ] || { echo "failed:$failed"; exit 1; }
