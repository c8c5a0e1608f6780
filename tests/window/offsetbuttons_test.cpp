// The press-and-hold offset buttons driven by real pointer and key events.
// A hold is ended from inside the loop's own message pumping: the release
// is queued on a zero timer when the engine reports the step after which it
// should come, so that every hold here runs an exact number of passes.
#include <QTest>
#include <algorithm>
#include <cmath>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "clock/clock_unit.h"
#include "tests/window/fixture.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"

namespace {

using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;
using testpolygon::current;
using testpolygon::load;
using testpolygon::Polygon;

// Squares of side 2 world units with their closing copy, in both directions.
const Polygon ccwsquare = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
const Polygon cwsquare = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};

// What k offset steps of the engine make of p, run on the side with the
// window's hooks taken out; the working polygon is put back afterwards.
Polygon engine_steps(const Polygon& p, bool expand, int k);


// Counts what the engine hands to the window at the end of each step: its
// own redraw after a success and the result text; optionally acts after a
// given step (from inside the step, so anything that should happen in the
// wait goes through a zero timer).
struct StepLog {
  std::vector<std::string> texts;
  int redraws = 0;
  std::function<void(int)> after;
};
StepLog* steplog = nullptr;
// A loop that failed to end would hang the test: stop it well past the
// expected number of steps (the count then shows the fault).
constexpr int runaway = 50;

void logredraw() {
  ++steplog->redraws;
  Unit1::redrawall();
}
void logmessage(const std::string& text) {
  steplog->texts.push_back(text);
  Unit1::setmsg(text);
  const int n = static_cast<int>(steplog->texts.size());
  if (steplog->after) steplog->after(n);
  if (n >= runaway) Unit1::repeating = false;
}

Polygon engine_steps(const Polygon& p, bool expand, int k) {
  return testpolygon::enginesteps(p, expand, k, logredraw, logmessage);
}

QWidget* widget(forms::TControl* c) { return c->Widget(); }

void later(const std::function<void()>& f) { QTimer::singleShot(0, f); }

// Pointer events through the window, as the window system delivers them:
// Qt picks the widget under the pointer, or the one that holds the pointer
// while a button is down.
QWindow* window() { return Form1->Window()->windowHandle(); }
QPoint inwindow(forms::TControl* c, QPoint p) {
  return c->Widget()->mapTo(c->Widget()->window(), p);
}
QPoint centre(forms::TControl* c) {
  return inwindow(c, QPoint(c->Width() / 2, c->Height() / 2));
}

class OffsetButtonTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    steplog = &log;
    poly_unit::setwindowhooks(logredraw, logmessage);
  }
  void TearDown() override {
    poly_unit::setwindowhooks(Unit1::redrawall, Unit1::setmsg);
    steplog = nullptr;
    WindowTest::TearDown();
  }

  // Presses button b with mouse button m and releases it from inside the
  // loop once step k has run. Returns when the press handler has returned.
  void hold(forms::TControl* b, int k, Qt::MouseButton m = Qt::LeftButton,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = widget(b);
    auto before = log.after;
    log.after = [=](int n) {
      if (before) before(n);
      if (n == k) later([=] { QTest::mouseRelease(w, m, mods); });
    };
    QTest::mousePress(w, m, mods);
    log.after = before;
  }

  // Marks that only a redraw of the drawing area or a table fill removes.
  void markscreen() { Form1->PaintBox1->Canvas()->SetPixel(5, 5, graphics::clRed); }
  bool screenredrawn() const {
    return Form1->PaintBox1->Surface().Canvas()->Pixel(5, 5) != graphics::clRed;
  }
  void marktable() {
    for (int r = 1; r <= 40; ++r) Form1->pointsgrid->SetCells(1, r, "stale");
    Form1->pointsgrid->SetCol(2);
    Form1->pointsgrid->SetRow(7);
  }
  // The table shows p, with the current cell back at the top.
  void expecttable(const Polygon& p) {
    expect_table(p);
    EXPECT_EQ(Form1->pointsgrid->Col(), 1);
    EXPECT_EQ(Form1->pointsgrid->Row(), 1);
  }

  StepLog log;
};

// Microseconds that f took, on the clock the wait itself goes by (the test
// binary leaves it uncalibrated; the wait and this count agree anyway).
std::int32_t heldfor(const std::function<void()>& f) {
  const std::uint64_t c0 = clock_unit::readcycles();
  f();
  return clock_unit::cyclestousec(static_cast<std::int64_t>(clock_unit::readcycles() - c0));
}

