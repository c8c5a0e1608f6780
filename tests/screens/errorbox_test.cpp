// An error shown in a message box in the middle of a pointer gesture: while
// the box is up the window gets no pointer events, so the release that the
// user makes then never arrives. Once the box is closed no control may be
// left pressed or holding the pointer, a hold loop runs no further step,
// and the next gesture works as usual.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "tests/screens/support.h"
#include "tests/window/fixture.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"

namespace {

using namespace screens;

// Steps that reached their message, counted from the engine's hook; a
// runaway loop is stopped well past any count expected here.
int steps = 0;
std::function<void(int)> afterstep;
void countstep(const std::string& text) {
  Unit1::setmsg(text);
  ++steps;
  if (afterstep) afterstep(steps);
  if (steps >= 400) Unit1::repeating = false;
}

enum class Close { Return, Click, Hook };

class ErrorBox : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    settle();
    steps = 0;
    afterstep = nullptr;
    poly_unit::setwindowhooks(Unit1::redrawall, countstep);
  }
  void TearDown() override {
    poly_unit::setwindowhooks(Unit1::redrawall, Unit1::setmsg);
    afterstep = nullptr;
    WindowTest::TearDown();
  }

  // Shows errors in the real box (no hook), or lets the hook record them.
  void usebox(bool box) {
    if (box) forms::Application->OnException = nullptr;
  }

  // From a timer inside the box's own loop: the user lets go of the
  // buttons held (the window does not see it), then closes the box with
  // Return or with a click on its button. Every box that comes is closed.
  void closeboxes(Close how, std::vector<Qt::MouseButton> held, QPointF at) {
    stillheld = std::move(held);
    texts.clear();
    stepsatbox = -1;
    closer.disconnect();
    QObject::connect(&closer, &QTimer::timeout, [this, how, at] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      texts.push_back(box->text().toStdString());
      if (stepsatbox < 0) stepsatbox = steps;
      for (Qt::MouseButton b : stillheld) pointerrelease(at, b);
      stillheld.clear();
      if (how == Close::Return) {
        QTest::keyClick(box, Qt::Key_Return);
      } else {
        QPushButton* ok = qobject_cast<QPushButton*>(box->button(QMessageBox::Ok));
        const QPoint p = ok->mapTo(box, ok->rect().center());
        QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
      }
    });
    closer.start(5);
  }
  void stopclosing() {
    closer.stop();
    pump();
  }

  // A view narrower than the triangle cannot hold its long side for one
  // drag: there its corners are put in as the drags would have.
  void drawthintriangle(int presteps) {
    if (bringintoview(QRect(16 + 20, 64 + 400, 921, 11))) {
      dragcontrol(Form1->PaintBox1, {20, 400}, {940, 400});
      dragcontrol(Form1->PaintBox1, {940, 400}, {20, 410});
      dragcontrol(Form1->PaintBox1, {20, 410}, {20, 400});
    } else {
      testpolygon::load({{-11.5f, 0}, {11.5f, 0}, {-11.5f, -0.25f}, {-11.5f, 0}});
      Unit1::redrawall();
      Unit1::filltable();
    }
    ASSERT_EQ(poly_unit::pointcount, 4);
    ASSERT_EQ(poly_unit::pointlist[4].x, poly_unit::pointlist[1].x) << "closed";
    if (presteps > 0)
      testpolygon::load(testpolygon::enginesteps(testpolygon::current(), true, presteps,
                                                 Unit1::redrawall, countstep));
  }

  // Nothing is left pressed or holding the pointer, and the pointer
  // reaches the control under it again.
  void expectnothingheld() {
    pump();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (forms::TSpeedButton* b :
         {Form1->SpeedButton1, Form1->SpeedButton2, Form1->drawbtn, Form1->modifyBtn})
      EXPECT_FALSE(b->Pressed()) << b->Name;
    // Drawn raised: light top-left edge (sunken draws it dark).
    bringintoview(QRect(Form1->SpeedButton2->Left(), Form1->SpeedButton2->Top(), 54, 54));
    pump();
    EXPECT_EQ(screenpixelof(Form1->SpeedButton2, 0, 0), graphics::clWhite);
    movecontrol(Form1->PaintBox1, QPointF(300, 300));
    EXPECT_EQ(Form1->xposlabel->Caption(), Unit1::coordtext(-4.5f)) << "the move reached the drawing";
  }

  // A plain hold on a square: k steps, released through the window.
  void expectholdworks(int k) {
    testpolygon::load({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}});
    const int before = steps;
    const QPointF at = inwindow(Form1->SpeedButton2, QPointF(27, 27));
    afterstep = [k, before, at](int n) {
      if (n == before + k) QTimer::singleShot(0, qApp, [at] { pointerrelease(at); });
    };
    movecontrol(Form1->SpeedButton2, QPointF(27, 27));
    pointerpress(at);
    afterstep = nullptr;
    EXPECT_EQ(steps - before, k);
    EXPECT_EQ(Form1->msgtext->Caption().rfind("OK", 0), 0u) << Form1->msgtext->Caption();
    EXPECT_FALSE(Unit1::repeating);
    EXPECT_FALSE(Form1->SpeedButton2->Pressed());
  }

  QTimer closer;  // goes with the test, so never fires into a finished one
  std::vector<Qt::MouseButton> stillheld;  // let go of while the first box is up
  std::vector<std::string> texts;  // the boxes' texts, in order
  int stepsatbox = -1;             // steps done when the first box came
};

