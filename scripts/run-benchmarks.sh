#!/bin/sh
# Runs every benchmark binary of the build.
set -e
build="$1"
for b in "$build"/bench/*/*_bench; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b"
done
