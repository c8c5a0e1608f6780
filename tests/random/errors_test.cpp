// Where a range error is reported, nothing is lost: a vertex carried beyond
// the 16-bit pixel range makes every redraw fail, a vertex whose text has
// four characters before the point makes the table fill fail. Each time the
// error reaches the application's error hook as "Range check error", the
// working polygon keeps its vertices to the bit, the screen keeps its last
// picture, the window stays usable, and the next good action (a reload of
// the saved polygon, the origin moved back) shows the polygon again, on the
// screen and in the table.
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "tests/random/support.h"
#include "tests/window/fixture.h"
#include "window/Unit1.h"

namespace {

using graphics::TPoint;
using namespace randomtest;
using poly_unit::pointcount;
using poly_unit::pointlist;

// A square of side 2 around the origin, counter-clockwise, closed: well in
// reach at every origin the rulers allow.
const Polygon good = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
// The unit square 900 units to the right, where a long expand run would
// carry a vertex: 900 * 40 pixels leave 16 bits at every origin.
const Polygon farright = {{900, 0}, {901, 0}, {901, 1}, {900, 1}, {900, 0}};
// A unit square 100 units to the left: its pixels (about -3500) are fine,
// but every x text ("-100", "-101") has four characters before the point.
const Polygon farleft = {{-101, 0}, {-100, 0}, {-100, 1}, {-101, 1}, {-101, 0}};

class ErrorRecoveryTest : public WindowTest {
 public:
  // A new window for the next case of a table (the fixture's last one is
  // taken down after the test).
  void fresh() {
    TearDown();
    SetUp();
  }

  std::string message() const { return Form1->msgtext->Caption(); }
  const graphics::TBitmap& screen() const { return Form1->PaintBox1->Surface(); }

  // One press and quick release of an offset button: one pass of the loop.
  void offsetclick(forms::TControl* button) {
    postrelease(button, 27, 27);
    press(button, 27, 27);
    pump();
  }

  // The good square drawn and saved: the snapshot a reload brings back.
  void saveGood() {
    load(good);
    click(Form1->saveBtn);
    ASSERT_TRUE(errors.empty());
    ASSERT_EQ(Unit1::savedcount, good.size());
  }

  // p is on the screen: the view layer and the screen agree with the base
  // layer, and there is a black marker at every vertex.
  void expectShown(const Polygon& p) {
    EXPECT_TRUE(samepixels(*Unit1::viewbmp, *Unit1::basebmp));
    EXPECT_TRUE(samepixels(screen(), *Unit1::viewbmp));
    for (std::size_t i = 0; i < p.size(); ++i) {
      SCOPED_TRACE("vertex " + std::to_string(i + 1));
      const TPoint q = Unit1::pointtopixel(p[i]);
      EXPECT_EQ(pixel(*Unit1::viewbmp, q.X, q.Y), graphics::clBlack);
      EXPECT_EQ(pixel(screen(), q.X, q.Y), graphics::clBlack);
    }
  }

  // Rows 1.. show p (as the table fill writes it), the rest is empty.
  void expectTable(const Polygon& p) {
    for (int r = 1; r <= 40; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const bool used = r <= static_cast<int>(p.size());
      const std::size_t i = static_cast<std::size_t>(r) - 1;
      EXPECT_EQ(Form1->pointsgrid->Cells(1, r), used ? Unit1::coordtext(p[i].x) : "");
      EXPECT_EQ(Form1->pointsgrid->Cells(2, r), used ? Unit1::coordtext(p[i].y) : "");
    }
  }

