// The press-and-hold offset loop on a 40-point polygon (a regular convex
// 39-gon of radius 6 world units and its closing copy), held on
// SpeedButton2 (expand) through the real press handler:
//   cadence   steps per second, median of five 3-second holds, against the
//             limit the 70 ms pause sets (1000 / 70 = 14.29);
//   cpu       process CPU time over wall time during a 10-second hold, and
//             with the window open and idle for 3 seconds;
//   pass      one pass without its pause: the step with its redraw, the
//             loop's own redrawall and filltable, and the message pumping
//             that puts it on the screen (median and 90th percentile);
// then the parts of a pass one at a time (Google Benchmark).
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM or DISPLAY says
// otherwise (run it under xvfb-run for a real X server).
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "clock/clock_unit.h"
#include "window/Unit1.h"

namespace {

using poly_unit::pointcount;
using poly_unit::pointlist;

constexpr int sides = 39;
// 240 pixels: a 10-second hold (about 143 one-pixel steps) still fits the
// drawing area around the origin.
constexpr double radius = 6.0;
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
long refusedcount = 0;
// Per pass of a hold: from the wait's last pump to the step's redraw, and
// the step's redraw itself.
std::vector<double> beforeredraw, inredraw;
// When the last pump returned, and per pass the time from the wait's last
// pump to the end of the next step (the loop's redrawall and filltable,
// then the step with its redraw): the work of a pass outside its wait.
double lastpump = 0;
std::vector<double> outsidewait;
double wallseconds();
double median(std::vector<double> v);
void countingmessage(const std::string& text) {
  ++stepcount;
  if (text.rfind("OK", 0) != 0) ++refusedcount;
  if (lastpump > 0) outsidewait.push_back((wallseconds() - lastpump) * 1e3);
  Unit1::setmsg(text);
}
void timedpump() {
  forms::Application->ProcessMessages();
  lastpump = wallseconds();
}
void timedredraw() {
  const double t0 = wallseconds();
  if (lastpump > 0) beforeredraw.push_back((t0 - lastpump) * 1e3);
  Unit1::redrawall();
  inredraw.push_back((wallseconds() - t0) * 1e3);
}
void installcounting() { poly_unit::setwindowhooks(timedredraw, countingmessage); }

double cpuseconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double wallseconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? NAN : v[v.size() / 2];
}

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v.empty() ? NAN : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

struct Hold {
  long steps;
  double seconds;
  double cpu;
};

// Presses SpeedButton2 and releases it after the given time; the press
// returns when the loop has ended.
Hold hold(double seconds) {
  loadpolygon();
  installcounting();
  Unit1::redrawall();
  Unit1::filltable();
  stepcount = refusedcount = 0;
  lastpump = 0;
  outsidewait.clear();
  beforeredraw.clear();
  inredraw.clear();
  QWidget* button = Form1->SpeedButton2->Widget();
  QTimer::singleShot(static_cast<int>(seconds * 1000), button,
                     [button] { QTest::mouseRelease(button, Qt::LeftButton); });
  const double c0 = cpuseconds(), t0 = wallseconds();
  QTest::mousePress(button, Qt::LeftButton);
  const double t1 = wallseconds(), c1 = cpuseconds();
  if (refusedcount != 0) std::printf("  !! %ld steps were refused\n", refusedcount);
  return Hold{stepcount, t1 - t0, c1 - c0};
}