bool isoktext(const std::string& t) {
  const std::string head = "OK  time= ";
  const std::string tail = " usecs";
  if (t.size() <= head.size() + tail.size()) return false;
  if (t.compare(0, head.size(), head) != 0) return false;
  if (t.compare(t.size() - tail.size(), tail.size(), tail) != 0) return false;
  for (std::size_t i = head.size(); i < t.size() - tail.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

TEST_F(OffsetButtonTest, click_gives_one_step_one_wait_one_redraw_one_table_fill) {
  load(ccwsquare);
  const Polygon want = engine_steps(ccwsquare, true, 1);
  markscreen();
  marktable();
  const std::int32_t waited = heldfor([&] { hold(Form1->SpeedButton2, 1); });

  ASSERT_EQ(log.texts.size(), 1u) << "one step";
  EXPECT_TRUE(isoktext(log.texts[0])) << log.texts[0];
  EXPECT_EQ(message(), log.texts[0]);
  EXPECT_EQ(log.redraws, 1) << "the step's own redraw";
  EXPECT_GE(waited, 70000) << "the pass waits its 70 ms";
  expect_same(current(), want);
  expecttable(want);
  EXPECT_TRUE(screenredrawn());
  EXPECT_FALSE(Unit1::repeating);
  EXPECT_TRUE(errors.empty());
}

TEST_F(OffsetButtonTest, click_on_refused_polygon_still_waits_redraws_and_fills) {
  const Polygon two = {{0, 0}, {1, 1}};
  load(two);
  markscreen();
  marktable();
  const std::int32_t waited = heldfor([&] { hold(Form1->SpeedButton2, 1); });

  EXPECT_EQ(log.texts, std::vector<std::string>{"insufficient points"});
  EXPECT_EQ(log.redraws, 0) << "a refused step does not redraw";
  EXPECT_TRUE(screenredrawn()) << "the loop's own redraw";
  EXPECT_GE(waited, 70000);
  expect_same(current(), two);
  expecttable(two);
}

TEST_F(OffsetButtonTest, hold_moves_polygon_by_exactly_the_engine_steps) {
  struct Case {
    const char* name;
    const Polygon* start;
    bool expand;  // SpeedButton2 expands, SpeedButton1 shrinks
    float half;  // half the side after the steps, to the nearest pixel
  };
  constexpr int k = 5;
  const Case cases[] = {
      {"ccw expand", &ccwsquare, true, 1.0f + k * 0.025f},
      {"cw expand", &cwsquare, true, 1.0f + k * 0.025f},
      {"ccw shrink", &ccwsquare, false, 1.0f - k * 0.025f},
      {"cw shrink", &cwsquare, false, 1.0f - k * 0.025f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.texts.clear();
    load(*c.start);
    const Polygon want = engine_steps(*c.start, c.expand, k);
    hold(c.expand ? static_cast<forms::TControl*>(Form1->SpeedButton2) : Form1->SpeedButton1, k);
    ASSERT_EQ(log.texts.size(), static_cast<std::size_t>(k));
    for (const std::string& t : log.texts) EXPECT_TRUE(isoktext(t)) << t;
    EXPECT_EQ(pointcount, 5);
    expect_same(current(), want);
    expecttable(want);
    // Grown or shrunk by one pixel per step on every side, in either direction.
    for (const fpoint& v : current()) {
      EXPECT_NEAR(std::abs(v.x), c.half, 1e-4);
      EXPECT_NEAR(std::abs(v.y), c.half, 1e-4);
    }
    EXPECT_EQ(pointlist[5].x, pointlist[1].x);
    EXPECT_EQ(pointlist[5].y, pointlist[1].y);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(OffsetButtonTest, hold_on_invalid_polygon_repeats_the_refusal_at_every_pass) {
  struct Case {
    const char* name;
    Polygon polygon;
    const char* text;
  };
  const Case cases[] = {
      {"two points", {{0, 0}, {1, 1}}, "insufficient points"},
      {"open outline", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "polygon not closed"},
      {"crossing edges", {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}, "intersecting edges"},
  };
  constexpr int k = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.texts.clear();
    log.redraws = 0;
    load(c.polygon);
    for (forms::TControl* b : {static_cast<forms::TControl*>(Form1->SpeedButton1),
                               static_cast<forms::TControl*>(Form1->SpeedButton2)}) {
      log.texts.clear();
      hold(b, k);
      EXPECT_EQ(log.texts, std::vector<std::string>(k, c.text));
      EXPECT_EQ(message(), c.text);
      expect_same(current(), c.polygon);
      expecttable(c.polygon);
    }
    EXPECT_EQ(log.redraws, 0);
  }
}

TEST_F(OffsetButtonTest, clear_from_keyboard_during_hold_makes_next_step_too_few_points) {
  load(ccwsquare);
  Form1->clearbtn->SetFocus();
  log.after = [](int n) {
    if (n == 2)
      later([] { QTest::keyClick(Form1->clearbtn->Widget(), Qt::Key_Space); });
  };
  hold(Form1->SpeedButton2, 3);
  ASSERT_EQ(log.texts.size(), 3u);
  EXPECT_TRUE(isoktext(log.texts[0]));
  EXPECT_TRUE(isoktext(log.texts[1]));
  EXPECT_EQ(log.texts[2], "insufficient points");
  EXPECT_EQ(message(), "insufficient points");
  EXPECT_EQ(pointcount, 0);
  expecttable({});
  EXPECT_TRUE(errors.empty());
}

TEST_F(OffsetButtonTest, release_off_the_button_ends_the_loop) {
  load(cwsquare);
  const Polygon want = engine_steps(cwsquare, false, 2);
  const QPoint off = inwindow(Form1->PaintBox1, QPoint(300, 300));
  log.after = [off](int n) {
    if (n == 2)
      later([off] {
        QTest::mouseMove(window(), off);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, off);
      });
  };
  QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre(Form1->SpeedButton1));
  EXPECT_EQ(log.texts.size(), 2u);
  expect_same(current(), want);
  EXPECT_EQ(Unit1::dragstate, 0) << "the drawing area saw no gesture";
  EXPECT_EQ(pointcount, 5);
  EXPECT_FALSE(Unit1::repeating);
}

TEST_F(OffsetButtonTest, any_pointer_button_and_modifier_gives_a_step) {
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
  };
  const Case cases[] = {{Qt::LeftButton, Qt::NoModifier},
                        {Qt::RightButton, Qt::ShiftModifier},
                        {Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier}};
  load(ccwsquare);
  Polygon want = ccwsquare;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    log.texts.clear();
    want = engine_steps(want, false, 1);
    hold(Form1->SpeedButton1, 1, c.button, c.mods);
    EXPECT_EQ(log.texts.size(), 1u);
    expect_same(current(), want);
  }
}