  // The next good actions: reload the saved square (a full redraw), then
  // one shrink pass (a step, a redraw and the table fill).
  void expectRecovery() {
    const std::size_t before = errors.size();
    click(Form1->BitBtn1);
    EXPECT_EQ(errors.size(), before);
    EXPECT_EQ(message(), "points reloaded");
    EXPECT_TRUE(samebits(current(), good));
    expectShown(good);
    const Polygon shrunk = enginesteps(good, false, 1, Unit1::redrawall, Unit1::setmsg);
    offsetclick(Form1->SpeedButton1);
    EXPECT_EQ(errors.size(), before);
    EXPECT_EQ(message().rfind("OK  time= ", 0), 0u) << message();
    EXPECT_TRUE(samebits(current(), shrunk));
    expectShown(shrunk);
    expectTable(shrunk);
  }
};

// Each action below redraws (or maps a vertex to pixels) with the far
// polygon in the list.
TEST_F(ErrorRecoveryTest, far_vertex_fails_the_redraw_and_loses_nothing) {
  struct Case {
    const char* name;
    std::function<void(ErrorRecoveryTest&)> prepare;  // before the good square is saved
    std::function<void(ErrorRecoveryTest&)> act;
    int steps;   // offset steps the action makes before the redraw fails (expand)
    int raised;  // range errors it reports: one per handler that redraws
  };
  const auto none = [](ErrorRecoveryTest&) {};
  const std::vector<Case> cases = {
      {"repaint button", none, [](ErrorRecoveryTest& t) { t.click(Form1->repaintBtn); }, 0, 1},
      {"repaint from the keyboard", none,
       [](ErrorRecoveryTest& t) { t.key(Form1->repaintBtn, Qt::Key_Space); }, 0, 1},
      // The step itself succeeds; its own redraw fails, which ends the loop.
      {"expand click", none, [](ErrorRecoveryTest& t) { t.offsetclick(Form1->SpeedButton2); }, 1,
       1},
      // The error ends the loop at its first pass although the button is
      // still held; the release comes later and finds the loop gone.
      {"expand held", none,
       [](ErrorRecoveryTest& t) {
         t.after(150, [&t] { t.release(Form1->SpeedButton2, 27, 27); });
         t.press(Form1->SpeedButton2, 27, 27);
         EXPECT_TRUE(t.waitfor([] { return !Unit1::repeating; }, 2000));
       },
       1, 1},
      {"horizontal ruler press", none,
       [](ErrorRecoveryTest& t) {
         t.press(Form1->Hbox, 520, 8);
         EXPECT_EQ(Unit1::originx, 520);  // moved before the redraw
         t.release(Form1->Hbox, 520, 8);
       },
       0, 1},
      {"vertical ruler drag", none,
       [](ErrorRecoveryTest& t) {
         t.press(Form1->Vbox, 8, 400);
         t.move(Form1->Vbox, 8, 300);
         t.release(Form1->Vbox, 8, 300);
       },
       0, 2},
      {"pointer over the drawing in draw mode", none,
       [](ErrorRecoveryTest& t) { t.move(Form1->PaintBox1, 300, 300); }, 0, 1},
      {"pointer over the drawing in modify mode",
       [](ErrorRecoveryTest& t) { t.click(Form1->modifyBtn); },
       [](ErrorRecoveryTest& t) { t.move(Form1->PaintBox1, 300, 300); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    c.prepare(*this);
    saveGood();
    const std::size_t errorsbefore = errors.size();
    // A long expand run has carried the polygon out of reach.
    load(farright);
    const Polygon want = enginesteps(farright, true, c.steps, Unit1::redrawall, Unit1::setmsg);
    const std::string msgbefore = message();
    const std::vector<std::uint32_t> shown = snapshot(screen());

    c.act(*this);
    pump();
    ASSERT_EQ(errors.size(), errorsbefore + static_cast<std::size_t>(c.raised));
    for (std::size_t i = errorsbefore; i < errors.size(); ++i) EXPECT_EQ(errors[i], "Range check error");
    EXPECT_TRUE(samebits(current(), want));
    EXPECT_EQ(message(), msgbefore);  // the failed handler wrote nothing
    EXPECT_TRUE(unchanged(screen(), shown)) << "the screen keeps its last good picture";
    EXPECT_FALSE(Unit1::repeating);
    EXPECT_FALSE(Unit1::rulerdrag);
    EXPECT_EQ(Unit1::dragstate, 0);

    expectRecovery();
  }
}

// The origin moved so far that a vertex leaves the pixel range, then moved
// back: the same polygon shows again, and nothing moved in the list.
TEST_F(ErrorRecoveryTest, origin_moved_back_brings_the_polygon_into_reach_again) {
  // 806.5 units right of the origin: pixel 32740 at origin 480, 32780 (out
  // of 16 bits) at origin 520.
  const Polygon thin = {{0, 0}, {806.5f, 0}, {0, 1}, {0, 0}};
  load(thin);
  click(Form1->repaintBtn);
  ASSERT_TRUE(errors.empty());
  const std::vector<std::uint32_t> shown = snapshot(screen());

  press(Form1->Hbox, 520, 8);
  release(Form1->Hbox, 520, 8);
  ASSERT_EQ(errors, std::vector<std::string>{"Range check error"});
  EXPECT_EQ(Unit1::originx, 520);
  EXPECT_TRUE(samebits(current(), thin));
  EXPECT_TRUE(unchanged(screen(), shown));
  EXPECT_EQ(message(), "welcome at the Marendo");

  press(Form1->Hbox, 480, 8);
  release(Form1->Hbox, 480, 8);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(Unit1::originx, 480);
  EXPECT_EQ(message(), "480");
  EXPECT_TRUE(samebits(current(), thin));
  EXPECT_TRUE(samepixels(screen(), *Unit1::viewbmp));
  // Markers at (480, 400) and (480, 360); the long edge runs black along
  // rows 399 and 400 over the blue axis, off to the right edge.
  for (const TPoint q : {graphics::Point(480, 400), graphics::Point(480, 360),
                         graphics::Point(700, 400), graphics::Point(960, 399)}) {
    SCOPED_TRACE(std::to_string(q.X) + "," + std::to_string(q.Y));
    EXPECT_EQ(pixel(screen(), q.X, q.Y), graphics::clBlack);
  }
  // The shown picture is what a plain redraw gives.
  const std::vector<std::uint32_t> now = snapshot(screen());
  click(Form1->repaintBtn);
  EXPECT_TRUE(unchanged(screen(), now));
}

// A vertex whose text does not fit the table: the table fill fails, the
// polygon stays, the window goes on.
TEST_F(ErrorRecoveryTest, table_text_out_of_range_fails_the_fill_and_loses_nothing) {
  struct Case {
    const char* name;
    std::function<void(ErrorRecoveryTest&)> act;
    Polygon start;
    Polygon want;               // the list after the failed action
    std::string message;        // the message line after it ("" : as before)
  };
  const Polygon expanded = enginesteps(farleft, true, 1, Unit1::redrawall, Unit1::setmsg);
  // An open outline from the far left to the origin; a drag from its last
  // vertex (on the origin) appends (0, 2), and the rewrite of the rows
  // fails at row 1.
  const Polygon open = {{-100, 0}, {0, 0}};
  const std::vector<Case> cases = {
      {"expand click: step, redraw, table fill",
       [](ErrorRecoveryTest& t) { t.offsetclick(Form1->SpeedButton2); }, farleft, expanded, "OK"},
      {"draw mode append by pointer",
       [](ErrorRecoveryTest& t) {
         t.move(Form1->PaintBox1, 900, 760);
         t.move(Form1->PaintBox1, 480, 400);
         t.press(Form1->PaintBox1, 480, 400);
         t.move(Form1->PaintBox1, 480, 360);
         t.move(Form1->PaintBox1, 480, 320);
         t.release(Form1->PaintBox1, 480, 320);
       },
       open, {{-100, 0}, {0, 0}, {0, 2}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    saveGood();
    const std::string msgbefore = message();
    load(c.start);
    click(Form1->repaintBtn);  // in pixel reach: the redraw is fine
    ASSERT_EQ(errors.size(), 0u);

    c.act(*this);
    pump();
    ASSERT_EQ(errors, std::vector<std::string>{"Range check error"});
    EXPECT_TRUE(samebits(current(), c.want));
    if (c.message.empty())
      EXPECT_EQ(message(), msgbefore);
    else
      EXPECT_EQ(message().rfind(c.message, 0), 0u) << message();
    // Nothing half-formatted reached the table: no cell holds a text for
    // the far vertex, and no row shows a vertex it does not hold.
    for (int r = 1; r <= 40; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const std::string x = Form1->pointsgrid->Cells(1, r);
      if (x.empty()) continue;
      ASSERT_LE(r, pointcount);
      EXPECT_EQ(x, Unit1::coordtext(pointlist[r].x));
    }
    EXPECT_FALSE(Unit1::repeating);
    EXPECT_EQ(Unit1::dragstate, 0);

    expectRecovery();
  }
}

}  // namespace