void printcadence() {
  std::vector<double> rates;
  std::printf("cadence: five 3 s holds of expand on the 39-gon\n");
  for (int k = 0; k < 5; ++k) {
    const Hold h = hold(3.0);
    const double rate = static_cast<double>(h.steps) / h.seconds;
    rates.push_back(rate);
    std::printf("  hold %d: %ld steps in %.3f s = %.3f steps/s, %.3f ms a pass beyond 70 ms\n",
                k + 1, h.steps, h.seconds, rate,
                h.seconds * 1000 / static_cast<double>(h.steps) - 70);
  }
  const double m = median(rates);
  std::printf(
      "  of which the loop's redrawall and filltable and the step up to its redraw: "
      "median %.3f ms; the step's redraw: median %.3f ms\n",
      median(beforeredraw), median(inredraw));
  std::printf(
      "  outside the wait, from its last pump to the end of the next step: median %.3f ms\n",
      median(outsidewait));
  std::printf("  median %.3f steps/s, limit %.3f, ratio %.4f, %.3f ms a pass beyond 70 ms\n", m,
              steplimit, m / steplimit, 1000 / m - 70);
}

void printcpu() {
  const Hold h = hold(10.0);
  std::printf("cpu: 10 s hold: %.3f s CPU over %.3f s wall = %.1f %% of one core (%ld steps)\n",
              h.cpu, h.seconds, 100 * h.cpu / h.seconds, h.steps);
  QEventLoop loop;
  QTimer::singleShot(3000, &loop, &QEventLoop::quit);
  const double c0 = cpuseconds(), t0 = wallseconds();
  loop.exec();
  const double t1 = wallseconds(), c1 = cpuseconds();
  std::printf("cpu: idle with the window open: %.4f s CPU over %.3f s wall = %.2f %%\n", c1 - c0,
              t1 - t0, 100 * (c1 - c0) / (t1 - t0));
}

// waitms(70) on its own, with the window open: how far past 70 ms it ends.
void printwait() {
  std::vector<double> over;
  const double c0 = cpuseconds(), w0 = wallseconds();
  for (int k = 0; k < 30; ++k) {
    const double t0 = wallseconds();
    clock_unit::waitms(70);
    over.push_back((wallseconds() - t0) * 1e3 - 70);
  }
  const double w1 = wallseconds(), c1 = cpuseconds();
  std::printf(
      "wait: waitms(70) alone, 30 times: median %.3f ms past 70, max %.3f ms, %.1f %% CPU\n",
      median(over), *std::max_element(over.begin(), over.end()), 100 * (c1 - c0) / (w1 - w0));
}

void printpass() {
  loadpolygon();
  installcounting();
  std::vector<double> samples;
  bool expand = true;
  for (int k = 0; k < 3000; ++k) {
    const double t0 = wallseconds();
    poly_unit::offsetpolygon(expand);
    Unit1::redrawall();
    Unit1::filltable();
    platform::processmessages();
    samples.push_back((wallseconds() - t0) * 1e3);
    expand = !expand;  // grow and shrink in turn: the polygon stays where it is
  }
  std::printf("pass: step + redraws + table + pumping, 3000 passes: median %.3f ms, p90 %.3f ms\n",
              median(samples), percentile(samples, 0.9));
}

// The parts of a pass, one at a time (warm caches: in the loop each pass
// follows 70 ms of waiting and runs slower than these).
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

void BM_part_pump(benchmark::State& state) {
  for (auto _ : state) platform::processmessages();
}
BENCHMARK(BM_part_pump)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  clock_unit::initialization();
  forms::TApplication app(argc, argv);
  forms::Application->Initialize();
  forms::Application->CreateForm(Form1);
  Form1->Show();
  // The window's own pump, with a note of when it last returned.
  platform::setmessagepump(&timedpump);
  std::printf("platform %s, %u ticks per microsecond\n",
              QGuiApplication::platformName().toUtf8().constData(),
              static_cast<unsigned>(clock_unit::ticksperusec));
  bool parts = true, holds = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--holds-only") parts = false;
    if (std::string(argv[i]) == "--parts-only") holds = false;
  }
  if (holds) {
    printwait();
    printpass();
    printcadence();
    printcpu();
  }
  if (parts) {
    int bargc = 1;
    benchmark::Initialize(&bargc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  forms::Application->DestroyMainForm();
  return 0;
}
