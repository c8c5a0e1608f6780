// The cost of a paste on Qt's offscreen platform, median of one call each:
// - the text read into a point list (cases::readwkt), 40 points;
// - the check that the drawing and the table can show it;
// - the whole command: clipboard text, read, check, the point list
//   replaced, full redraw and table (Unit1::pastecommand);
// - the same from a real Ctrl+V key event on the focused table.
// Two 40-point rings (39 corners) that differ in every coordinate take
// turns, so every paste rewrites all 80 cells and redraws every pixel.
#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "clock/clock_unit.h"
#include "window/Unit1.h"
#include "bench/windowmain.h"

namespace {

using poly_unit::fpoint;

// 39 corners on a circle of radius r around (1, 0.5), closed by the first
// again: coordinates as an offset run leaves them, with long decimals.
std::string ring(float r) {
  std::vector<fpoint> pts;
  for (int k = 0; k < 39; ++k) {
    const double a = 2.0 * M_PI * k / 39.0;
    pts.push_back({static_cast<float>(1.0 + r * std::cos(a)), static_cast<float>(0.5 + r * std::sin(a))});
  }
  pts.push_back(pts.front());
  return cases::writewkt(pts);
}

const std::string texta = ring(4.7f);
const std::string textb = ring(3.3f);

template <typename F>
void timed(benchmark::State& state, F&& call) {
  std::vector<double> us;
  us.reserve(1 << 14);
  int turn = 0;
  for (auto _ : state) {
    const std::string& text = (turn++ & 1) ? textb : texta;
    state.PauseTiming();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    call(text);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us.empty() ? 0.0 : us[us.size() / 2];
}

void BM_read_text(benchmark::State& state) {
  timed(state, [](const std::string& text) { benchmark::DoNotOptimize(cases::readwkt(text)); });
}
BENCHMARK(BM_read_text)->Unit(benchmark::kMicrosecond);

void BM_showable_check(benchmark::State& state) {
  const std::vector<fpoint> pts = cases::readwkt(texta).points;
  timed(state, [&](const std::string&) { benchmark::DoNotOptimize(Unit1::unshowable(pts)); });
}
BENCHMARK(BM_showable_check)->Unit(benchmark::kMicrosecond);

void BM_paste_command(benchmark::State& state) {
  timed(state, [](const std::string&) { Unit1::pastecommand(); });
  if (poly_unit::pointcount != 40) state.SkipWithError("the paste was refused");
}
BENCHMARK(BM_paste_command)->Unit(benchmark::kMicrosecond);

void BM_paste_key(benchmark::State& state) {
  QWidget* grid = Form1->pointsgrid->Widget();
  Form1->Widget()->activateWindow();
  grid->setFocus(Qt::OtherFocusReason);
  if (!QTest::qWaitForWindowActive(Form1->Widget())) state.SkipWithError("the window is not active");
  timed(state, [grid](const std::string&) { QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier); });
  if (poly_unit::pointcount != 40) state.SkipWithError("the key pasted nothing");
}
BENCHMARK(BM_paste_key)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return runwindowbenchmarks(argc, argv, [] {
    if (!QTest::qWaitForWindowExposed(Form1->Widget())) return false;
    forms::Application->ProcessMessages();
    return true;
  });
}
