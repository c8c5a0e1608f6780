// Draw mode through real pointer events on PaintBox1: the snap with its
// hysteresis, dropped positions outside the drawing area, starting,
// extending at both ends, closing, deleting an end vertex, the rubber band
// on the view layer only, the 40-vertex refusal, and gestures whose anchor
// vanishes under them (a button worked from the keyboard meanwhile).
// A press acts where the last accepted move left the pointer, so every
// gesture moves first.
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
// TColor keeps blue in the high byte and red in the low one, so this is red 255, green 255, blue
// 240.
constexpr TColor background = 0xF0FFFF;

// The pixels given to these helpers must be snapped already, multiples of ten and at least ten
// apart along a path: expectlist converts them as they stand, while the pointer rounds what it is
// sent. {203, 131}, for instance, would have to be listed as {200, 130}.
class DrawModeTest : public DrawingAreaTest {
 public:
  // An open polygon drawn with the pointer, vertex by vertex.
  void drawpath(const std::vector<Pixel>& pixels) {
    // Needs an empty list and at least two pixels. This gesture creates vertices 1 and 2; each
    // later one presses on the vertex just added, an end vertex, and so extends the polygon by
    // one.
    gesture(pixels[0], {pixels[1]});
    for (std::size_t i = 2; i < pixels.size(); ++i) gesture(pixels[i - 1], {pixels[i]});
  }
  static void expectlist(const std::vector<Pixel>& pixels) {
    // A wrong count ends this helper before the loop compares slots that are not in use, but the
    // calling test goes on.
    ASSERT_EQ(pointcount, pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      SCOPED_TRACE("vertex " + std::to_string(i + 1));
      const fpoint v = at(pixels[i].first, pixels[i].second);
      EXPECT_EQ(pointlist[i + 1].x, v.x);
      EXPECT_EQ(pointlist[i + 1].y, v.y);
      EXPECT_EQ(cell(1, static_cast<int>(i + 1)), Unit1::coordtext(v.x));
      EXPECT_EQ(cell(2, static_cast<int>(i + 1)), Unit1::coordtext(v.y));
    }
    // The row after the last vertex must be blank, which catches a table that was not cleared
    // after a deletion. With 40 vertices there is no such row to look at.
    if (pixels.size() < 40) {
      EXPECT_EQ(cell(1, static_cast<int>(pixels.size() + 1)), "");
    }
  }
  // The sprite's pixel (1, 0): black in crsr1, red in crsr2.
  static TColor spritecorner() { return screen(Unit1::mousex - 3, Unit1::mousey - 4); }
};

