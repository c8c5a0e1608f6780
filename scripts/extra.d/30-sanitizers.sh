#!/bin/sh
# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (signed overflow and float-to-int overflow
# included), then its window test binaries again under a real X server
# (Xvfb, the xcb platform); any report fails the run. The suppression files
# name only third-party libraries, each with its reason.
set -e
build="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
san="${build}-sanitize"
cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARENDO_SANITIZE=ON \
  -DMARENDO_BENCH=OFF >/dev/null
cmake --build "$san" -j "$(nproc 2>/dev/null || echo 2)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$root/scripts/asan-x11.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A failure here still lets the run under X go ahead; both count at the end.
fail=0
(cd "$san" && ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 900) || fail=1

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb not found: the sanitizer window tests under a real X server are skipped"
  exit $fail
fi
. "$root/scripts/xvfb.sh"
work="$(mktemp -d)"
trap 'xvfbstop "$work"; rm -rf "$work"' EXIT INT TERM
number="$(xvfbstart "$work" x 1280x1024x24)"
export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb
echo "sanitizer window tests under X on $DISPLAY"
binaries="$(qtbinaries "$san")"
[ -n "$binaries" ] || { echo "no window test binaries found in $san"; exit 1; }
for b in $binaries; do
  echo "== $(basename "$b") under X, sanitized"
  if ! timeout -k 10 1200 "$b" --gtest_brief=1; then
    echo "FAIL: $(basename "$b") under X, sanitized"
    fail=1
  fi
done
exit $fail
