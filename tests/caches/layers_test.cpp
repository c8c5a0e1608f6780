// What a full redraw keeps from the last one (the ruling picture for an
// origin, the memo of the last plot): after random changes of the point
// list, the snapshot, the origin and the layers, a redraw must leave what a
// redraw from nothing leaves, bit for bit: the base layer, the screen, and
// what the plot leaves besides pixels (lastrect, the pen, the brush and the
// pen position).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "platform/graphics.h"
#include "tests/window/fixture.h"
#include "window/Unit1.h"
#include "window/layout.h"

namespace {

using graphics::Rect;
using graphics::TBitmap;
using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;

class layer_caches : public WindowTest {};

struct redrawn {
  std::vector<std::uint32_t> base, screen;
  graphics::TRect lastrect;
  graphics::TPen pen;
  graphics::TBrush brush;
  graphics::TPoint penpos;
};

std::vector<std::uint32_t> pixelsof(const TBitmap& b) {
  return std::vector<std::uint32_t>(b.Bits(), b.Bits() + static_cast<std::size_t>(b.Width()) * b.Height());
}

redrawn now() {
  const graphics::TCanvas* c = Unit1::basebmp->Canvas();
  return {pixelsof(*Unit1::basebmp), pixelsof(Form1->PaintBox1->Surface()), Unit1::lastrect,
          c->Pen, c->Brush, c->PenPos()};
}

// Where two redraws differ; "" when they do not.
std::string difference(const redrawn& a, const redrawn& b) {
  std::string d;
  const auto pixels = [&](const std::vector<std::uint32_t>& x, const std::vector<std::uint32_t>& y,
                          const char* what) {
    if (x.size() != y.size()) return d += std::string(what) + " of another size; ", void();
    int n = 0, first = -1;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (x[i] != y[i] && n++ == 0) first = static_cast<int>(i);
    if (n > 0)
      d += std::to_string(n) + " pixels of the " + what + " differ, the first at (" +
           std::to_string(first % layout::areawidth) + ", " + std::to_string(first / layout::areawidth) +
           "); ";
  };
  pixels(a.base, b.base, "base layer");
  pixels(a.screen, b.screen, "screen");
  if (a.lastrect.Left != b.lastrect.Left || a.lastrect.Top != b.lastrect.Top ||
      a.lastrect.Right != b.lastrect.Right || a.lastrect.Bottom != b.lastrect.Bottom)
    d += "lastrect differs; ";
  if (a.pen.Color != b.pen.Color || a.pen.Width != b.pen.Width) d += "the pen differs; ";
  if (a.brush.Color != b.brush.Color || a.brush.Style != b.brush.Style) d += "the brush differs; ";
  if (a.penpos.X != b.penpos.X || a.penpos.Y != b.penpos.Y) d += "the pen position differs; ";
  return d;
}

// A redraw from nothing: both layers and the screen scribbled over, the
// kept pictures dropped.
redrawn fresh() {
  for (TBitmap* b : {Unit1::basebmp, Unit1::viewbmp}) {
    b->Canvas()->Brush.Style = graphics::TBrushStyle::bsSolid;
    b->Canvas()->Brush.Color = graphics::clLime;
    b->Canvas()->FillRect(Rect(0, 0, layout::areawidth, layout::areaheight));
  }
  Unit1::basedirtyset = Unit1::viewdirtyset = false;
  Unit1::forgetplots();
  Unit1::redrawall();
  return now();
}

TEST_F(layer_caches, redraws_after_random_changes_match_a_redraw_from_nothing) {
  // A few origins, so that the ruling of an earlier one comes back.
  const std::pair<std::int16_t, std::int16_t> origins[] = {{480, 400}, {120, 640}, {481, 400}, {920, 40}};
  std::mt19937 rng(19);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const auto anypoint = [&] {
    return fpoint{static_cast<float>(pick(-40, 40)) / 4, static_cast<float>(pick(-40, 40)) / 4};
  };
  pointcount = 6;
  for (int i = 1; i <= pointcount; ++i) pointlist[i] = anypoint();
  Unit1::redrawall();
  int memo = 0;
  for (int round = 0; round < 300; ++round) {
    const int what = pick(0, 10);
    switch (what) {
      case 0: case 1: break;  // nothing: the plot memo's case
      case 2: pointlist[pick(1, std::max<int>(pointcount, 1))] = anypoint(); break;
      case 3: {  // one bit of one coordinate
        fpoint& p = pointlist[pick(1, std::max<int>(pointcount, 1))];
        p.x = std::nextafter(p.x, 100.0f);
        break;
      }
      case 4:
        if (pointcount < poly_unit::maxpoints) pointlist[++pointcount] = anypoint();
        break;
      case 5:
        pointcount = static_cast<std::uint8_t>(pick(0, 3) == 0 ? 0 : pick(1, pointcount > 0 ? pointcount : 1));
        break;
      case 6:  // a slot above the count (slot 1 shows for an empty list)
        if (pointcount < poly_unit::maxpoints) pointlist[pointcount + 1] = anypoint();
        break;
      case 7:  // the snapshot
        Unit1::savedcount = pick(0, 1) == 0 ? 0 : pointcount;
        for (int i = 1; i <= Unit1::savedcount; ++i) Unit1::savedpoints[i] = pointlist[i];
        break;
      case 8: {
        const auto& o = origins[pick(0, 3)];
        Unit1::originx = o.first;
        Unit1::originy = o.second;
        break;
      }
      case 9:  // drawn on the base layer between plots
        Unit1::drawsegment(Unit1::basebmp, {pick(0, 960), pick(0, 800)}, {pick(0, 960), pick(0, 800)},
                           graphics::clRed);
        break;
      case 10:  // drawn on the view layer and marked, as a rubber band is
        Unit1::drawsegment(Unit1::viewbmp, {pick(0, 960), pick(0, 800)}, {pick(0, 960), pick(0, 800)},
                           graphics::clRed);
        Unit1::markview(Unit1::lastrect);
        break;
    }
    if (what <= 1) ++memo;
    SCOPED_TRACE("round " + std::to_string(round) + ", change " + std::to_string(what));
    Unit1::redrawall();
    const redrawn kept = now();
    const redrawn whole = fresh();
    ASSERT_EQ(difference(kept, whole), "");
  }
  EXPECT_GT(memo, 20);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
