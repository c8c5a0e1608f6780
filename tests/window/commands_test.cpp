// The command buttons clicked with the pointer: clear, undo, repaint, save
// and reload, the life cycle of the snapshot and the grey reference it
// draws, and the table that a reload leaves alone.
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "tests/window/fixture.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"

namespace {

using graphics::TColor;
using graphics::TPoint;
using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;
using testpolygon::Polygon;
using testpolygon::current;
using testpolygon::load;

// A: a closed square whose top edge lies on pixel row 350 (between grid
// lines) from column 490 to 530 at the default origin; (510, 350) is on it.
const Polygon squarea = {{0.25f, 0.25f}, {1.25f, 0.25f}, {1.25f, 1.25f},
                         {0.25f, 1.25f}, {0.25f, 0.25f}};
// B: the same square two units to the right, clear of A's pixels.
const Polygon squareb = {{2.25f, 0.25f}, {3.25f, 0.25f}, {3.25f, 1.25f},
                         {2.25f, 1.25f}, {2.25f, 0.25f}};
constexpr int probex = 510;
constexpr int probey = 350;
constexpr TColor background = 0xF0FFFF;

Polygon saved() {
  Polygon p;
  for (int i = 1; i <= Unit1::savedcount; ++i) p.push_back(Unit1::savedpoints[i]);
  return p;
}


// One click on an offset button: press, and the release queued so that the
// loop's first wait delivers it.
void offsetclick(forms::TControl* b) {
  QWidget* w = b->Widget();
  QTimer::singleShot(0, [w] { QTest::mouseRelease(w, Qt::LeftButton); });
  QTest::mousePress(w, Qt::LeftButton);
}

// A hold released from inside the loop's wait once the engine has reported
// the given number of steps.
int stepsseen = 0;
int releaseafter = 0;
QWidget* heldbutton = nullptr;
void countstep(const std::string& text) {
  Unit1::setmsg(text);
  if (++stepsseen == releaseafter)
    QTimer::singleShot(0, [] { QTest::mouseRelease(heldbutton, Qt::LeftButton); });
}
void holdsteps(forms::TControl* b, int k) {
  stepsseen = 0;
  releaseafter = k;
  heldbutton = b->Widget();
  poly_unit::setwindowhooks(Unit1::redrawall, countstep);
  QTest::mousePress(heldbutton, Qt::LeftButton);
  poly_unit::setwindowhooks(Unit1::redrawall, Unit1::setmsg);
}

// Shows the working polygon in the table, as a vertex edit would.
void loadshown(const Polygon& p) {
  load(p);
  Unit1::filltable();
  Unit1::redrawall();
}

using CommandTest = WindowTest;

TEST_F(CommandTest, snapshot_life_cycle_row_by_row) {
  struct Case {
    const char* name;
    bool held;  // a snapshot of A is held before the event
    std::function<void()> event;
    bool heldafter;
    const Polygon* savedafter;  // what it holds then
  };
  const Case cases[] = {
      {"none, save", false, [this] { click(Form1->saveBtn); }, true, &squareb},
      {"none, clear", false, [this] { click(Form1->clearbtn); }, false, nullptr},
      {"none, undo", false, [this] { click(Form1->undoBtn); }, false, nullptr},
      {"none, repaint", false, [this] { click(Form1->repaintBtn); }, false, nullptr},
      {"none, reload", false, [this] { click(Form1->BitBtn1); }, false, nullptr},
      {"none, draw", false, [this] { click(Form1->drawbtn); }, false, nullptr},
      {"none, modify", false, [this] { click(Form1->modifyBtn); }, false, nullptr},
      {"none, expand", false, [] { offsetclick(Form1->SpeedButton2); }, false, nullptr},
      {"held, save", true, [this] { click(Form1->saveBtn); }, true, &squareb},
      {"held, save empty", true,
       [this] {
         pointcount = 0;
         click(Form1->saveBtn);
       },
       false, nullptr},
      {"held, reload", true, [this] { click(Form1->BitBtn1); }, true, &squarea},
      {"held, repaint", true, [this] { click(Form1->repaintBtn); }, true, &squarea},
      {"held, shrink", true, [] { offsetclick(Form1->SpeedButton1); }, true, &squarea},
      {"held, expand", true, [] { offsetclick(Form1->SpeedButton2); }, true, &squarea},
      {"held, undo in draw mode", true, [this] { click(Form1->undoBtn); }, false, nullptr},
      {"held, undo in modify mode", true,
       [this] {
         click(Form1->modifyBtn);
         click(Form1->saveBtn);  // held again, now in modify mode
         click(Form1->undoBtn);
       },
       false, nullptr},
      {"held, clear", true, [this] { click(Form1->clearbtn); }, false, nullptr},
      {"held, draw", true, [this] { click(Form1->drawbtn); }, false, nullptr},
      {"held, modify", true, [this] { click(Form1->modifyBtn); }, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    click(Form1->drawbtn);
    Unit1::savedcount = 0;
    if (c.held) {
      loadshown(squarea);
      click(Form1->saveBtn);
      ASSERT_EQ(Unit1::savedcount, 5);
    }
    loadshown(squareb);
    c.event();
    EXPECT_EQ(Unit1::savedcount != 0, c.heldafter);
    if (c.savedafter) expect_same(saved(), *c.savedafter);
    // The next full redraw shows the reference in grey, or nothing there.
    click(Form1->repaintBtn);
    const bool greyonA = c.heldafter && c.savedafter == &squarea && current().size() == 5 &&
                         current()[0].x != squarea[0].x;
    if (greyonA) {
      EXPECT_EQ(base(probex, probey), graphics::clGray);
    }
    if (!c.heldafter) {
      EXPECT_NE(base(probex, probey), graphics::clGray);
    }
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(CommandTest, save_hold_reload_restores_exact_coordinates_and_keeps_reference) {
  loadshown(squarea);
  click(Form1->saveBtn);
  EXPECT_EQ(message(), "points saved");
  EXPECT_EQ(Unit1::savedcount, 5);
  // Three expand steps, released from inside the loop after the third.
  holdsteps(Form1->SpeedButton2, 3);
  ASSERT_EQ(stepsseen, 3);
  const Polygon grown = current();
  EXPECT_NE(grown[0].x, squarea[0].x);
  // The grey reference stays at the saved place while the polygon grows.
  EXPECT_EQ(base(probex, probey), graphics::clGray);
  EXPECT_EQ(screen(probex, probey), graphics::clGray);
  const std::string shown = cell(1, 1);
  EXPECT_EQ(shown, Unit1::coordtext(grown[0].x));

  click(Form1->BitBtn1);
  EXPECT_EQ(message(), "points reloaded");
  expect_same(current(), squarea);
  expect_same(saved(), squarea);
  EXPECT_EQ(cell(1, 1), shown) << "the table still shows the grown polygon";
  EXPECT_EQ(base(probex, probey), graphics::clBlack) << "the polygon is back on A";

  // The snapshot survived the reload: one more step uncovers it again.
  offsetclick(Form1->SpeedButton2);
  EXPECT_EQ(base(probex, probey), graphics::clGray);
  EXPECT_EQ(cell(1, 1), Unit1::coordtext(pointlist[1].x)) << "the loop rewrote the table";
  click(Form1->BitBtn1);
  expect_same(current(), squarea);
  EXPECT_TRUE(errors.empty());
}

TEST_F(CommandTest, reload_without_snapshot_empties_polygon_and_leaves_table) {
  struct Case {
    const char* name;
    std::function<void()> discard;
  };
  const Case cases[] = {
      {"never saved", [] {}},
      {"discarded by modify", [this] {
         click(Form1->saveBtn);
         click(Form1->modifyBtn);
       }},
      {"discarded by clear then redrawn",
       [this] {
         click(Form1->saveBtn);
         click(Form1->clearbtn);
         loadshown(squareb);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadshown(squareb);
    c.discard();
    const std::string shown = cell(2, 3);
    click(Form1->BitBtn1);
    EXPECT_EQ(pointcount, 0);
    EXPECT_EQ(message(), "points reloaded");
    EXPECT_EQ(cell(2, 3), shown);
    // The empty plot still marks vertex 1 where slot 1 points.
    const TPoint p = Unit1::pointtopixel(squareb[0]);
    EXPECT_EQ(base(p.X, p.Y), graphics::clBlack);
    EXPECT_EQ(base(Unit1::pointtopixel(squareb[1]).X, p.Y), background)
        << "no edge, no other marker";
  }
}

TEST_F(CommandTest, undo_in_draw_mode_deletes_hot_or_last_vertex) {
  const Polygon open = {{0, 0}, {1, 0}, {1, 1}, {0, 2}};
  struct Case {
    const char* name;
    QPoint hover;  // where the pointer rests on the drawing area before the click
    Polygon after;
  };
  const Case cases[] = {
      {"over vertex 1", QPoint(480, 400), {{1, 0}, {1, 1}, {0, 2}}},
      {"over the last vertex", QPoint(481, 320), {{0, 0}, {1, 0}, {1, 1}}},
      {"over nothing", QPoint(700, 700), {{0, 0}, {1, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadshown(open);
    move(Form1->PaintBox1, 50, 50);
    move(Form1->PaintBox1, c.hover.x(), c.hover.y());
    Unit1::setmsg("something");
    click(Form1->undoBtn);
    expect_same(current(), c.after);
    EXPECT_EQ(message(), "");
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(cell(2, r), Unit1::coordtext(c.after[r - 1].y));
    EXPECT_EQ(cell(1, 4), "");
  }
}

TEST_F(CommandTest, undo_without_effect_on_polygon) {
  // Modify mode: the polygon stays, only the snapshot goes.
  loadshown(squarea);
  click(Form1->saveBtn);
  click(Form1->modifyBtn);
  click(Form1->saveBtn);
  Unit1::setmsg("kept");
  click(Form1->undoBtn);
  expect_same(current(), squarea);
  EXPECT_EQ(Unit1::savedcount, 0);
  EXPECT_EQ(message(), "kept");

  // Draw mode with no vertices: nothing changes, the message stays.
  click(Form1->drawbtn);
  pointcount = 0;
  Unit1::setmsg("kept");
  Form1->PaintBox1->Canvas()->SetPixel(5, 5, graphics::clRed);
  click(Form1->undoBtn);
  EXPECT_EQ(pointcount, 0);
  EXPECT_EQ(message(), "kept");
  EXPECT_EQ(screen(5, 5), graphics::clRed) << "nothing is redrawn";
}

TEST_F(CommandTest, clear_empties_everything_but_origin_and_mode) {
  click(Form1->Hbox, 600, 8);
  ASSERT_EQ(Unit1::originx, 600);
  click(Form1->modifyBtn);
  loadshown(squarea);
  click(Form1->saveBtn);
  Form1->pointsgrid->SetCol(2);
  Form1->pointsgrid->SetRow(4);
  click(Form1->clearbtn);

  EXPECT_EQ(message(), "");
  EXPECT_EQ(pointcount, 0);
  for (int i = 1; i <= 40; ++i) {
    EXPECT_EQ(pointlist[i].x, 0.0f);
    EXPECT_EQ(pointlist[i].y, 0.0f);
  }
  EXPECT_EQ(Unit1::savedcount, 0);
  for (int r = 1; r <= 40; ++r) {
    EXPECT_EQ(cell(1, r), "");
    EXPECT_EQ(cell(2, r), "");
  }
  EXPECT_EQ(cell(1, 0), "X");
  EXPECT_EQ(cell(0, 5), " 5");
  EXPECT_EQ(Form1->pointsgrid->Col(), 1);
  EXPECT_EQ(Form1->pointsgrid->Row(), 1);
  EXPECT_EQ(Unit1::originx, 600);
  EXPECT_EQ(Unit1::editmode, 1);
  EXPECT_TRUE(Form1->modifyBtn->Down());
  // Only the background and the axes: no marker, not even on the origin.
  const TPoint corner = Unit1::pointtopixel(squarea[1]);
  EXPECT_EQ(screen(corner.X, corner.Y), background);
  EXPECT_EQ(screen(601, 401), background);
  EXPECT_EQ(screen(600, 10), graphics::clBlue);
  EXPECT_EQ(screen(probex, probey), background);

  click(Form1->BitBtn1);
  EXPECT_EQ(pointcount, 0) << "no snapshot after a clear";
}

TEST_F(CommandTest, repaint_redraws_and_leaves_table_and_message) {
  loadshown(squarea);
  Form1->pointsgrid->SetCells(1, 2, "kept");
  Unit1::setmsg("kept");
  Form1->PaintBox1->Canvas()->SetPixel(5, 5, graphics::clRed);
  click(Form1->repaintBtn);
  EXPECT_NE(screen(5, 5), graphics::clRed);
  EXPECT_EQ(screen(probex, probey), graphics::clBlack);
  EXPECT_EQ(cell(1, 2), "kept");
  EXPECT_EQ(message(), "kept");
  expect_same(current(), squarea);
}

}  // namespace
