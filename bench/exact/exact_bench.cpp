// What --exact adds to one step of the regular convex 39-gon (radius 6): the
// step's exact error, the exact predicates against the check's verdict, and
// both together (the figure to hold under 1 ms). The engine's own step is
// not in the timed loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/poly_unit.h"
#include "exact/predicates.h"
#include "exact/steperror.h"

namespace {

using poly_unit::fpoint;

std::vector<fpoint> gon39() {
  std::vector<fpoint> p;
  for (int k = 0; k < 39; ++k)
    p.push_back({static_cast<float>(6 * std::cos(2 * M_PI * k / 39)),
                 static_cast<float>(6 * std::sin(2 * M_PI * k / 39))});
  p.push_back(p[0]);
  return p;
}

// The 39-gon before and after one expand step of the real engine.
struct stepped {
  std::vector<fpoint> before = gon39();
  std::vector<fpoint> after;
  exact::verdict verdict;
  stepped() {
    for (std::size_t i = 0; i < before.size(); ++i) poly_unit::pointlist[i + 1] = before[i];
    poly_unit::pointcount = static_cast<std::uint8_t>(before.size());
    poly_unit::offsetpolygon(true);
    after.assign(poly_unit::pointlist.data(), poly_unit::pointlist.data() + before.size());
    verdict = exact::engineverdict();
  }
};

void BM_step_error(benchmark::State& state) {
  const stepped s;
  exact::measure m;
  for (auto _ : state) {
    benchmark::DoNotOptimize(exact::steperror(s.before.data(), s.after.data(), 40, true, m));
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_step_error)->Unit(benchmark::kMicrosecond);

void BM_disagreements(benchmark::State& state) {
  const stepped s;
  for (auto _ : state)
    benchmark::DoNotOptimize(exact::disagreements(s.before.data(), 40, s.verdict));
}
BENCHMARK(BM_disagreements)->Unit(benchmark::kMicrosecond);

void BM_exact_check_per_step(benchmark::State& state) {
  const stepped s;
  exact::measure m;
  for (auto _ : state) {
    benchmark::DoNotOptimize(exact::disagreements(s.before.data(), 40, s.verdict));
    benchmark::DoNotOptimize(exact::steperror(s.before.data(), s.after.data(), 40, true, m));
    benchmark::DoNotOptimize(exact::steptext(m));
  }
}
BENCHMARK(BM_exact_check_per_step)->Unit(benchmark::kMicrosecond);

// A star of 19 spikes (radii 10 and 5, 38 corners): its edges' boxes
// overlap far more often than the convex polygon's, so more pairs need the
// orientation tests.
void BM_disagreements_star(benchmark::State& state) {
  std::vector<fpoint> p;
  for (int k = 0; k < 38; ++k) {
    const double r = k % 2 == 1 ? 5 : 10;
    p.push_back({static_cast<float>(r * std::cos(2 * M_PI * k / 38)),
                 static_cast<float>(r * std::sin(2 * M_PI * k / 38))});
  }
  p.push_back(p[0]);
  exact::verdict v;
  for (auto _ : state) benchmark::DoNotOptimize(exact::disagreements(p.data(), 39, v));
}
BENCHMARK(BM_disagreements_star)->Unit(benchmark::kMicrosecond);

// Once per run: the drift after 1000 steps costs one step error.
void BM_drift_after_1000(benchmark::State& state) {
  std::vector<fpoint> start = gon39();
  for (std::size_t i = 0; i < start.size(); ++i) poly_unit::pointlist[i + 1] = start[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(start.size());
  for (int k = 0; k < 1000; ++k) poly_unit::offsetpolygon(true);
  const std::vector<fpoint> final(poly_unit::pointlist.data(), poly_unit::pointlist.data() + 40);
  exact::measure m;
  for (auto _ : state)
    benchmark::DoNotOptimize(exact::drift(start.data(), final.data(), 40, true, 1000, m));
}
BENCHMARK(BM_drift_after_1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
