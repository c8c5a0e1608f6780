#!/bin/sh
# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (signed overflow and float-to-int overflow
# included); any report fails the run.
set -e
build="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
san="${build}-sanitize"
cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARENDO_SANITIZE=ON \
  -DMARENDO_BENCH=OFF >/dev/null
cmake --build "$san" -j "$(nproc 2>/dev/null || echo 2)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$san" && ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 900
