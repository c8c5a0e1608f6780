// Modify mode through real pointer events on PaintBox1: grey old edges at
// the press, the black rubber band on the view layer while dragging, the
// table row following, the full redraw at the release; inner and end
// vertices, closed polygons staying closed, an open one becoming closed,
// Shift for pixel positions, and picks that the list lost under them.
#include <string>
#include <utility>
#include <vector>

#include "tests/window/fixture.h"
#include "window/Unit1.h"

namespace {

using graphics::TColor;
using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;

constexpr TColor black = graphics::clBlack;
constexpr TColor oldgrey = 0xA0A0A0;

// The square (200,200) (400,200) (400,400) (200,400), open and closed.
const std::vector<Pixel> opensquare = {{200, 200}, {400, 200}, {400, 400}, {200, 400}};
const std::vector<Pixel> closedsquare = {{200, 200}, {400, 200}, {400, 400}, {200, 400}, {200, 200}};

class ModifyModeTest : public DrawingAreaTest {
 public:
  void SetUp() override {
    DrawingAreaTest::SetUp();
    click(Form1->modifyBtn);
    ASSERT_EQ(Unit1::editmode, 1);
  }
  static void expectvertex(int i, Pixel p) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    const fpoint v = at(p);
    EXPECT_EQ(pointlist[i].x, v.x);
    EXPECT_EQ(pointlist[i].y, v.y);
    EXPECT_EQ(cell(1, i), Unit1::coordtext(v.x));
    EXPECT_EQ(cell(2, i), Unit1::coordtext(v.y));
  }
};

TEST_F(ModifyModeTest, dragging_an_inner_vertex_moves_both_its_edges) {
  load(opensquare);
  to(400, 200);
  EXPECT_EQ(Unit1::hotpoint, 2);
  down();
  EXPECT_EQ(Unit1::dragstate, 1);
  EXPECT_EQ(base(300, 200), oldgrey);
  EXPECT_EQ(base(400, 300), oldgrey);
  EXPECT_EQ(screen(300, 200), oldgrey);
  EXPECT_EQ(base(300, 400), black) << "the other edges stay black";

  to(410, 210);  // the first move only starts the drag
  EXPECT_EQ(Unit1::dragstate, 2);
  expectvertex(2, {400, 200});

  to(500, 100);
  expectvertex(2, {500, 100});
  EXPECT_EQ(view(350, 150), black) << "band from vertex 1";
  EXPECT_EQ(view(450, 250), black) << "band to vertex 3";
  EXPECT_NE(base(350, 150), black) << "the band is on the view layer only";
  EXPECT_EQ(screen(450, 250), black);
  EXPECT_EQ(base(300, 200), oldgrey);

  to(600, 100);
  EXPECT_EQ(view(350, 150), base(350, 150)) << "the previous band is wiped";
  EXPECT_EQ(view(400, 150), black);
  expectvertex(2, {600, 100});
  EXPECT_EQ(cell(1, 1), Unit1::coordtext(at(200, 200).x)) << "other rows untouched";

  up();
  EXPECT_EQ(Unit1::dragstate, 0);
  EXPECT_EQ(Unit1::hotpoint, 0);
  EXPECT_EQ(pointcount, 4);
  expectvertex(2, {600, 100});
  EXPECT_NE(base(300, 200), oldgrey) << "redrawn from the list";
  EXPECT_NE(base(400, 300), oldgrey);
  EXPECT_EQ(base(400, 150), black);
  EXPECT_EQ(base(602, 102), black) << "marker at the last snapped position";
  EXPECT_TRUE(errors.empty());
}

