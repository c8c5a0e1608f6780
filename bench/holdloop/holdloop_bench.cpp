// The press-and-hold offset loop on a 40-point polygon (a regular convex
// 39-gon of radius 6 world units and its closing copy), held on
// SpeedButton2 (expand) through the real press handler:
//   rule      three holds of 150 steps each: 1000 over the median time
//             between consecutive steps (149 intervals), and the process's
//             CPU time over the hold's wall time; a hold meets the rule at
//             14.0 steps a second or more and 10 % of a core or less (the
//             70 ms pause alone allows 1000 / 70 = 14.29);
//   cpu       with the window open and idle for 3 seconds;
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
// The rule a hold must meet, and the steps of a measured hold (at least
// 100 intervals between steps).
constexpr double leaststeprate = 14.0;
constexpr double mostcpushare = 10.0;
constexpr long holdsteps = 150;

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
// When each step of a hold ended (seconds), and the step after which the
// hold lets go (0: never, the hold ends by time).
std::vector<double> stepends;
long releaseafter = 0;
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
  const double now = wallseconds();
  stepends.push_back(now);
  if (text.rfind("OK", 0) != 0) ++refusedcount;
  if (lastpump > 0) outsidewait.push_back((now - lastpump) * 1e3);
  // The release reaches the button from the loop's next pumping.
  if (stepcount == releaseafter) {
    QWidget* button = Form1->SpeedButton2->Widget();
    QTimer::singleShot(0, button, [button] { QTest::mouseRelease(button, Qt::LeftButton); });
  }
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
  double medianinterval;  // ms between consecutive steps
};

// Presses SpeedButton2 and releases it after the given number of steps;
// the press returns when the loop has ended.
Hold hold(long steps) {
  loadpolygon();
  installcounting();
  Unit1::redrawall();
  Unit1::filltable();
  stepcount = refusedcount = 0;
  lastpump = 0;
  outsidewait.clear();
  beforeredraw.clear();
  inredraw.clear();
  stepends.clear();
  releaseafter = steps;
  QWidget* button = Form1->SpeedButton2->Widget();
  const double c0 = cpuseconds(), t0 = wallseconds();
  QTest::mousePress(button, Qt::LeftButton);
  const double t1 = wallseconds(), c1 = cpuseconds();
  releaseafter = 0;
  if (refusedcount != 0) std::printf("  !! %ld steps were refused\n", refusedcount);
  std::vector<double> intervals;
  for (std::size_t i = 1; i < stepends.size(); ++i) intervals.push_back((stepends[i] - stepends[i - 1]) * 1e3);
  return Hold{stepcount, t1 - t0, c1 - c0, median(intervals)};
}

// The rule's figures, hold by hold.
void printrule() {
  std::printf("rule: three holds of expand on the 39-gon, %ld steps each\n", holdsteps);
  std::vector<double> rates, shares;
  for (int k = 0; k < 3; ++k) {
    const Hold h = hold(holdsteps);
    const double rate = 1000 / h.medianinterval;
    const double share = 100 * h.cpu / h.seconds;
    rates.push_back(rate);
    shares.push_back(share);
    std::printf(
        "  hold %d: %ld steps, median %.3f ms between steps = %.3f steps/s; %.3f s CPU over %.3f s = "
        "%.1f %% of a core; %s\n",
        k + 1, h.steps, h.medianinterval, rate, h.cpu, h.seconds, share,
        h.steps > 100 && rate >= leaststeprate && share <= mostcpushare ? "meets the rule" : "FAILS the rule");
  }
  std::printf(
      "  of which the loop's redrawall and filltable and the step up to its redraw: "
      "median %.3f ms; the step's redraw: median %.3f ms\n",
      median(beforeredraw), median(inredraw));
  std::printf(
      "  outside the wait, from its last pump to the end of the next step: median %.3f ms\n",
      median(outsidewait));
  std::printf("  median of the holds: %.3f steps/s (limit of the pause %.3f), %.1f %% of a core\n",
              median(rates), steplimit, median(shares));
}

void printidle() {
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
    printrule();
    printidle();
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
