// The stepper's calibration (the counter against the monotonic clock, at
// most 50 ms) side by side with the window's half-second one: the median
// quotient of each over several runs, their agreement, and what the quick
// one costs in wall time.
//
//   calibration_bench [RUNS]     (default 5 of each)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "clock/clock_unit.h"

namespace {

long double median(std::vector<long double> v) {
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<long double> quick, slow, quickms;
  for (int k = 0; k < runs; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    clock_unit::quickcalibration();
    const auto t1 = std::chrono::steady_clock::now();
    quick.push_back(clock_unit::calibrationquotient);
    quickms.push_back(std::chrono::duration<long double, std::milli>(t1 - t0).count());
    clock_unit::calibrateclock();
    slow.push_back(clock_unit::calibrationquotient);
  }
  const long double q = median(quick), s = median(slow);
  const long double spread = *std::max_element(quick.begin(), quick.end()) -
                             *std::min_element(quick.begin(), quick.end());
  std::printf("quick calibration:     median %.3Lf ticks/us (spread %.3Lf over %d runs), "
              "median %.1Lf ms, at most %.1Lf ms\n",
              q, spread, runs, median(quickms), *std::max_element(quickms.begin(), quickms.end()));
  std::printf("half-second calibration: median %.3Lf ticks/us\n", s);
  std::printf("agreement: %.4Lf %% (goal: within 0.1 %%)\n", (q - s) / s * 100);
  return 0;
}
