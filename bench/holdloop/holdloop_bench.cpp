// The press-and-hold offset loop on a 40-vertex polygon (a regular 39-gon
// and its closing copy): steps per second while SpeedButton2 is held for
// three seconds, next to the limit the 70 ms pause sets (1000 / 70 = 14.29
// steps per second), and the cost of one pass outside the wait
// (offsetpolygon with its own redraw, the loop's redrawall and filltable).
#include <benchmark/benchmark.h>

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock/clock_unit.h"
#include "window/Unit1.h"

namespace {

using poly_unit::pointcount;
using poly_unit::pointlist;

// Radius 5 world units around the origin: 200 pixels, so that hundreds of
// one-pixel steps stay inside the drawing area and the table's number form.
constexpr int sides = 39;
constexpr double radius = 5.0;
constexpr double holdseconds = 3.0;
constexpr double steplimit = 1000.0 / 70.0;

void loadpolygon() {
  for (int k = 0; k < sides; ++k) {
    const double a = 2.0 * M_PI * k / sides;
    pointlist[k + 1] = {static_cast<float>(radius * std::cos(a)),
                        static_cast<float>(radius * std::sin(a))};
  }
  pointlist[sides + 1] = pointlist[1];
  pointcount = sides + 1;
}

// Offset steps counted through the engine's message hook, which every step
// calls once; the window's own operations still run.
long stepcount = 0;
void countingmessage(const std::string& text) {
  ++stepcount;
  Unit1::setmsg(text);
}
void installcounting() { poly_unit::setwindowhooks(Unit1::redrawall, countingmessage); }

void BM_hold_expand(benchmark::State& state) {
  for (auto _ : state) {
    loadpolygon();
    installcounting();
    stepcount = 0;
    QWidget* button = Form1->SpeedButton2->Widget();
    QTimer::singleShot(static_cast<int>(holdseconds * 1000), button,
                       [button] { QTest::mouseRelease(button, Qt::LeftButton); });
    const auto t0 = std::chrono::steady_clock::now();
    QTest::mousePress(button, Qt::LeftButton);  // returns when the loop has ended
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    if (poly_unit::polystatus != 0) state.SkipWithError("the polygon was refused");
    state.counters["steps"] = static_cast<double>(stepcount);
    state.counters["steps_per_s"] = static_cast<double>(stepcount) / seconds;
    state.counters["limit_per_s"] = steplimit;
    // What each pass spends besides its 70 ms wait.
    state.counters["work_ms_per_pass"] =
        stepcount > 0 ? seconds * 1000.0 / static_cast<double>(stepcount) - 70.0 : 0.0;
  }
}
BENCHMARK(BM_hold_expand)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_pass_outside_wait(benchmark::State& state) {
  loadpolygon();
  installcounting();
  std::vector<double> samples;
  samples.reserve(1 << 16);
  bool expand = true;
  const std::uint64_t tiles0 = graphics::CopyTilesVisited();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    poly_unit::offsetpolygon(expand);
    Unit1::redrawall();
    Unit1::filltable();
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    expand = !expand;  // grow and shrink in turn: the polygon stays where it is
  }
  if (poly_unit::polystatus != 0) state.SkipWithError("the polygon was refused");
  std::sort(samples.begin(), samples.end());
  state.counters["median_us"] = samples.empty() ? 0.0 : samples[samples.size() / 2];
  // Tiles of 16 x 16 that the layer copies compared (the rest they knew to be equal).
  state.counters["tiles_compared_per_pass"] =
      samples.empty() ? 0.0
                      : static_cast<double>(graphics::CopyTilesVisited() - tiles0) /
                            static_cast<double>(samples.size());
}
BENCHMARK(BM_pass_outside_wait)->Unit(benchmark::kMicrosecond);

// The parts of a pass, one at a time (warm caches: in the loop each pass
// follows 70 ms of message pumping and runs slower than these).
void BM_part_redrawall(benchmark::State& state) {
  loadpolygon();
  for (auto _ : state) Unit1::redrawall();
}
BENCHMARK(BM_part_redrawall)->Unit(benchmark::kMicrosecond);

void BM_part_filltable(benchmark::State& state) {
  loadpolygon();
  for (auto _ : state) Unit1::filltable();
}
BENCHMARK(BM_part_filltable)->Unit(benchmark::kMicrosecond);

void BM_part_plotpolygon(benchmark::State& state) {
  loadpolygon();
  for (auto _ : state) Unit1::plotpolygon();
}
BENCHMARK(BM_part_plotpolygon)->Unit(benchmark::kMicrosecond);

void BM_part_flushview(benchmark::State& state) {
  loadpolygon();
  for (auto _ : state) {
    Unit1::markview(graphics::Rect(0, 0, 961, 801));
    Unit1::flushview();
  }
}
BENCHMARK(BM_part_flushview)->Unit(benchmark::kMicrosecond);

void BM_part_step_alone(benchmark::State& state) {
  loadpolygon();
  poly_unit::setwindowhooks(nullptr, nullptr);
  bool expand = true;
  for (auto _ : state) {
    poly_unit::offsetpolygon(expand);
    expand = !expand;
  }
  installcounting();
}
BENCHMARK(BM_part_step_alone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  clock_unit::initialization();
  forms::TApplication app(argc, argv);
  forms::Application->Initialize();
  forms::Application->CreateForm(Form1);
  Form1->Show();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  forms::Application->DestroyMainForm();
  return 0;
}