TEST_F(ModifyModeTest, end_vertices_of_an_open_polygon_move_one_edge) {
  struct Case {
    const char* name;
    Pixel pick;
    int index;
    Pixel greyed, stillblack, target, band, noband;
  };
  const Case cases[] = {
      {"first vertex", {200, 200}, 1, {300, 200}, {300, 400}, {100, 100}, {250, 150}, {150, 250}},
      {"last vertex", {200, 400}, 4, {300, 400}, {300, 200}, {100, 500}, {250, 450}, {150, 350}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(opensquare);
    to(700, 700);
    to(c.pick);
    EXPECT_EQ(Unit1::hotpoint, c.index);
    down();
    EXPECT_EQ(base(c.greyed), oldgrey);
    EXPECT_EQ(base(c.stillblack), black);
    EXPECT_NE(base(200, 300), oldgrey) << "an open polygon has no closing edge";
    to(c.pick.first + 10, c.pick.second);
    to(c.target);
    EXPECT_EQ(view(c.band), black);
    EXPECT_NE(view(c.noband), black);
    up();
    expectvertex(c.index, c.target);
    expectvertex(c.index == 1 ? 4 : 1, c.index == 1 ? opensquare[3] : opensquare[0]);
    EXPECT_FALSE(Unit1::lastisfirst());
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(ModifyModeTest, vertex_one_of_a_closed_polygon_takes_the_closing_vertex_along) {
  load(closedsquare);
  to(200, 200);
  EXPECT_EQ(Unit1::hotpoint, 1) << "the shared point picks vertex 1";
  down();
  EXPECT_EQ(base(300, 200), oldgrey);
  EXPECT_EQ(base(200, 300), oldgrey) << "the closing edge too";
  to(210, 210);
  const Pixel path[] = {{150, 150}, {100, 120}, {130, 250}};
  for (const Pixel& p : path) {
    SCOPED_TRACE(std::to_string(p.first) + "," + std::to_string(p.second));
    to(p);
    expectvertex(1, p);
    expectvertex(5, p);
    EXPECT_TRUE(Unit1::lastisfirst());
    EXPECT_EQ(cell(1, 1), cell(1, 5));
    EXPECT_EQ(cell(2, 1), cell(2, 5));
  }
  EXPECT_EQ(view(165, 325), black) << "band from the vertex before the closing one";
  up();
  EXPECT_EQ(pointcount, 5);
  EXPECT_TRUE(Unit1::lastisfirst());
  expectvertex(5, {130, 250});
  EXPECT_TRUE(errors.empty());
}

TEST_F(ModifyModeTest, open_polygon_closes_when_vertex_one_reaches_the_last) {
  load(opensquare);
  to(200, 200);
  down();
  to(210, 200);
  to(200, 400);  // onto the last vertex: closed from now on
  expectvertex(1, {200, 400});
  expectvertex(4, {200, 400});
  EXPECT_TRUE(Unit1::lastisfirst());
  to(100, 300);  // the last vertex moves along from this move on
  expectvertex(1, {100, 300});
  expectvertex(4, {100, 300});
  up();
  EXPECT_TRUE(Unit1::lastisfirst());
  EXPECT_EQ(pointcount, 4);
  expectvertex(4, {100, 300});
  EXPECT_TRUE(errors.empty());
}

TEST_F(ModifyModeTest, shift_takes_pixel_positions_until_ten_pixels_away) {
  load(opensquare);
  to(357, 263, Qt::ShiftModifier);
  EXPECT_EQ(Unit1::mousex, 357);
  EXPECT_EQ(Unit1::mousey, 263);
  to(400, 200);
  ASSERT_EQ(Unit1::hotpoint, 2);
  down();
  to(401, 200, Qt::ShiftModifier);
  to(403, 201, Qt::ShiftModifier);
  expectvertex(2, {403, 201});
  EXPECT_EQ(Form1->xposlabel->Caption(),
            Unit1::coordtext(Unit1::pixeltoworldx(static_cast<std::int16_t>(403))));
  EXPECT_EQ(Form1->xposlabel->Caption(), " -1.925");
  // Shift let go: the unsnapped position holds until 10 pixels away.
  to(405, 208);
  EXPECT_EQ(Unit1::mousex, 403);
  EXPECT_EQ(Unit1::mousey, 201);
  expectvertex(2, {403, 201});
  to(413, 201);
  expectvertex(2, {410, 200});
  up();
  expectvertex(2, {410, 200});
  EXPECT_TRUE(errors.empty());
}

TEST_F(ModifyModeTest, press_away_from_every_vertex_starts_nothing) {
  load(opensquare);
  to(600, 600);
  down();
  EXPECT_EQ(Unit1::dragstate, 0);
  EXPECT_EQ(base(300, 200), black);
  to(700, 600);
  to(300, 310);
  up();
  EXPECT_EQ(Unit1::hotpoint, 0);
  for (int i = 1; i <= 4; ++i) expectvertex(i, opensquare[i - 1]);
}

TEST_F(ModifyModeTest, press_and_release_without_moving_leaves_the_edges_grey) {
  load(opensquare);
  to(400, 400);
  down();
  up();
  EXPECT_EQ(Unit1::dragstate, 0);
  EXPECT_EQ(Unit1::hotpoint, 0);
  for (int i = 1; i <= 4; ++i) expectvertex(i, opensquare[i - 1]);
  EXPECT_EQ(base(300, 400), oldgrey) << "until the next full redraw";
  EXPECT_EQ(screen(400, 300), oldgrey);
  click(Form1->repaintBtn);
  EXPECT_EQ(screen(300, 400), black);
}

TEST_F(ModifyModeTest, a_full_list_can_still_be_edited) {
  std::vector<Pixel> pixels;
  for (int i = 0; i < 40; ++i) pixels.push_back({100 + 20 * i, 100 + (i % 2) * 40});
  load(pixels);
  to(pixels[19]);
  ASSERT_EQ(Unit1::hotpoint, 20);
  down();
  to(480, 200);
  to(480, 300);
  up();
  EXPECT_EQ(pointcount, 40);
  expectvertex(20, {480, 300});
  expectvertex(21, pixels[20]);
  EXPECT_EQ(Form1->msgtext->Caption(), "modify polygon");
  EXPECT_TRUE(errors.empty());
}

// A lone vertex (what a reload of a snapshot taken mid-gesture gives) has
// no edges: the press draws none and the vertex can still be dragged.
TEST_F(ModifyModeTest, a_lone_vertex_is_dragged_without_edges) {
  load({{300, 300}});
  to(300, 300);
  ASSERT_EQ(Unit1::hotpoint, 1);
  down();
  EXPECT_EQ(Unit1::dragstate, 1);
  to(310, 300);
  to(350, 350);
  expectvertex(1, {350, 350});
  up();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(pointcount, 1);
  EXPECT_EQ(base(352, 352), black);
  EXPECT_NE(base(302, 302), black);
}

// The list cleared from the keyboard while the pointer rests on a vertex,
// or in the middle of a drag: the stale pick starts nothing and moves
// nothing; no freed slot or table row is written.
TEST_F(ModifyModeTest, a_pick_lost_to_a_cleared_list_is_dropped) {
  load(opensquare);
  to(200, 400);
  ASSERT_EQ(Unit1::hotpoint, 4);
  key(Form1->clearbtn, Qt::Key_Space);
  ASSERT_EQ(pointcount, 0);
  down();
  EXPECT_EQ(Unit1::dragstate, 0);
  up();
  EXPECT_EQ(Unit1::hotpoint, 0);

  load(opensquare);
  to(400, 200);
  down();
  to(410, 200);
  to(500, 300);
  key(Form1->clearbtn, Qt::Key_Space);
  to(600, 300);
  EXPECT_EQ(pointlist[2].x, 0.0f);
  EXPECT_EQ(pointlist[2].y, 0.0f);
  EXPECT_EQ(cell(1, 2), "");
  up();
  EXPECT_EQ(Unit1::dragstate, 0);
  EXPECT_EQ(pointcount, 0);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ModifyModeTest, range_error_at_the_release_keeps_the_point_list) {
  // Vertex 3 lies 900 units out, beyond the 16-bit pixel range.
  pointlist[1] = at(200, 200);
  pointlist[2] = at(400, 200);
  pointlist[3] = fpoint{900.0f, 0.0f};
  pointlist[4] = at(200, 400);
  pointcount = 4;
  Unit1::filltable();
  to(200, 200);  // the pick stops at vertex 1, before the far one
  ASSERT_EQ(Unit1::hotpoint, 1);
  down();
  to(210, 200);
  to(150, 150);
  up();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Range check error");
  EXPECT_EQ(pointcount, 4);
  expectvertex(1, {150, 150});
  expectvertex(2, {400, 200});
  EXPECT_EQ(pointlist[3].x, 900.0f);
  EXPECT_EQ(Unit1::dragstate, 0);
  EXPECT_EQ(Unit1::hotpoint, 0);

  pointlist[3] = at(400, 400);
  click(Form1->repaintBtn);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(screen(152, 152), black);
}

}  // namespace
