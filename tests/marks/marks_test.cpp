// The marks of a refused step over the drawing area, switched on and off
// with F2 through real key events: red where the findings are, under the
// pointer's sprite, kept by every repaint, no layer and no surface changed
// while they show, and the screen bit for bit what a run that never showed
// them gives once they go. Any change of the polygon switches them off for
// good; what does not change it keeps them, following the origin.
#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

#include "tests/marks/support.h"
#include "window/Unit1.h"
#include "window/marks.h"

namespace {

using testmarks::at;
using testmarks::bowtie;
using testmarks::MarksTest;
using testmarks::red;
using testmarks::twice;
using testmarks::Points;

class Marks : public MarksTest {};

// The drawing area, its layers and its surface at the end of a run.
struct Outcome {
  std::vector<std::uint32_t> shown, base, view, surface;
};

// The bow tie refused, the pointer resting on marked edge 2, a paint from
// the platform, the pointer moved on; with marks, F2 switches them on after
// the refusal and off at the end, and what they show is checked on the way.
Outcome bowtierun(MarksTest& t, bool marks) {
  t.restart();
  MarksTest::show(bowtie);
  t.onestep(Form1->SpeedButton1);
  EXPECT_EQ(MarksTest::message(), "intersecting edges");
  t.move(Form1->PaintBox1, 540, 380);  // the sprite, corner at (536, 376), over edge 2
  const std::vector<std::uint32_t> base = MarksTest::words(*Unit1::basebmp);
  const std::vector<std::uint32_t> view = MarksTest::words(*Unit1::viewbmp);
  const std::vector<std::uint32_t> surface = MarksTest::words(Form1->PaintBox1->Surface());
  std::vector<std::uint32_t> first;
  if (marks) {
    t.keyon(Qt::Key_F2);
    EXPECT_TRUE(Unit1::marksshowing());
    first = MarksTest::onscreen();
    EXPECT_TRUE(MarksTest::words(*Unit1::basebmp) == base) << "the base layer changed";
    EXPECT_TRUE(MarksTest::words(*Unit1::viewbmp) == view) << "the view layer changed";
    EXPECT_TRUE(MarksTest::words(Form1->PaintBox1->Surface()) == surface) << "the surface changed";
    const std::vector<std::size_t> changed = MarksTest::differ(first, surface);
    EXPECT_GT(changed.size(), 100u);
    for (std::size_t i : changed) EXPECT_EQ(first[i], red) << "pixel " << i % 961 << "," << i / 961;
    // The crossing point, edges 2 and 4 on either side of it; not edge 1.
    for (auto [x, y] : {std::pair{520, 360}, {530, 370}, {510, 350}, {550, 330}, {500, 380}})
      EXPECT_EQ(first[at(x, y)], red) << x << "," << y;
    EXPECT_NE(first[at(520, 400)], red);
    EXPECT_NE(first[at(540, 400)], red);
  }
  Form1->PaintBox1->Paint();  // OnPaint copies the view layer: the sprite goes
  t.pump();
  if (marks) {
    const std::vector<std::uint32_t> again = MarksTest::onscreen();
    const std::vector<std::uint32_t> plain = MarksTest::words(Form1->PaintBox1->Surface());
    for (std::size_t i : MarksTest::differ(again, plain)) EXPECT_EQ(again[i], red);
    for (std::size_t i : MarksTest::differ(first, again)) {
      // Only where the sprite was: its pixels gave way to what lies under it.
      const int x = static_cast<int>(i % 961), y = static_cast<int>(i / 961);
      EXPECT_TRUE(x >= 536 && x < 545 && y >= 376 && y < 385) << x << "," << y;
    }
    // Under the sprite's own pixels the marks waited: there are such pixels,
    // the sprite showed there, and they are red now.
    const graphics::TBitmap& sprite = *Form1->crsr1->Picture();
    const std::uint32_t clear = graphics::ColorToWord(sprite.TransparentColor());
    int under = 0;
    for (int y = 0; y < sprite.Height(); ++y)
      for (int x = 0; x < sprite.Width(); ++x) {
        const std::uint32_t s = sprite.Bits()[y * sprite.Width() + x];
        if (s == clear) continue;
        EXPECT_EQ(first[at(536 + x, 376 + y)], s) << "the sprite is on top";
        if (again[at(536 + x, 376 + y)] == red) ++under;
      }
    EXPECT_GT(under, 0);
  }
  t.move(Form1->PaintBox1, 700, 200);
  if (marks) {
    t.keyon(Qt::Key_F2);
    EXPECT_FALSE(Unit1::marksshowing());
    EXPECT_EQ(MarksTest::message(), "intersecting edges");
  }
  t.pump();
  return {MarksTest::onscreen(), MarksTest::words(*Unit1::basebmp),
          MarksTest::words(*Unit1::viewbmp), MarksTest::words(Form1->PaintBox1->Surface())};
}

TEST_F(Marks, f2_marks_every_finding_under_the_sprite_and_going_leaves_the_screen_as_never_marked) {
  const Outcome never = bowtierun(*this, false);
  const Outcome marked = bowtierun(*this, true);
  ASSERT_EQ(never.shown.size(), 961u * 801u);
  EXPECT_TRUE(marked.shown == never.shown) << "the screen differs from a run without marks";
  EXPECT_TRUE(marked.base == never.base);
  EXPECT_TRUE(marked.view == never.view);
  EXPECT_TRUE(marked.surface == never.surface);
  EXPECT_TRUE(never.shown == never.surface);
  EXPECT_TRUE(errors.empty());
}

TEST_F(Marks, a_repeated_corner_gets_a_ring_and_no_refusal_nothing_to_mark) {
  keyon(Qt::Key_F2);
  EXPECT_EQ(message(), "no refused step to mark on this polygon");
  EXPECT_FALSE(Unit1::marksshowing());

  show(twice);
  onestep(Form1->SpeedButton1);
  EXPECT_EQ(message(), "duplicate point");
  const std::vector<std::uint32_t> plain = words(Form1->PaintBox1->Surface());
  keyon(Qt::Key_F2);
  const std::vector<std::uint32_t> shown = onscreen();
  // A ring 8 pixels out from the corner's pixel (520, 360), clear inside
  // and outside it off the edges' diagonals.
  for (auto [x, y] : {std::pair{528, 360}, {512, 360}, {520, 352}, {520, 368}})
    EXPECT_EQ(shown[at(x, y)], red) << x << "," << y;
  for (auto [x, y] : {std::pair{524, 360}, {520, 356}, {531, 360}, {520, 349}})
    EXPECT_EQ(shown[at(x, y)], plain[at(x, y)]) << x << "," << y;
  EXPECT_TRUE(errors.empty());
}

// The marks' kept picture against their shapes drawn afresh, bit for bit
// inside the area painted: refusals of every kind, origins moved between
// paints, whole and partial areas.
TEST_F(Marks, the_kept_picture_paints_what_the_shapes_drawn_afresh_paint) {
  const std::vector<Points> refusals = {
      bowtie, twice, Points{{0, 0}, {1, 0}}, Points{{-8, 8}, {-7, 8}, {-7, 9}, {-8, 9}},
      Points{{0, 0}, {20, 2}, {20, 0}, {0, 2}, {0, 0}}};
  const std::vector<std::pair<int, int>> origins = {{480, 400}, {600, 400}, {300, 200}, {480, 400}};
  const std::vector<graphics::TRect> areas = {graphics::Rect(0, 0, 961, 801),
                                              graphics::Rect(510, 350, 530, 370),
                                              graphics::Rect(270, 30, 290, 90),
                                              graphics::Rect(955, 795, 961, 801)};
  int compared = 0;
  for (const Points& p : refusals) {
    restart();
    show(p);
    onestep(Form1->SpeedButton1);
    for (auto [ox, oy] : origins) {
      Unit1::originx = static_cast<std::int16_t>(ox);
      Unit1::originy = static_cast<std::int16_t>(oy);
      Unit1::redrawall();
      for (const graphics::TRect& area : areas) {
        SCOPED_TRACE(std::to_string(p.size()) + " points at " + std::to_string(ox) + "," +
                     std::to_string(oy) + " area " + std::to_string(area.Left) + "," +
                     std::to_string(area.Top));
        graphics::TBitmap kept(961, 801), fresh(961, 801);
        const graphics::TRect all = graphics::Rect(0, 0, 961, 801);
        kept.Canvas()->CopyRect(all, *Unit1::viewbmp->Canvas(), all);
        fresh.Canvas()->CopyRect(all, *Unit1::viewbmp->Canvas(), all);
        Unit1::drawmarks(kept, area, false);
        Unit1::drawshapes(fresh.Canvas(), area);
        const std::vector<std::uint32_t> a = words(kept), b = words(fresh), v = words(*Unit1::viewbmp);
        for (int y = 0; y < 801; ++y)
          for (int x = 0; x < 961; ++x) {
            const bool inside = x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
            if (inside) {
              ASSERT_EQ(a[at(x, y)], b[at(x, y)]) << x << "," << y;
              compared += a[at(x, y)] == red;
            } else {
              ASSERT_EQ(a[at(x, y)], v[at(x, y)]) << "written outside the area at " << x << "," << y;
            }
          }
      }
    }
  }
  EXPECT_GT(compared, 10000);
  EXPECT_TRUE(errors.empty());
}

// A marked edge covers the polygon's own edge pixel for pixel, also when
// its far corner lies outside the drawing area.
TEST_F(Marks, a_marked_edge_covers_the_drawn_edge_also_past_the_drawing_area) {
  // Edges 1 and 3 cross at (10, 1), pixel (880, 360); corners 2 and 3
  // lie at x 20, pixel 1280, beyond the right side.
  show(testmarks::Points{{0, 0}, {20, 2}, {20, 0}, {0, 2}, {0, 0}});
  onestep(Form1->SpeedButton1);
  ASSERT_EQ(message(), "intersecting edges");
  keyon(Qt::Key_F2);
  ASSERT_TRUE(Unit1::marksshowing());
  const std::vector<std::uint32_t> shown = onscreen();
  const std::vector<std::uint32_t> base = words(*Unit1::basebmp);
  int black = 0;
  for (int y = 0; y < testmarks::height; ++y)
    for (int x = 484; x < testmarks::width; ++x)  // right of edge 4 and the corners' markers
      if (base[at(x, y)] == 0x000000) {
        ++black;
        EXPECT_EQ(shown[at(x, y)], red) << x << "," << y;
      }
  EXPECT_GT(black, 2 * 2 * 470);  // both edges, two pixels wide, to the area's side
  EXPECT_EQ(shown[at(880, 360)], red);
  EXPECT_TRUE(errors.empty());
}

TEST_F(Marks, each_point_of_a_list_too_short_gets_a_small_ring) {
  show(testmarks::Points{{0, 0}, {1, 0}});  // pixels (480, 400) and (520, 400)
  onestep(Form1->SpeedButton1);
  EXPECT_EQ(message(), "insufficient points");
  const std::vector<std::uint32_t> plain = words(Form1->PaintBox1->Surface());
  keyon(Qt::Key_F2);
  ASSERT_TRUE(Unit1::marksshowing());
  const std::vector<std::uint32_t> shown = onscreen();
  for (int cx : {480, 520}) {
    // 5 and 6 pixels out are on the ring, 4 and 7 are not.
    for (auto [x, y] : {std::pair{cx + 5, 400}, {cx - 6, 400}, {cx, 395}, {cx, 406}})
      EXPECT_EQ(shown[at(x, y)], red) << x << "," << y;
    for (auto [x, y] : {std::pair{cx, 404}, {cx - 7, 400}, {cx, 393}, {cx + 3, 403}})
      EXPECT_EQ(shown[at(x, y)], plain[at(x, y)]) << x << "," << y;
  }
  for (std::size_t i : differ(shown, plain)) {
    const int x = static_cast<int>(i % 961), y = static_cast<int>(i / 961);
    EXPECT_TRUE(y >= 393 && y <= 407 && ((x >= 473 && x <= 487) || (x >= 513 && x <= 527)))
        << x << "," << y;
  }
  EXPECT_TRUE(errors.empty());
}

// What happens to F2's marks of the refused bow tie.
struct Change {
  const char* name;
  std::function<void(MarksTest&)> act;
  bool keeps;  // the polygon is the same afterwards
};

TEST_F(Marks, any_change_of_the_polygon_switches_them_off_for_good_and_nothing_else_does) {
  const std::vector<Change> changes = {
      {"clear", [](MarksTest& t) { t.click(Form1->clearbtn); }, false},
      {"undo, deleting the last corner", [](MarksTest& t) { t.click(Form1->undoBtn); }, false},
      {"reload without a snapshot", [](MarksTest& t) { t.click(Form1->BitBtn1); }, false},
      {"a paste",
       [](MarksTest& t) {
         t.setclipboard("POLYGON ((0 0, 1 0, 1 1, 0 0))");
         t.ctrl(nullptr, Qt::Key_V);
       },
       false},
      {"a corner dragged in modify mode",
       [](MarksTest& t) {
         t.click(Form1->modifyBtn);
         t.move(Form1->PaintBox1, 560, 320);  // corner 4, (2, 2)
         t.press(Form1->PaintBox1, 560, 320);
         t.move(Form1->PaintBox1, 580, 300);
         t.move(Form1->PaintBox1, 600, 280);
         t.release(Form1->PaintBox1, 600, 280);
       },
       false},
      {"the same refusal again", [](MarksTest& t) { t.onestep(Form1->SpeedButton1); }, true},
      {"save and repaint",
       [](MarksTest& t) {
         t.click(Form1->saveBtn);
         t.click(Form1->repaintBtn);
       },
       true},
      {"the mode buttons", [](MarksTest& t) { t.click(Form1->modifyBtn); t.click(Form1->drawbtn); },
       true},
      {"pointer moves", [](MarksTest& t) { t.move(Form1->PaintBox1, 300, 300); }, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    restart();
    show(bowtie);
    onestep(Form1->SpeedButton1);
    keyon(Qt::Key_F2);
    ASSERT_TRUE(Unit1::marksshowing());
    c.act(*this);
    pump();
    EXPECT_EQ(Unit1::marksshowing(), c.keeps);
    const std::vector<std::uint32_t> shown = onscreen();
    if (c.keeps) {
      EXPECT_EQ(shown[at(520, 360)], red);
      continue;
    }
    EXPECT_TRUE(shown == words(Form1->PaintBox1->Surface())) << "marks left on the screen";
    keyon(Qt::Key_F2);
    EXPECT_EQ(message(), "no refused step to mark on this polygon");
    EXPECT_FALSE(Unit1::marksshowing());
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Marks, they_follow_the_origin_and_go_with_a_change_made_far_from_them) {
  show(bowtie);
  onestep(Form1->SpeedButton1);
  keyon(Qt::Key_F2);
  press(Form1->Hbox, 600, 8);  // the origin to x 600: the crossing to pixel (640, 360)
  release(Form1->Hbox, 600, 8);
  ASSERT_EQ(Unit1::originx, 600);
  EXPECT_TRUE(Unit1::marksshowing());
  std::vector<std::uint32_t> shown = onscreen();
  EXPECT_EQ(shown[at(640, 360)], red);
  EXPECT_NE(shown[at(520, 360)], red);
  for (std::size_t i : differ(shown, words(Form1->PaintBox1->Surface()))) EXPECT_EQ(shown[i], red);

  // A corner added in draw mode far from the marks is a change too.
  click(Form1->clearbtn);
  show(testmarks::Points{{-8, 8}, {-7, 8}, {-7, 9}, {-8, 9}});  // open: refused
  onestep(Form1->SpeedButton1);
  EXPECT_EQ(message(), "polygon not closed");
  keyon(Qt::Key_F2);
  ASSERT_TRUE(Unit1::marksshowing());
  // The open ends, (-8, 8) and (-8, 9), get squares: at the origin x 600
  // pixels (280, 80) and (280, 40).
  shown = onscreen();
  EXPECT_EQ(shown[at(286, 80)], red);
  EXPECT_EQ(shown[at(280, 34)], red);
  EXPECT_NE(shown[at(280, 80)], red);
  move(Form1->PaintBox1, 280, 40);  // the last corner: draw on from it
  press(Form1->PaintBox1, 280, 40);
  move(Form1->PaintBox1, 260, 40);
  move(Form1->PaintBox1, 240, 40);
  release(Form1->PaintBox1, 240, 40);
  ASSERT_EQ(poly_unit::pointcount, 5);
  pump();
  EXPECT_FALSE(Unit1::marksshowing());
  shown = onscreen();
  EXPECT_TRUE(shown == words(Form1->PaintBox1->Surface()));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