// A raw position is compared with the last accepted one. If either axis differs by ten or more,
// both are rounded to the nearest ten; otherwise the pointer stays. From (100, 100), (91, 108)
// stays because 9 and 8 are too small, although rounding would give (90, 110), while (110, 96)
// passes on x alone and takes y to 100.
TEST_F(DrawModeTest, pointer_snaps_to_ten_pixels_with_hysteresis) {
  struct Case {
    const char* name;
    Pixel from, raw, accepted;
  };
  const Case cases[] = {
      {"less than ten in both axes stays", {100, 100}, {104, 96}, {100, 100}},
      {"ten in x snaps both", {100, 100}, {110, 96}, {110, 100}},
      {"both axes", {100, 100}, {105, 115}, {110, 120}},
      {"beyond the halfway line stays", {100, 100}, {91, 108}, {100, 100}},
      {"remainder five goes up", {100, 100}, {125, 100}, {130, 100}},
      {"remainder four goes down", {100, 100}, {100, 84}, {100, 80}},
      {"edges of the area", {950, 790}, {960, 800}, {960, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A far position first, so that the move to c.from is ten or more away and is accepted
    // exactly, whatever the previous case left behind.
    to(500, 500);
    to(c.from.first, c.from.second);
    ASSERT_EQ(Unit1::mousex, c.from.first);
    to(c.raw.first, c.raw.second);
    EXPECT_EQ(Unit1::mousex, c.accepted.first);
    EXPECT_EQ(Unit1::mousey, c.accepted.second);
    EXPECT_EQ(Unit1::prevx, c.accepted.first);
    EXPECT_EQ(Unit1::prevy, c.accepted.second);
    EXPECT_EQ(Unit1::mouseevent, 1);
    EXPECT_EQ(Form1->xposlabel->Caption(),
              Unit1::coordtext(Unit1::pixeltoworldx(static_cast<std::int16_t>(c.accepted.first))));
    EXPECT_EQ(Form1->yposlabel->Caption(),
              Unit1::coordtext(Unit1::pixeltoworldy(static_cast<std::int16_t>(c.accepted.second))));
  }
  EXPECT_TRUE(errors.empty());
}

// With nothing accepted yet the comparison starts from (0, 0), so (4, 4) is too near to count, yet
// the labels are filled in. At 40 pixels a unit and the origin at (480, 400), the corner reads -12
// and 10; (486, 395) snaps to (490, 400), which reads 0.25 and 0.
TEST_F(DrawModeTest, first_move_compares_with_the_corner_and_shows_labels) {
  to(4, 4);
  EXPECT_EQ(Unit1::mousex, 0);
  EXPECT_EQ(Unit1::mousey, 0);
  EXPECT_EQ(Form1->xposlabel->Caption(), "-12");
  EXPECT_EQ(Form1->yposlabel->Caption(), " 10");
  to(486, 395);
  EXPECT_EQ(Form1->xposlabel->Caption(), "  0.25");
  EXPECT_EQ(Form1->yposlabel->Caption(), "  0");
}

TEST_F(DrawModeTest, positions_outside_the_area_are_dropped) {
  to(600, 500);
  const std::string xlabel = Form1->xposlabel->Caption();
  // Each of the first four lies one pixel beyond one edge. The area includes its edges: (960, 800)
  // is accepted in the snap test.
  const Pixel outside[] = {{961, 500}, {600, 801}, {-1, 500}, {600, -1}, {2000, 2000}};
  for (const Pixel& p : outside) {
    SCOPED_TRACE(std::to_string(p.first) + "," + std::to_string(p.second));
    // A dispatched move leaves 1 here, so a 7 that survives shows that the position was dropped
    // before any handling.
    Unit1::mouseevent = 7;
    to(p.first, p.second);
    EXPECT_EQ(Unit1::mousex, 600);
    EXPECT_EQ(Unit1::mousey, 500);
    EXPECT_EQ(Unit1::prevx, 600);
    EXPECT_EQ(Unit1::mouseevent, 7) << "not dispatched";
    EXPECT_EQ(Form1->xposlabel->Caption(), xlabel);
  }

  // While dragging: the band stays, the release acts at the last position inside.
  to(300, 300);
  // The first accepted move only starts the drag and the second draws the band from (300, 300) to
  // (600, 500), whose midpoint is (450, 400).
  down();
  to(600, 300);
  to(600, 500);
  ASSERT_EQ(view(450, 400), black);
  to(970, 500);
  to(600, 850);
  EXPECT_EQ(view(450, 400), black);
  // The release event itself carries (600, 850), the last position sent, but the vertex goes to
  // (600, 500), the last one accepted.
  up();
  EXPECT_TRUE(errors.empty());
  expectlist({{300, 300}, {600, 500}});
}

// On an empty list the press already creates vertex 1. A release on the vertex where the gesture
// began deletes it, so a plain click has no net effect. The jiggle positions differ from (200,
// 200) by one pixel at most, so they never become accepted moves.
TEST_F(DrawModeTest, click_on_an_empty_drawing_leaves_it_empty) {
  struct Case {
    const char* name;
    std::vector<Pixel> between;  // moves between press and release
  };
  const Case cases[] = {
      {"press and release", {}},
      {"a pixel's jiggle in between", {{201, 201}, {199, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit1::setmsg("before");
    to(500, 500);
    to(200, 200);
    down();
    EXPECT_EQ(pointcount, 1);
    EXPECT_EQ(Unit1::hotpoint, 1);
    EXPECT_EQ(Unit1::dragstate, 1);
    // A marker reaches at least two pixels right and down of its vertex, hence the +2 offsets in
    // these tests.
    EXPECT_EQ(view(202, 202), black) << "the press shows vertex 1's marker";
    EXPECT_EQ(screen(200, 200), black) << "seen through the sprite's centre";
    for (const Pixel& p : c.between) to(p.first, p.second);
    up();
    EXPECT_EQ(pointcount, 0);
    EXPECT_EQ(Unit1::dragstate, 0);
    EXPECT_EQ(Unit1::hotpoint, 0);
    EXPECT_EQ(pointlist[1].x, 0.0f);
    EXPECT_EQ(cell(1, 1), "");
    EXPECT_EQ(Form1->msgtext->Caption(), "");
    EXPECT_EQ(base(202, 202), background);
    // The empty plot shows slot 1's marker, now on the origin.
    EXPECT_EQ(screen(482, 402), black);
    EXPECT_EQ(spritecorner(), black) << "crsr1: no vertex picked";
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(DrawModeTest, drag_on_an_empty_drawing_makes_an_edge) {
  to(200, 200);
  down();
  to(300, 200);  // the first move only starts the drag
  EXPECT_EQ(Unit1::dragstate, 2);
  // Compared with the base layer instead of a fixed colour, so the check holds whatever the
  // background shows at this pixel.
  EXPECT_EQ(view(250, 200), base(250, 200)) << "nothing drawn yet";
  to(400, 240);
  // Midpoint of the band from (200, 200) to (400, 240).
  EXPECT_EQ(view(300, 220), black) << "rubber band";
  EXPECT_NE(base(300, 220), black) << "only on the view layer";
  EXPECT_EQ(screen(300, 220), black);
  EXPECT_EQ(spritecorner(), graphics::clRed) << "crsr2 throughout the gesture";
  up();
  expectlist({{200, 200}, {400, 240}});
  EXPECT_EQ(Unit1::hotpoint, 2);
  EXPECT_EQ(Unit1::dragstate, 0);
  // Midpoint of the edge, then the two markers. After the release they must be in the base layer
  // as well, unlike the band.
  for (const Pixel& p : std::vector<Pixel>{{300, 220}, {202, 202}, {402, 242}}) {
    EXPECT_EQ(base(p.first, p.second), black);
    EXPECT_EQ(view(p.first, p.second), black);
  }
  EXPECT_EQ(screen(300, 220), black);
  EXPECT_EQ(screen(202, 202), black);
  EXPECT_TRUE(errors.empty());
}

// Each move has to restore the view layer from the base before it draws the new band. The band to
// (400, 400) passes (400, 300) and the next one, to (600, 200), passes (500, 200), so the first
// pixel must go back while the second turns black.
TEST_F(DrawModeTest, rubber_band_is_wiped_by_the_next_move) {
  drawpath({{200, 200}, {400, 200}});
  to(400, 200);
  down();
  to(410, 300);
  to(400, 400);
  ASSERT_EQ(screen(400, 300), black);
  to(600, 200);
  EXPECT_EQ(view(400, 300), base(400, 300));
  EXPECT_EQ(screen(400, 300), base(400, 300));
  EXPECT_NE(screen(400, 300), black);
  EXPECT_EQ(screen(500, 200), black);
  EXPECT_NE(base(500, 200), black);
  to(600, 300);
  up();
  EXPECT_EQ(view(400, 300), base(400, 300));
  EXPECT_NE(screen(400, 300), black);
  expectlist({{200, 200}, {400, 200}, {600, 300}});
}

// Which end was picked decides where the new vertex goes. From the first vertex the others move up
// one slot and the new one becomes vertex 1, so hotpoint is 1 there and 3 when appending.
TEST_F(DrawModeTest, extends_at_either_end) {
  struct Case {
    const char* name;
    Pixel from;
    std::vector<Pixel> result;
    int hot;
  };
  const Case cases[] = {
      {"from the last vertex: appended", {400, 200}, {{200, 200}, {400, 200}, {300, 400}}, 3},
      {"from the first vertex: in front", {200, 200}, {{300, 400}, {200, 200}, {400, 200}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load({{200, 200}, {400, 200}});
    gesture(c.from, {{300, 300}, {300, 400}});
    expectlist(c.result);
    EXPECT_EQ(Unit1::hotpoint, c.hot) << "the gesture can go on from the new vertex";
    EXPECT_EQ(base(302, 402), black);
    // Midpoint of the new edge: x is 350 when starting from 400 and 250 when starting from 200,
    // both on row 300.
    EXPECT_EQ(base(c.from.first + (300 - c.from.first) / 2, 300), black) << "the new edge";
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(DrawModeTest, closing_and_continuing_from_the_shared_point) {
  drawpath({{200, 200}, {400, 200}, {400, 400}});
  // Closing stores a fourth vertex with the coordinates of vertex 1; the list does not merge the
  // two. (300, 300) is the midpoint of the closing edge.
  gesture({400, 400}, {{300, 300}, {200, 200}});
  expectlist({{200, 200}, {400, 200}, {400, 400}, {200, 200}});
  EXPECT_TRUE(Unit1::lastisfirst());
  EXPECT_EQ(Unit1::hotpoint, 4) << "the shared point picks the closing vertex";
  EXPECT_EQ(base(300, 300), black);

  // Released back on the shared point: the closing vertex goes again.
  gesture({200, 200}, {{300, 100}, {200, 200}});
  expectlist({{200, 200}, {400, 200}, {400, 400}});
  EXPECT_NE(base(300, 300), black) << "redrawn without the closing edge";

  gesture({400, 400}, {{300, 300}, {200, 200}});
  ASSERT_TRUE(Unit1::lastisfirst());
  // Released elsewhere: appended beyond the closing vertex.
  gesture({200, 200}, {{100, 300}, {100, 400}});
  expectlist({{200, 200}, {400, 200}, {400, 400}, {200, 200}, {100, 400}});
  EXPECT_TRUE(errors.empty());
}

// Start and end are compared after snapping. (401, 400) never leaves (400, 400), and (201, 199)
// comes back to (200, 200), so both gestures end on their start vertex. Deleting the first vertex
// moves the others down one slot.
TEST_F(DrawModeTest, release_on_the_start_vertex_deletes_it) {
  struct Case {
    const char* name;
    Pixel from;
    std::vector<Pixel> path;
    std::vector<Pixel> result;
  };
  const Case cases[] = {
      {"last, moved by a pixel", {400, 400}, {{401, 400}}, {{200, 200}, {400, 200}}},
      {"first, away and back", {200, 200}, {{300, 300}, {201, 199}}, {{400, 200}, {400, 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load({{200, 200}, {400, 200}, {400, 400}});
    Unit1::setmsg("before");
    gesture(c.from, c.path);
    expectlist(c.result);
    EXPECT_EQ(Form1->msgtext->Caption(), "");
    EXPECT_NE(base(c.from.first + 2, c.from.second + 2), black) << "its marker is gone";
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(DrawModeTest, press_on_an_inner_vertex_or_an_empty_spot_does_nothing) {
  // Vertex 2 of three, then a place without a vertex. Only the ends can be picked here, and a
  // press on an empty spot starts a polygon only when the list is empty.
  const Pixel spots[] = {{400, 200}, {600, 600}};
  for (const Pixel& s : spots) {
    SCOPED_TRACE(std::to_string(s.first) + "," + std::to_string(s.second));
    load({{200, 200}, {400, 200}, {400, 400}});
    to(s.first, s.second);
    EXPECT_EQ(Unit1::hotpoint, 0);
    down();
    EXPECT_EQ(Unit1::dragstate, 0);
    to(500, 500);
    to(700, 500);
    EXPECT_EQ(view(600, 500), base(600, 500)) << "no rubber band";
    up();
    EXPECT_EQ(Unit1::hotpoint, 0);
    expectlist({{200, 200}, {400, 200}, {400, 400}});
  }
}

TEST_F(DrawModeTest, full_list_refuses_every_press) {
  std::vector<Pixel> pixels;
  // Columns 100 to 860 in steps of 20, rows alternating between 100 and 140. The 39th vertex is
  // (860, 100), where the next gesture starts.
  for (int i = 0; i < 39; ++i) pixels.push_back({100 + 20 * i, 100 + (i % 2) * 40});
  load(pixels);
  // The 40th vertex by a gesture, then every press is refused.
  gesture(pixels.back(), {{860, 300}, {860, 400}});
  ASSERT_EQ(pointcount, 40);
  pixels.push_back({860, 400});
  // The last vertex, the first vertex and an empty spot: a full list refuses the press before it
  // matters what lies under the pointer.
  const Pixel presses[] = {{860, 400}, {100, 100}, {500, 600}};
  for (const Pixel& p : presses) {
    SCOPED_TRACE(std::to_string(p.first) + "," + std::to_string(p.second));
    // Emptied for each press, so that the text must come from this one and not from an earlier
    // refusal.
    Unit1::setmsg("");
    gesture(p, {{700, 700}, {800, 700}});
    EXPECT_EQ(Form1->msgtext->Caption(), "puntenlijst is vol");
    EXPECT_EQ(Unit1::dragstate, 0);
    expectlist(pixels);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(DrawModeTest, shift_changes_nothing_in_draw_mode) {
  to(100, 100, Qt::ShiftModifier);
  to(104, 96, Qt::ShiftModifier);
  EXPECT_EQ(Unit1::mousex, 100);
  EXPECT_EQ(Unit1::mousey, 100);
  to(113, 127, Qt::ShiftModifier);
  EXPECT_EQ(Unit1::mousex, 110);
  EXPECT_EQ(Unit1::mousey, 130);
  // Sent without Shift, to show that the earlier Shift moves left an ordinary snapped start
  // position. (203, 131) becomes (200, 130).
  gesture({110, 130}, {{203, 131}});
  expectlist({{110, 130}, {200, 130}});
}

TEST_F(DrawModeTest, any_button_acts_at_the_last_move_position) {
  to(200, 200);
  // The event says (700, 700), but the vertex is placed at (200, 200), where the last move ended.
  press(box(), 700, 700, Qt::RightButton);
  EXPECT_EQ(pointcount, 1);
  EXPECT_EQ(pointlist[1].x, at(200, 200).x);
  // A second button during the gesture changes nothing.
  press(box(), 700, 700, Qt::LeftButton);
  EXPECT_EQ(Unit1::dragstate, 1);
  EXPECT_EQ(pointcount, 1);
  to(300, 300);
  to(400, 300);
  // The first button to come up finishes the gesture, even though the right one started it and is
  // still held. The later release finds no drag, clears hotpoint and adds nothing.
  release(box(), 10, 10, Qt::LeftButton);
  expectlist({{200, 200}, {400, 300}});
  release(box(), 10, 10, Qt::RightButton);
  EXPECT_EQ(Unit1::hotpoint, 0);
  expectlist({{200, 200}, {400, 300}});
}

// The anchor deleted from the keyboard in the middle of a drag: no band
// from a freed slot, no vertex added for a gesture that has lost its start.
TEST_F(DrawModeTest, anchor_deleted_while_dragging_ends_the_gesture_cleanly) {
  load({{200, 200}, {400, 200}, {400, 400}});
  to(400, 400);
  down();
  to(500, 500);
  to(600, 500);
  // Worked from the keyboard because a click would release the mouse button and end the drag.
  key(Form1->undoBtn, Qt::Key_Space);  // deletes the picked vertex 3
  ASSERT_EQ(pointcount, 2);
  to(600, 600);
  // Midpoint of a band from the origin, (480, 400), to (600, 600).
  EXPECT_NE(view(540, 500), black) << "no band from the origin, where the freed slot points";
  // Midpoint of the band drawn earlier, from (400, 400) to (600, 500).
  EXPECT_NE(view(500, 450), black) << "the band from the deleted vertex is gone";
  up();
  EXPECT_TRUE(errors.empty());
  expectlist({{200, 200}, {400, 200}});
  EXPECT_EQ(Unit1::dragstate, 0);
}

// A reload of a full snapshot in the middle of a drag: the release is
// refused like a press at 40 vertices, instead of a range error after the
// new edge has already been drawn.
TEST_F(DrawModeTest, list_filled_while_dragging_refuses_the_release) {
  std::vector<Pixel> full;
  for (int i = 0; i < 40; ++i) full.push_back({100 + 20 * i, 100 + (i % 2) * 40});
  // The full list exists only to be saved; the two-vertex polygon loaded afterwards leaves room
  // for the drag to start.
  load(full);
  click(Form1->saveBtn);
  ASSERT_EQ(Unit1::savedcount, 40);
  load({{200, 400}, {400, 400}});
  to(400, 400);
  down();
  to(500, 500);
  to(600, 600);
  key(Form1->BitBtn1, Qt::Key_Space);  // reload: 40 vertices
  ASSERT_EQ(pointcount, 40);
  up();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Form1->msgtext->Caption(), "puntenlijst is vol");
  EXPECT_EQ(pointcount, 40);
  // After the reload slot 2, picked by the press, holds (120, 140). An edge from there to (600,
  // 600) would pass its midpoint, (360, 370).
  EXPECT_NE(base(360, 370), black) << "no edge drawn for the refused vertex";
  EXPECT_NE(screen(602, 602), black);
}

}  // namespace
