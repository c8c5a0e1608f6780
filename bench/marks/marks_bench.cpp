// The marks over a paint of the drawing area, for a refusal with many
// findings: a 39-point star (every corner joined to the one 17 further on)
// around the origin, refused for its crossing edges, with 625 findings.
// Each paint composes the marks over the screen's pixels of the area it
// paints: the whole area, a 10 x 10 sprite's area where the edges cross
// (at the star's centre), and one away from every edge. "kept" is what the
// window does, the marks' picture made once and its red pixels copied;
// "drawn" draws every shape that reaches the area through the canvas for
// each paint.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/windowmain.h"
#include "engine/findings.h"
#include "window/Unit1.h"
#include "window/marks.h"

namespace {

using graphics::TRect;

const TRect areas[] = {
    graphics::Rect(0, 0, 961, 801),      // the whole area
    graphics::Rect(476, 396, 486, 406),  // where the edges cross
    graphics::Rect(100, 100, 110, 110),  // away from them
};

// The star, stepped once: refused, its marks ready to be drawn.
void refusestar() {
  static bool done = false;
  if (done) return;
  done = true;
  const int n = 39;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979 * ((i * 17) % n) / n;
    poly_unit::pointlist[i + 1] = {static_cast<float>(9 * std::cos(a)), static_cast<float>(9 * std::sin(a))};
  }
  poly_unit::pointlist[n + 1] = poly_unit::pointlist[1];
  poly_unit::pointcount = n + 1;
  Unit1::redrawall();
  Unit1::keepstepstart(false);
  poly_unit::offsetpolygon(false);
  std::printf("the star: %s, %zu findings\n", Form1->msgtext->Caption().c_str(),
              Unit1::currentfindings().size());
}

void BM_marks_kept(benchmark::State& state) {
  refusestar();
  graphics::TBitmap shown(961, 801);
  const TRect area = areas[state.range(0)];
  Unit1::drawmarks(shown, area, false);
  for (auto _ : state) Unit1::drawmarks(shown, area, false);
}
BENCHMARK(BM_marks_kept)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_marks_drawn(benchmark::State& state) {
  refusestar();
  graphics::TBitmap shown(961, 801);
  const TRect area = areas[state.range(0)];
  for (auto _ : state) Unit1::drawshapes(shown.Canvas(), area);
}
BENCHMARK(BM_marks_drawn)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return runwindowbenchmarks(argc, argv, [] { return true; });
}
