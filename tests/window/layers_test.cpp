// The drawing layers on the real Form1: the ruled background and axes, the
// changed-area bookkeeping and the two flushes, overlays that the next
// flushbase wipes, the plot of the working and the reference polygon, the
// pointer sprite with its restore area, the paint handler, and a range
// error in the plot that leaves the point list and the screen alone.
#include <string>

#include "tests/window/fixture.h"
#include "window/Unit1.h"

namespace {

using graphics::Rect;
using graphics::TColor;
using graphics::TRect;
using poly_unit::pointcount;
using poly_unit::pointlist;

constexpr TColor background = 0xF0FFFF;
constexpr TColor unitline = 0xFFC0C0;
constexpr TColor halfline = 0xFFE0E0;
constexpr TColor blue = graphics::clBlue;
constexpr TColor black = graphics::clBlack;
constexpr TColor grey = graphics::clGray;

class LayersTest : public DrawingAreaTest {};

TEST_F(LayersTest, start_shows_ruled_background_with_default_axes) {
  struct Case {
    const char* name;
    int x, y;
    TColor colour;
  };
  const Case cases[] = {
      {"cell inside", 10, 10, background},
      {"unit row over half column", 20, 40, unitline},
      {"half row over unit column", 40, 20, halfline},
      {"half column", 20, 10, halfline},
      {"unit column", 40, 10, unitline},
      {"corner lines", 0, 0, unitline},
      {"last column", 960, 10, unitline},
      {"last row", 10, 800, unitline},
      {"horizontal axis left end", 0, 400, blue},
      {"horizontal axis over a column", 20, 400, blue},
      {"horizontal axis right end", 960, 400, blue},
      {"vertical axis top", 480, 0, blue},
      {"vertical axis over a row", 480, 20, blue},
      {"vertical axis bottom", 480, 800, blue},
      {"beside the horizontal axis", 10, 401, background},
      {"beside the vertical axis", 481, 10, background},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base(c.x, c.y), c.colour);
    EXPECT_EQ(view(c.x, c.y), c.colour);
    EXPECT_EQ(screen(c.x, c.y), c.colour) << "the first paint shows the view layer";
  }
  // No marker at start: the origin pixel is the axis, not black.
  EXPECT_EQ(base(480, 400), blue);
  EXPECT_EQ(base(482, 402), background);
  // Creation leaves the base layer flushed and the view's area the whole drawing.
  EXPECT_FALSE(Unit1::basedirtyset);
  ASSERT_TRUE(Unit1::viewdirtyset);
  EXPECT_EQ(Unit1::viewdirty, Rect(0, 0, 961, 801));
}

TEST_F(LayersTest, background_follows_the_origin_and_the_grid_stays) {
  Unit1::originx = 160;
  Unit1::originy = 760;
  Unit1::drawbackground();
  EXPECT_EQ(base(160, 10), blue);
  EXPECT_EQ(base(10, 760), blue);
  EXPECT_EQ(base(480, 10), unitline);
  EXPECT_EQ(base(10, 400), unitline);
  EXPECT_TRUE(Unit1::basedirtyset);
  EXPECT_EQ(Unit1::basedirty, Rect(0, 0, 961, 801));
  Unit1::originx = 480;
  Unit1::originy = 400;
}

TEST_F(LayersTest, spanrect_and_unionrect) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    TRect span;
  };
  const Case cases[] = {
      {"down right", 10, 20, 30, 50, Rect(9, 19, 31, 51)},
      {"up left", 30, 50, 10, 20, Rect(9, 19, 31, 51)},
      {"mixed", 10, 50, 30, 20, Rect(9, 19, 31, 51)},
      {"zero length", 7, 9, 7, 9, Rect(6, 8, 8, 10)},
      {"horizontal", 0, 5, 960, 5, Rect(-1, 4, 961, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Unit1::spanrect(c.x1, c.y1, c.x2, c.y2), c.span);
  }
  EXPECT_EQ(Unit1::unionrect(Rect(10, 20, 30, 40), Rect(5, 25, 35, 30)), Rect(5, 20, 35, 40));
  // No rectangle counts as empty: an inverted one still stretches the union.
  EXPECT_EQ(Unit1::unionrect(Rect(10, 10, 20, 20), Rect(50, 50, 40, 40)), Rect(10, 10, 40, 40));
}

