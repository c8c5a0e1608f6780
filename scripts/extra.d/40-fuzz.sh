#!/bin/sh
# Builds the engine's fuzz target with clang's libFuzzer (address and
# undefined-behaviour sanitizers on) and runs it for a bounded time from the
# seed corpus in fuzz/corpus. New inputs go to a scratch folder, so the
# repository's corpus stays as committed.
set -e
build="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${FUZZ_SECONDS:-60}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: fuzzing skipped"
  exit 0
fi
out="$build/fuzz"
mkdir -p "$out/scratch"
clang++ -std=c++17 -O1 -g -ffp-contract=off -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined,float-cast-overflow -fno-sanitize-recover=all \
  -I"$root" "$root/fuzz/engine_fuzz.cpp" "$root/engine/poly_unit.cpp" \
  "$root/clock/clock_unit.cpp" "$root/platform/runtime.cpp" -o "$out/engine_fuzz"
"$out/engine_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  "$out/scratch" "$root/fuzz/corpus"

# The WKT reader, the same way: whatever it accepts must write and read back
# bit-identical. Its own scratch folder, a shorter bound.
mkdir -p "$out/cases_scratch"
clang++ -std=c++17 -O1 -g -ffp-contract=off -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined,float-cast-overflow -fno-sanitize-recover=all \
  -I"$root" "$root/fuzz/cases_fuzz.cpp" "$root/cases/wkttokenizer.cpp" "$root/cases/wktreader.cpp" \
  "$root/cases/wktwriter.cpp" "$root/platform/runtime.cpp" \
  -o "$out/cases_fuzz"
"$out/cases_fuzz" -max_total_time="${CASES_FUZZ_SECONDS:-30}" -timeout=10 -print_final_stats=1 \
  "$out/cases_scratch" "$root/fuzz/cases_corpus"
