// Point list editing on the real Form1: inserting the pointer position,
// deleting with the table rows moving along, the 7 x 7 hit square of both
// picks, lastisfirst, and the table operations. The pointer position is set
// the way a move event leaves it (mousex, mousey).
#include <string>

#include "tests/window/fixture.h"
#include "window/Unit1.h"

namespace {

using poly_unit::pointcount;
using poly_unit::pointlist;
using poly_unit::fpoint;

// These tests call the Unit1 functions directly and send no events, so the state passes through
// globals. A test sets the pointer position first, then inserts or picks, and reads pointlist,
// pointcount, hotpoint and the table cells afterwards.
class PointEditTest : public DrawingAreaTest {
 public:
  // The position is stored as given, without snapping, so offsets of a single pixel reach the hit
  // tests unchanged.
  static void pointer(int x, int y) {
    Unit1::mousex = x;
    Unit1::mousey = y;
  }
  // Inserts vertices at the given pixel positions, each appended.
  static void append(std::initializer_list<std::pair<int, int>> pixels) {
    // The index is worked out again on each pass because insertpoint raises pointcount. With an
    // empty list the first vertex goes to slot 1, the next to slot 2.
    for (const auto& p : pixels) {
      pointer(p.first, p.second);
      Unit1::insertpoint(static_cast<std::uint16_t>(pointcount + 1));
    }
  }
  // Rows and vertices share the same 1-based index, with x in column 1 and y in column 2. The
  // comparison is on the formatted text, so a row that was moved but holds other text fails here.
  static void expectrow(int row, const fpoint& v) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(cell(1, row), Unit1::coordtext(v.x));
    EXPECT_EQ(cell(2, row), Unit1::coordtext(v.y));
  }
  // Exact comparison without a tolerance: a vertex has to hold the very single that at() gives for
  // the same pixel.
  static void expectsame(const fpoint& a, const fpoint& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
  }
};

TEST_F(PointEditTest, insert_appends_or_moves_vertices_up_and_rewrites_rows) {
  append({{200, 200}, {400, 200}});
  ASSERT_EQ(pointcount, 2);
  // One world unit is 40 pixels and the origin lies at pixel (480,400), with y growing upwards:
  // (200 - 480) / 40 = -7 and (400 - 200) / 40 = 5.
  EXPECT_EQ(cell(1, 1), " -7");
  EXPECT_EQ(cell(2, 1), "  5");
  EXPECT_EQ(cell(1, 2), " -2");

  // In front of vertex 1: everything moves up one slot and one row.
  pointer(300, 410);
  Unit1::insertpoint(1);
  ASSERT_EQ(pointcount, 3);
  expectsame(pointlist[1], at(300, 410));
  expectsame(pointlist[2], at(200, 200));
  expectsame(pointlist[3], at(400, 200));
  EXPECT_EQ(cell(1, 1), " -4.5");
  EXPECT_EQ(cell(2, 1), " -0.25");
  for (int r = 1; r <= 3; ++r) expectrow(r, pointlist[r]);

  // In the middle.
  pointer(250, 250);
  // The argument is the slot that the new vertex takes. The old vertex 3 at (400,200) goes to slot
  // 4, while slots 1 and 2 stay as they are.
  Unit1::insertpoint(3);
  ASSERT_EQ(pointcount, 4);
  expectsame(pointlist[3], at(250, 250));
  expectsame(pointlist[4], at(400, 200));
  for (int r = 1; r <= 4; ++r) expectrow(r, pointlist[r]);
  EXPECT_EQ(cell(1, 5), "");
  EXPECT_EQ(cell(1, 0), "X") << "the header is not touched";
  EXPECT_EQ(cell(0, 1), " 1") << "nor the row numbers";
}

TEST_F(PointEditTest, insert_at_forty_raises_and_changes_nothing) {
  for (int i = 1; i <= 40; ++i) pointlist[i] = at(10 * i, 100);
  pointcount = 40;
  pointer(500, 500);
  // Both the append position and the front are tried, since the front insert would have to shift
  // all 40 vertices. The loop below shows that the error comes before any slot is overwritten.
  EXPECT_THROW(Unit1::insertpoint(41), platform::ERangeError);
  EXPECT_THROW(Unit1::insertpoint(1), platform::ERangeError);
  EXPECT_EQ(pointcount, 40);
  for (int i = 1; i <= 40; ++i) expectsame(pointlist[i], at(10 * i, 100));
}