TEST_F(ErrorBox, a_range_error_in_a_hold_leaves_the_button_raised_and_runs_no_further_step) {
  struct Case {
    const char* name;
    Close close;
    bool nested;   // a second pointer button pressed during the hold
    int presteps;  // engine steps taken before the hold
  };
  const Case cases[] = {
      {"the whole hold, box closed with Return", Close::Return, false, 0},
      {"box closed with a click", Close::Click, false, 166},
      {"box during a second, nested hold", Close::Return, true, 166},
      {"no box: the hook records, the release comes", Close::Hook, false, 166},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    usebox(c.close != Close::Hook);
    drawthintriangle(c.presteps);
    const QPointF at = inwindow(Form1->SpeedButton2, QPointF(27, 27));
    std::vector<Qt::MouseButton> held = {Qt::LeftButton};
    if (c.nested) {
      held.push_back(Qt::RightButton);
      afterstep = [at](int n) {
        if (n == 1) QTimer::singleShot(0, qApp, [at] { pointerpress(at, Qt::RightButton); });
      };
    }
    if (c.close != Close::Hook) closeboxes(c.close, held, at);
    movecontrol(Form1->SpeedButton2, QPointF(27, 27));
    pointerpress(at);  // returns when the loop has ended
    afterstep = nullptr;
    if (c.close == Close::Hook) {
      ASSERT_FALSE(errors.empty());
      EXPECT_EQ(errors[0], "Range check error");
      EXPECT_TRUE(Form1->SpeedButton2->Pressed()) << "still held: no box took the release";
      const int at_error = steps;
      pointerrelease(at);
      EXPECT_EQ(steps, at_error);
    } else {
      stopclosing();
      ASSERT_FALSE(texts.empty());
      for (const std::string& t : texts) EXPECT_EQ(t, "Range check error");
      EXPECT_EQ(steps, stepsatbox) << "a step after the box was closed";
    }
    EXPECT_EQ(steps, 172 - c.presteps) << "the steps before the error";
    EXPECT_FALSE(Unit1::repeating) << "the loop is over";
    expectnothingheld();
    expectholdworks(3);
  }
}

// An error box while another control holds the pointer: the table in the
// middle of selecting a block, the drawing area in the middle of a drag.
TEST_F(ErrorBox, no_control_keeps_the_pointer_after_an_error_box) {
  struct Case {
    const char* name;
    forms::TControl* (*control)();
    QPoint from, to;  // the control's pixels: the press, then a move
  };
  const Case cases[] = {
      {"table", [] { return static_cast<forms::TControl*>(Form1->pointsgrid); }, {150, 30}, {150, 90}},
      {"drawing area", [] { return static_cast<forms::TControl*>(Form1->PaintBox1); }, {100, 100}, {200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    usebox(true);
    forms::TControl* ctl = c.control();
    movecontrol(ctl, c.from);
    presscontrol(ctl, c.from);
    movecontrol(ctl, c.to);
    const forms::TGridRect selected = Form1->pointsgrid->Selection();
    const std::uint8_t drag = Unit1::dragstate;
    closeboxes(Close::Return, {Qt::LeftButton}, inwindow(ctl, c.to));
    // Any handler's error, from inside the event loop while the button is held.
    QTimer::singleShot(0, qApp, [] { forms::guarded(Form1, [] { platform::raiserange(); }); });
    ASSERT_TRUE(waitfor([&] { return !texts.empty() && !QApplication::activeModalWidget(); }));
    stopclosing();
    EXPECT_EQ(texts, std::vector<std::string>{"Range check error"});
    EXPECT_EQ(Unit1::dragstate, drag) << "left as the window's rules leave it";
    // Moves without a button change no selection.
    movecontrol(Form1->pointsgrid, QPointF(150, 200));
    EXPECT_TRUE(Form1->pointsgrid->Selection() == selected);
    expectnothingheld();
  }
}

}  // namespace