TEST_F(OffsetButtonTest, quick_second_click_arrives_as_double_click_and_steps_again) {
  load(ccwsquare);
  const Polygon want = engine_steps(ccwsquare, true, 2);
  // Every loop lets go after its first step.
  log.after = [](int) {
    later([] { QTest::mouseRelease(Form1->SpeedButton2->Widget(), Qt::LeftButton); });
  };
  dblclick(Form1->SpeedButton2, 27, 27);
  EXPECT_EQ(log.texts.size(), 2u);
  expect_same(current(), want);
  EXPECT_FALSE(Unit1::repeating);
}

TEST_F(OffsetButtonTest, second_press_runs_nested_loop_and_one_release_ends_both) {
  load(ccwsquare);
  const Polygon want = engine_steps(ccwsquare, true, 3);
  const QPoint held = centre(Form1->SpeedButton2);
  const QPoint other = centre(Form1->SpeedButton1);
  int innerended = -1;  // steps run when the second press returned
  log.after = [&](int n) {
    if (n == 1)  // a second pointer button, pressed over the other offset button
      later([&] {
        QTest::mousePress(window(), Qt::RightButton, Qt::NoModifier, other);
        innerended = static_cast<int>(log.texts.size());  // its loop has ended
      });
    if (n == 3)
      later([&] { QTest::mouseRelease(window(), Qt::RightButton, Qt::NoModifier, other); });
  };
  QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, held);
  // Both loops have ended after the one release: three steps in all. The
  // second press reached the held button, which keeps the pointer, and so
  // expanded too.
  EXPECT_EQ(log.texts.size(), 3u);
  EXPECT_EQ(innerended, 3) << "the inner loop ends first, after its pass";
  expect_same(current(), want);
  EXPECT_FALSE(Unit1::repeating);
  QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, held);
  EXPECT_FALSE(Unit1::repeating);
  EXPECT_EQ(log.texts.size(), 3u);
}

TEST_F(OffsetButtonTest, error_inside_a_pass_ends_the_loop_and_reaches_the_handler) {
  // Far out: the step succeeds, its redraw meets pixels beyond 16 bits.
  const Polygon far = {{900, 0}, {901, 0}, {901, 1}, {900, 1}, {900, 0}};
  load(far);
  const Polygon want = engine_steps(far, true, 1);
  Unit1::setmsg("kept");
  QTest::mousePress(widget(Form1->SpeedButton2), Qt::LeftButton);  // no release yet
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Range check error");
  EXPECT_EQ(log.texts.size(), 0u) << "the step ended before its message";
  expect_same(current(), want);
  EXPECT_EQ(message(), "kept");
  EXPECT_TRUE(Unit1::repeating) << "cleared by the next release";
  QTest::mouseRelease(widget(Form1->SpeedButton2), Qt::LeftButton);
  EXPECT_FALSE(Unit1::repeating);
}

}  // namespace

namespace {

// Closing the window while a button is held (from the keyboard, say) takes
// the pointer grab with it, so the release may never come: the close lets
// go of the button itself, and the loop ends after the pass under way
// instead of spinning on with no window.
TEST_F(OffsetButtonTest, closing_the_window_during_a_hold_ends_the_loop) {
  load(ccwsquare);
  const Polygon want = engine_steps(ccwsquare, true, 2);
  log.after = [](int n) {
    if (n == 2) later([] { Form1->Close(); });
  };
  QWidget* w = widget(Form1->SpeedButton2);
  QTest::mousePress(w, Qt::LeftButton);
  EXPECT_EQ(log.texts.size(), 2u) << "the loop ran on after the window closed";
  EXPECT_FALSE(Unit1::repeating);
  expect_same(current(), want);
  EXPECT_FALSE(Form1->Widget()->isVisible());
  QTest::mouseRelease(w, Qt::LeftButton);  // QTest's own record of held buttons
  EXPECT_TRUE(errors.empty());
}

}  // namespace
