#!/bin/sh
# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (signed overflow and float-to-int overflow
# included), then its window test binaries again under a real X server
# (Xvfb, the xcb platform); any report fails the run. The suppression files
# name only third-party libraries, each with its reason.
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/scripts/lib.sh"
san="${build}-sanitize"
cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARENDO_SANITIZE=ON \
  -DMARENDO_BENCH=OFF >/dev/null
cmake --build "$san" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$root/scripts/asan-x11.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A failure here still lets the run under X go ahead; both count at the end.
(cd "$san" && ctest --output-on-failure -j "$jobs" --timeout 900) || bad "the sanitized test suite"

needtools "the sanitizer window tests under a real X server" Xvfb || exit $fail
xstart x 1280x1024x24
export DISPLAY="$x"
echo "sanitizer window tests under X on $DISPLAY"
qttests "$san" 1200 "under X, sanitized"
exit $fail
