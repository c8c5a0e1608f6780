#!/bin/sh
# The fuzz targets (fuzz/) built by CMake in a build folder of their own,
# configured with clang and MARENDO_FUZZ (libFuzzer, with the address and
# undefined-behaviour sanitizers on), over the same library targets as the
# program; each runs for a bounded time from its seed corpus. New inputs go
# to a scratch folder, so the repository's corpora stay as committed.
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/scripts/lib.sh"
needtools "fuzzing" clang++ || exit 0
fuzz="${build}-fuzz"
# -O1 -g: fast enough to fuzz, still readable in a report.
cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DMARENDO_FUZZ=ON -DMARENDO_SANITIZE=ON \
  -DMARENDO_TESTS=OFF -DMARENDO_BENCH=OFF >/dev/null
cmake --build "$fuzz" -j "$jobs" --target engine_fuzz cases_fuzz wktstream_fuzz

# The engine: whatever vertices and steps, the invariants hold.
mkdir -p "$fuzz/scratch/engine"
"$fuzz/fuzz/engine_fuzz" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=10 -print_final_stats=1 \
  "$fuzz/scratch/engine" "$root/fuzz/corpus" || bad "engine_fuzz"

# The WKT reader: whatever it accepts must write and read back bit-identical.
# A shorter bound.
mkdir -p "$fuzz/scratch/cases"
"$fuzz/fuzz/cases_fuzz" -max_total_time="${CASES_FUZZ_SECONDS:-30}" -timeout=10 -print_final_stats=1 \
  "$fuzz/scratch/cases" "$root/fuzz/cases_corpus" || bad "cases_fuzz"
# The readers of the stepper's input formats (XML test files, CAPTION
# blocks, hex WKB, WKT and EWKT lines with rings): no crash, no hang, every
# refusal with its position, the same items when read in pieces.
cmake --build "$fuzz" -j "$jobs" --target xml_fuzz caption_fuzz wkb_fuzz wkt_fuzz
for reader in xml caption wkb wkt; do
  mkdir -p "$fuzz/scratch/$reader"
  "$fuzz/fuzz/${reader}_fuzz" -max_total_time="${READERS_FUZZ_SECONDS:-15}" -timeout=10 \
    -print_final_stats=1 "$fuzz/scratch/$reader" "$root/fuzz/${reader}_corpus" || bad "${reader}_fuzz"
done

# The stream reader: text handed out in random pieces reads exactly as the
# whole text does. The same shorter bound.
mkdir -p "$fuzz/scratch/wktstream"
"$fuzz/fuzz/wktstream_fuzz" -max_total_time="${CASES_FUZZ_SECONDS:-30}" -timeout=10 -print_final_stats=1 \
  "$fuzz/scratch/wktstream" "$root/fuzz/wktstream_corpus" || bad "wktstream_fuzz"
exit $fail
