// A first session as a new user has it, with pointer events only: draw a
// closed square, see it in the table, expand it three steps by holding the
// expand button, shrink it by one click, save it, expand once more, move
// the origin on the horizontal ruler and reload. Every state, the table and
// the message line are checked after each action.
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "tests/forms/input.h"
#include "tests/window/fixture.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"

namespace {

using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;
using testpolygon::current;
using testpolygon::Polygon;

QWidget* area() { return Form1->PaintBox1->Widget(); }

// A drag on the drawing area: rest on `from`, press, pass a point halfway,
// arrive at `to`, release.
// The events go straight to the drawing area, as the window system hands
// them over; QTest's own moves would warp a real X pointer instead.
void drag(QPoint from, QPoint to) {
  const QPoint mid = (from + to) / 2;
  testinput::mouse(QEvent::MouseMove, area(), from.x(), from.y(), Qt::NoButton);
  testinput::mouse(QEvent::MouseButtonPress, area(), from.x(), from.y(), Qt::LeftButton);
  testinput::mouse(QEvent::MouseMove, area(), mid.x(), mid.y(), Qt::NoButton);
  testinput::mouse(QEvent::MouseMove, area(), to.x(), to.y(), Qt::NoButton);
  testinput::mouse(QEvent::MouseButtonRelease, area(), to.x(), to.y(), Qt::LeftButton);
}

// The engine's k steps of p, worked out on the side; the working polygon
// and the window's hooks are put back.
Polygon engine_steps(const Polygon& p, bool expand, int k) {
  return testpolygon::enginesteps(p, expand, k, Unit1::redrawall, Unit1::setmsg);
}

// Holding an offset button: a timer that fires while the loop waits
// watches the first vertex, which every successful step moves, and lets go
// after k steps.
void holdsteps(forms::TControl* button, int k) {
  QWidget* w = button->Widget();
  int seen = 0;
  float last = pointlist[1].x;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (pointlist[1].x == last) return;
    last = pointlist[1].x;
    if (++seen == k) {
      watch.stop();
      QTest::mouseRelease(w, Qt::LeftButton);
    }
  });
  watch.start(1);
  QTest::mousePress(w, Qt::LeftButton);
  EXPECT_EQ(seen, k);
}

void offsetclick(forms::TControl* button) {
  QWidget* w = button->Widget();
  QTimer::singleShot(0, [w] { QTest::mouseRelease(w, Qt::LeftButton); });
  QTest::mousePress(w, Qt::LeftButton);
}

void expect_polygon(const Polygon& want) { expect_same(current(), want); }
bool isoktext(const std::string& t) {
  return t.rfind("OK  time= ", 0) == 0 && t.size() > 16 &&
         t.compare(t.size() - 6, 6, " usecs") == 0;
}

using ScenarioTest = WindowTest;

TEST_F(ScenarioTest, draw_expand_shrink_save_move_origin_reload) {
  EXPECT_EQ(message(), "welcome at the Marendo");
  expect_table({});

  // Draw a square of two world units around the origin, clockwise on the
  // screen's grid: corners at pixels 440 and 520 across, 360 and 440 down.
  const QPoint a(440, 360), b(520, 360), c(520, 440), d(440, 440);
  drag(a, b);
  EXPECT_EQ(pointcount, 2);
  EXPECT_EQ(cell(1, 1), " -1");
  EXPECT_EQ(cell(2, 1), "  1");
  EXPECT_EQ(cell(1, 2), "  1");
  drag(b, c);
  drag(c, d);
  EXPECT_EQ(pointcount, 4);
  EXPECT_EQ(Unit1::hotpoint, 4);
  drag(d, a);  // released on the first corner: closed
  const Polygon square = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  expect_polygon(square);
  EXPECT_TRUE(Unit1::lastisfirst());
  expect_table(square);
  EXPECT_EQ(message(), "welcome at the Marendo") << "drawing writes no message";
  EXPECT_EQ(screen(480, 360), graphics::clBlack) << "the top edge is drawn";
  EXPECT_EQ(screen(440, 360), graphics::clBlack) << "a corner marker";

  // Expand: hold the button for three steps.
  const Polygon grown = engine_steps(square, true, 3);
  holdsteps(Form1->SpeedButton2, 3);
  expect_polygon(grown);
  EXPECT_TRUE(isoktext(message())) << message();
  expect_table(grown);
  EXPECT_EQ(cell(1, 1), " -1.075");
  EXPECT_EQ(cell(2, 1), "  1.075");
  EXPECT_EQ(screen(480, 357), graphics::clBlack) << "the top edge three pixels up";
  EXPECT_NE(screen(480, 360), graphics::clBlack);
  EXPECT_FALSE(Unit1::repeating);

  // Shrink: one click.
  const Polygon shrunk = engine_steps(grown, false, 1);
  offsetclick(Form1->SpeedButton1);
  expect_polygon(shrunk);
  EXPECT_TRUE(isoktext(message())) << message();
  expect_table(shrunk);
  EXPECT_EQ(cell(1, 1), " -1.05");
  EXPECT_EQ(screen(480, 358), graphics::clBlack);

  // Save: the snapshot lies under the polygon.
  QTest::mouseClick(Form1->saveBtn->Widget(), Qt::LeftButton);
  EXPECT_EQ(message(), "points saved");
  EXPECT_EQ(Unit1::savedcount, 5);
  expect_table(shrunk);

  // One more step out: the saved outline shows in grey inside it.
  const Polygon later = engine_steps(shrunk, true, 1);
  offsetclick(Form1->SpeedButton2);
  expect_polygon(later);
  expect_table(later);
  EXPECT_EQ(screen(480, 357), graphics::clBlack);
  EXPECT_EQ(screen(480, 358), graphics::clGray);

  // Move the origin 120 pixels to the right on the ruler: polygon, grey
  // outline and vertical axis move with it, the coordinates stay.
  QTest::mouseClick(Form1->Hbox->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 8));
  EXPECT_EQ(Unit1::originx, 600);
  EXPECT_EQ(message(), "600");
  expect_polygon(later);
  expect_table(later);
  EXPECT_EQ(screen(600, 100), graphics::clBlue);
  EXPECT_EQ(screen(600, 357), graphics::clBlack);
  EXPECT_EQ(screen(600, 358), graphics::clGray);
  EXPECT_NE(screen(480, 357), graphics::clBlack);

  // Reload: the saved coordinates exactly, drawn at the new origin; the
  // table waits for its next writer.
  QTest::mouseClick(Form1->BitBtn1->Widget(), Qt::LeftButton);
  EXPECT_EQ(message(), "points reloaded");
  expect_polygon(shrunk);
  expect_table(later);
  EXPECT_EQ(Unit1::savedcount, 5);
  EXPECT_EQ(screen(600, 358), graphics::clBlack);
  EXPECT_NE(screen(600, 356), graphics::clBlack);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