TEST_F(LayersTest, marks_grow_by_union_and_flushes_empty_them) {
  Unit1::flushview();
  EXPECT_FALSE(Unit1::viewdirtyset);
  Unit1::markview(Rect(10, 10, 20, 20));
  Unit1::markview(Rect(100, 5, 110, 15));
  EXPECT_EQ(Unit1::viewdirty, Rect(10, 5, 110, 20));

  // Nothing marked on base: flushbase copies nothing and leaves the view's area.
  Unit1::basebmp->Canvas()->SetPixel(310, 310, graphics::clRed);
  Unit1::flushbase();
  EXPECT_EQ(view(310, 310), background);
  EXPECT_EQ(Unit1::viewdirty, Rect(10, 5, 110, 20));

  // A marked base area reaches the view and joins the view's area.
  Unit1::markbase(Rect(310, 310, 311, 311));
  Unit1::flushbase();
  EXPECT_FALSE(Unit1::basedirtyset);
  EXPECT_EQ(view(310, 310), graphics::clRed);
  EXPECT_EQ(Unit1::viewdirty, Rect(10, 5, 311, 311));
  EXPECT_EQ(screen(310, 310), background) << "not on the screen before flushview";

  Unit1::flushview();
  EXPECT_FALSE(Unit1::viewdirtyset);
  EXPECT_EQ(screen(310, 310), graphics::clRed);
  EXPECT_EQ(screenpixelof(Form1->PaintBox1, 310, 310), graphics::clRed)
      << "visible at once, outside any paint event";

  // A flushview with nothing marked copies nothing.
  Unit1::viewbmp->Canvas()->SetPixel(312, 310, graphics::clRed);
  Unit1::flushview();
  EXPECT_EQ(screen(312, 310), background);
}

TEST_F(LayersTest, overlay_is_shown_by_flushview_and_wiped_by_next_flushbase) {
  Unit1::flushview();
  Unit1::flushbase();
  Unit1::drawsegment(Unit1::viewbmp, graphics::Point(100, 110), graphics::Point(200, 110), black);
  EXPECT_EQ(Unit1::lastrect, Rect(99, 109, 201, 111));
  Unit1::markboth(Unit1::lastrect);
  Unit1::flushview();
  EXPECT_EQ(screen(150, 110), black);
  EXPECT_EQ(view(150, 110), black);
  EXPECT_EQ(base(150, 110), background);

  Unit1::flushbase();
  EXPECT_EQ(view(150, 110), background);
  EXPECT_EQ(screen(150, 110), black) << "the screen keeps it until the next flushview";
  Unit1::flushview();
  EXPECT_EQ(screen(150, 110), background);
}