TEST_F(PointEditTest, hit_square_is_seven_by_seven) {
  struct Case {
    int dx, dy;
    bool hit;
  };
  // A hit needs both offsets within 3 pixels, which gives 3 + 1 + 3 = 7 pixels per side. (3,3)
  // hits although it is further away than (4,0), so the area is a square and not a circle.
  const Case cases[] = {{0, 0, true},  {3, 3, true},   {-3, -3, true}, {3, 0, true},
                        {0, -3, true}, {4, 0, false},  {0, 4, false},  {-4, 0, false},
                        {0, -4, false}, {4, 4, false}, {3, 4, false},  {-4, 3, false}};
  append({{200, 200}, {300, 300}, {400, 200}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    pointer(400 + c.dx, 200 + c.dy);
    Unit1::pickendpoint();
    EXPECT_EQ(Unit1::hotpoint, c.hit ? 3 : 0);
    Unit1::pickpoint();
    EXPECT_EQ(Unit1::hotpoint, c.hit ? 3 : 0);
    // Vertex 2 is an inner one, which pickendpoint does not consider, so only pickpoint is checked
    // here.
    pointer(300 + c.dx, 300 + c.dy);
    Unit1::pickpoint();
    EXPECT_EQ(Unit1::hotpoint, c.hit ? 2 : 0);
  }
}

TEST_F(PointEditTest, picks_at_shared_ends_inner_vertices_and_empty_list) {
  struct Case {
    const char* name;
    int x, y;
    int endpoint, anypoint;
  };
  // Closed: (200,200) (400,200) (400,400) (200,200); an inner vertex at
  // (400,200); a spot where nothing is.
  append({{200, 200}, {400, 200}, {400, 400}, {200, 200}});
  // On the shared point pickendpoint reports the last index, 4, and pickpoint the lowest, 1.
  const Case cases[] = {
      {"shared point of a closed polygon", 201, 199, 4, 1},
      {"inner vertex", 400, 200, 0, 2},
      {"empty spot", 600, 600, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pointer(c.x, c.y);
    Unit1::pickendpoint();
    EXPECT_EQ(Unit1::hotpoint, c.endpoint);
    Unit1::pickpoint();
    EXPECT_EQ(Unit1::hotpoint, c.anypoint);
  }

  // Open, both ends within 3 pixels of the pointer: the last one wins.
  Unit1::cleartable();
  pointcount = 0;
  append({{300, 300}, {500, 300}, {303, 303}});
  // The pointer is 1 pixel from vertex 1 and 2 pixels from vertex 3. Order decides and not
  // distance: pickendpoint still gives 3, and pickpoint stops at 1.
  pointer(301, 301);
  Unit1::pickendpoint();
  EXPECT_EQ(Unit1::hotpoint, 3);
  Unit1::pickpoint();
  EXPECT_EQ(Unit1::hotpoint, 1);

  pointcount = 0;
  // The stale 7 shows that a pick on an empty list resets hotpoint instead of leaving it alone.
  Unit1::hotpoint = 7;
  Unit1::pickendpoint();
  EXPECT_EQ(Unit1::hotpoint, 0);
  Unit1::hotpoint = 7;
  Unit1::pickpoint();
  EXPECT_EQ(Unit1::hotpoint, 0);
}

TEST_F(PointEditTest, delete_moves_later_vertices_and_their_texts_up) {
  append({{100, 100}, {200, 100}, {300, 100}, {400, 100}, {500, 100}});
  // The texts move as they are, not formatted again.
  Form1->pointsgrid->SetCells(1, 3, "as is");
  Unit1::setmsg("something");
  Unit1::hotpoint = 1;
  Unit1::deletepoint();
  ASSERT_EQ(pointcount, 4);
  EXPECT_EQ(Unit1::hotpoint, 1) << "keeps the deleted index";
  // With the first of five gone, slot i holds what was in slot i + 1: slot 1 now has x pixel 200
  // and slot 4 has 500. The freed slot 5 is zeroed.
  for (int i = 1; i <= 4; ++i) expectsame(pointlist[i], at(100 * (i + 1), 100));
  expectsame(pointlist[5], fpoint{0, 0});
  EXPECT_EQ(cell(1, 2), "as is");
  expectrow(1, pointlist[1]);
  expectrow(4, pointlist[4]);
  EXPECT_EQ(cell(1, 5), "");
  EXPECT_EQ(cell(2, 5), "");
  EXPECT_EQ(cell(1, 0), "X");
  EXPECT_EQ(cell(2, 0), "Y");
  EXPECT_EQ(Form1->msgtext->Caption(), "");
  // Redrawn: the deleted vertex's marker is gone, the others are there.
  const graphics::TBitmap& screen = Form1->PaintBox1->Surface();
  // The probe lies 2 pixels off the vertex in both directions, so it meets the marker and not the
  // edges, which run along y = 100.
  EXPECT_NE(pixel(screen, 102, 102), graphics::clBlack);
  EXPECT_EQ(pixel(screen, 202, 102), graphics::clBlack);
  EXPECT_EQ(pixel(screen, 502, 102), graphics::clBlack);
}

TEST_F(PointEditTest, delete_without_pick_takes_the_last_and_then_the_new_last) {
  append({{100, 100}, {200, 100}, {300, 100}, {400, 100}});
  // A hotpoint of 0 means no pick: the last vertex is deleted and its index, 4, is left in
  // hotpoint.
  Unit1::hotpoint = 0;
  Unit1::deletepoint();
  EXPECT_EQ(pointcount, 3);
  EXPECT_EQ(Unit1::hotpoint, 4);
  // hotpoint still names the old last index, beyond the list now.
  Unit1::deletepoint();
  EXPECT_EQ(pointcount, 2);
  expectsame(pointlist[2], at(200, 100));
  EXPECT_EQ(cell(1, 3), "");
}

TEST_F(PointEditTest, delete_never_leaves_a_single_vertex_and_skips_an_empty_list) {
  struct Case {
    const char* name;
    std::uint16_t pick;
  };
  // Deleting either one of two vertices empties the whole list, so the second case can append from
  // slot 1 again.
  const Case cases[] = {{"first of two", 1}, {"second of two", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    append({{100, 100}, {200, 100}});
    Unit1::hotpoint = c.pick;
    Unit1::deletepoint();
    EXPECT_EQ(pointcount, 0);
    expectsame(pointlist[1], fpoint{0, 0});
    expectsame(pointlist[2], fpoint{0, 0});
    for (int r = 1; r <= 2; ++r) {
      EXPECT_EQ(cell(1, r), "");
      EXPECT_EQ(cell(2, r), "");
    }
    // The empty plot marks slot 1, now the origin.
    EXPECT_EQ(pixel(Form1->PaintBox1->Surface(), 480, 400), graphics::clBlack);
  }

  Unit1::setmsg("kept");
  // Sets basedirtyset beforehand. A redraw would clear it, so finding it still set shows that the
  // delete on an empty list returned early.
  Unit1::markbase(graphics::Rect(0, 0, 1, 1));
  Unit1::deletepoint();
  EXPECT_EQ(Form1->msgtext->Caption(), "kept");
  EXPECT_TRUE(Unit1::basedirtyset) << "nothing redrawn";
}

TEST_F(PointEditTest, lastisfirst_compares_stored_singles_exactly) {
  pointlist[1] = {0.25f, 0.5f};
  pointcount = 1;
  EXPECT_TRUE(Unit1::lastisfirst()) << "one vertex";
  pointlist[2] = {0.25f, 0.5f};
  pointcount = 2;
  EXPECT_TRUE(Unit1::lastisfirst());
  // The same text, a different single.
  pointlist[2] = {0.25f + 1e-6f, 0.5f};
  ASSERT_EQ(Unit1::coordtext(pointlist[1].x), Unit1::coordtext(pointlist[2].x));
  EXPECT_FALSE(Unit1::lastisfirst());
  pointlist[2] = {0.25f, 0.5000001f};
  EXPECT_FALSE(Unit1::lastisfirst());
  pointcount = 0;
  EXPECT_THROW(Unit1::lastisfirst(), platform::ERangeError);
}

TEST_F(PointEditTest, filltable_writes_every_vertex_and_empties_the_rest) {
  for (int r = 1; r <= 40; ++r) {
    Form1->pointsgrid->SetCells(1, r, "old");
    Form1->pointsgrid->SetCells(2, r, "old");
  }
  // Moves the current cell away from the top so that the return to column 1, row 1 can be seen.
  Form1->pointsgrid->SetCol(2);
  Form1->pointsgrid->SetRow(7);
  pointcount = 0;
  Unit1::filltable();
  for (int r = 1; r <= 40; ++r) {
    ASSERT_EQ(cell(1, r), "") << r;
    ASSERT_EQ(cell(2, r), "") << r;
  }
  EXPECT_EQ(Form1->pointsgrid->Col(), 1);
  EXPECT_EQ(Form1->pointsgrid->Row(), 1);
  EXPECT_EQ(cell(0, 40), "40");

  for (int i = 1; i <= 40; ++i) pointlist[i] = {0.025f * static_cast<float>(i), -1.5f};
  pointcount = 40;
  Unit1::filltable();
  for (int r = 1; r <= 40; ++r) expectrow(r, pointlist[r]);
  // Vertex 40 has x = 0.025 * 40 = 1, the last row that the table can show.
  EXPECT_EQ(cell(1, 40), "  1");
  EXPECT_EQ(cell(2, 40), " -1.5");
}

}  // namespace