TEST_F(LayersTest, segment_and_marker_pixels_stay_inside_their_rectangles) {
  struct Case {
    const char* name;
    graphics::TPoint a, b;
  };
  const Case cases[] = {
      {"steep", {100, 100}, {130, 200}},
      {"shallow back", {400, 300}, {200, 250}},
      {"diagonal", {600, 600}, {500, 500}},
      {"zero length", {700, 100}, {700, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit1::drawbackground();
    Unit1::drawsegment(Unit1::basebmp, c.a, c.b, black);
    const TRect r = Unit1::lastrect;
    EXPECT_EQ(r, Unit1::spanrect(c.a.X, c.a.Y, c.b.X, c.b.Y));
    int inside = 0, outside = 0;
    for (int y = r.Top - 3; y < r.Bottom + 3; ++y)
      for (int x = r.Left - 3; x < r.Right + 3; ++x) {
        if (base(x, y) != black) continue;
        const bool in = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
        (in ? inside : outside) += 1;
      }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
  }

  Unit1::drawbackground();
  Unit1::drawmarker(Unit1::basebmp, graphics::Point(310, 310));
  EXPECT_EQ(Unit1::lastrect, Rect(308, 308, 313, 313));
  EXPECT_EQ(base(308, 308), black);
  EXPECT_EQ(base(312, 312), black);
  EXPECT_EQ(base(307, 310), background);
  EXPECT_EQ(base(313, 310), background);
  EXPECT_EQ(base(310, 313), background);
}

TEST_F(LayersTest, plot_of_an_empty_polygon_still_marks_slot_one) {
  struct Case {
    const char* name;
    poly_unit::fpoint slot1;
    int x, y;
  };
  const Case cases[] = {
      {"cleared slot: origin", {0, 0}, 480, 400},
      {"stale slot after a reload", {1, 1}, 520, 360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pointcount = 0;
    pointlist[1] = c.slot1;
    Unit1::redrawall();
    EXPECT_EQ(screen(c.x, c.y), black);
    EXPECT_EQ(screen(c.x - 2, c.y + 2), black);
    EXPECT_EQ(screen(c.x - 3, c.y + 3), background);
  }
}

TEST_F(LayersTest, plot_draws_reference_grey_without_markers_and_working_black) {
  // Working polygon: (200,200) (400,200); reference: (200,600) (400,600) (400,700).
  pointlist[1] = at(200, 200);
  pointlist[2] = at(400, 200);
  pointcount = 2;
  Unit1::savedpoints[1] = at(200, 600);
  Unit1::savedpoints[2] = at(400, 600);
  Unit1::savedpoints[3] = at(400, 700);
  Unit1::savedcount = 3;
  Unit1::redrawall();
  EXPECT_EQ(screen(300, 200), black);
  EXPECT_EQ(screen(200, 200), black);
  EXPECT_EQ(screen(402, 202), black) << "marker at the last vertex";
  EXPECT_EQ(screen(300, 600), grey);
  EXPECT_EQ(screen(400, 650), grey);
  EXPECT_EQ(screen(198, 602), background) << "the reference has no markers";
  EXPECT_FALSE(Unit1::basedirtyset);
  EXPECT_FALSE(Unit1::viewdirtyset);

  // A reference of one vertex draws nothing grey; a working polygon of one
  // vertex shows its marker and no line.
  Unit1::savedcount = 1;
  pointcount = 1;
  Unit1::redrawall();
  EXPECT_EQ(screen(300, 600), unitline);
  EXPECT_EQ(screen(400, 650), unitline);
  EXPECT_EQ(screen(200, 200), black);
  EXPECT_EQ(screen(300, 200), unitline);
  EXPECT_EQ(screen(400, 200), unitline);
}

TEST_F(LayersTest, range_error_in_plot_stops_before_the_copies) {
  pointlist[1] = at(300, 300);
  pointlist[2] = at(500, 300);
  pointcount = 2;
  Unit1::redrawall();
  ASSERT_EQ(screen(400, 300), black);

  // Vertex 2 at 1000 world units lies beyond the 16-bit pixel range.
  pointlist[1] = at(300, 500);
  pointlist[2] = poly_unit::fpoint{1000.0f, 0.0f};
  pointlist[3] = at(600, 600);
  pointcount = 3;
  EXPECT_THROW(Unit1::redrawall(), platform::ERangeError);
  EXPECT_EQ(base(300, 500), black) << "what was drawn before the failure stays";
  EXPECT_EQ(base(400, 300), halfline);
  EXPECT_EQ(base(600, 600), unitline) << "the plot stopped at vertex 2";
  EXPECT_TRUE(Unit1::basedirtyset);
  EXPECT_EQ(Unit1::basedirty, Rect(0, 0, 961, 801));
  EXPECT_EQ(view(400, 300), black) << "no flushbase";
  EXPECT_EQ(screen(400, 300), black) << "the screen keeps its picture";
  EXPECT_EQ(pointcount, 3);
  EXPECT_EQ(pointlist[2].x, 1000.0f);

  // The same through a real click: the error reaches the boundary, the
  // window goes on, the list is intact.
  click(Form1->repaintBtn);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Range check error");
  EXPECT_EQ(pointcount, 3);
  EXPECT_EQ(pointlist[1].x, at(300, 500).x);
  EXPECT_EQ(pointlist[3].y, at(600, 600).y);
  pointcount = 1;
  click(Form1->repaintBtn);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(screen(300, 500), black);
  EXPECT_EQ(screen(400, 300), halfline);
}

TEST_F(LayersTest, first_pointer_event_restores_the_clipped_corner) {
  // A mark on the screen around (0, 0) that only a copy from the view wipes.
  graphics::TCanvas* c = Form1->PaintBox1->Canvas();
  c->Brush.Color = graphics::clRed;
  c->FillRect(Rect(0, 0, 8, 8));
  move(Form1->PaintBox1, 300, 300);
  EXPECT_EQ(Unit1::prevx, 300);
  EXPECT_EQ(screen(0, 0), unitline);
  EXPECT_EQ(screen(5, 5), background);
  EXPECT_EQ(screen(5, 0), unitline);
  EXPECT_EQ(screen(6, 5), graphics::clRed) << "restore area is (-4,-4)-(5,5)";
  EXPECT_EQ(screen(5, 6), graphics::clRed);
  EXPECT_TRUE(errors.empty());
}

TEST_F(LayersTest, sprite_is_drawn_transparent_and_moves_without_traces) {
  move(Form1->PaintBox1, 300, 300);
  // crsr1: black frame, silver cross, white see-through.
  EXPECT_EQ(screen(296, 296), black);
  EXPECT_EQ(screen(304, 304), black);
  EXPECT_EQ(screen(299, 297), graphics::clSilver);
  EXPECT_EQ(screen(297, 297), view(297, 297)) << "white is transparent";
  EXPECT_EQ(screen(300, 300), view(300, 300)) << "the centre shows the drawing";
  EXPECT_EQ(screen(305, 300), view(305, 300));
  EXPECT_EQ(view(296, 296), background) << "the sprite never enters a layer";

  move(Form1->PaintBox1, 500, 500);
  for (int y = 296; y < 306; ++y)
    for (int x = 296; x < 306; ++x) ASSERT_EQ(screen(x, y), view(x, y)) << x << "," << y;
  EXPECT_EQ(screen(496, 496), black);

  // A paint of the drawing area shows the view and removes the sprite; the
  // changed-area flags stay as they are.
  Unit1::flushview();
  Unit1::markview(Rect(1, 2, 3, 4));
  Form1->PaintBox1->Paint();
  EXPECT_EQ(screen(496, 496), view(496, 496));
  EXPECT_TRUE(Unit1::viewdirtyset);
  EXPECT_EQ(Unit1::viewdirty, Rect(1, 2, 3, 4));
}

TEST_F(LayersTest, sprite_shows_crsr2_while_a_vertex_is_picked) {
  pointlist[1] = at(200, 200);
  pointlist[2] = at(400, 200);
  pointcount = 2;
  Unit1::redrawall();
  move(Form1->PaintBox1, 400, 200);
  ASSERT_EQ(Unit1::hotpoint, 2);
  EXPECT_EQ(screen(397, 196), graphics::clRed);
  EXPECT_EQ(screen(396, 196), view(396, 196)) << "crsr2's cut corner";
  EXPECT_EQ(screen(400, 198), view(400, 198)) << "its see-through cross";
  move(Form1->PaintBox1, 600, 600);
  EXPECT_EQ(Unit1::hotpoint, 0);
  EXPECT_EQ(screen(597, 596), black);
}

}  // namespace
