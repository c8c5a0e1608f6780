/*
 * Gives each test a newly created form, drives it with Qt events and reads back what it shows.
 * Mouse helpers go through one function into testinput, which tracks the held buttons; keys go
 * through QTest. SetUp resets the global state before the form exists and TearDown destroys the
 * form before it lets go of the error handler. The drawing-area helpers build gestures from these
 * events, or write a polygon straight into the engine's list when a test needs only a starting
 * point.
 */
#include "tests/window/fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMetaObject>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include "engine/poly_unit.h"
#include "tests/forms/input.h"

namespace {

void sendmouse(QEvent::Type type, forms::TControl* c, int x, int y, Qt::MouseButton b,
               Qt::KeyboardModifiers m) {
  testinput::mouse(type, c->Widget(), x, y, b, m);
}

}  // namespace

void WindowTest::SetUp() {
  Unit1::resetstate();
  poly_unit::resetstate();
  errors.clear();
  // Installed before CreateForm so that errors raised while the form is created are recorded too.
  // It captures this, so TearDown must remove it before the fixture goes.
  forms::Application->OnException = [this](forms::TObject*, const std::exception& e) {
    errors.push_back(e.what());
  };
  forms::Application->CreateForm(Form1);
  ASSERT_NE(Form1, nullptr);
  Form1->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Widget()));
  pump();
}

void WindowTest::TearDown() {
  forms::Application->DestroyMainForm();
  pump();
  forms::Application->OnException = nullptr;
  // Keeps a button that a test left pressed from counting as held in the next one.
  testinput::resetbuttons();
}

void WindowTest::pump() { forms::Application->ProcessMessages(); }

bool WindowTest::waitfor(const std::function<bool()>& cond, int timeoutms) {
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so one that already holds succeeds even with a
  // timeout of 0.
  while (!cond()) {
    if (t.elapsed() > timeoutms) return false;
    pump();
    QThread::msleep(1);
  }
  return true;
}

void WindowTest::move(forms::TControl* c, int x, int y, Qt::KeyboardModifiers m) {
  sendmouse(QEvent::MouseMove, c, x, y, Qt::NoButton, m);
}

void WindowTest::press(forms::TControl* c, int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m) {
  sendmouse(QEvent::MouseButtonPress, c, x, y, b, m);
}

void WindowTest::release(forms::TControl* c, int x, int y, Qt::MouseButton b,
                         Qt::KeyboardModifiers m) {
  sendmouse(QEvent::MouseButtonRelease, c, x, y, b, m);
}

void WindowTest::click(forms::TControl* c, int x, int y) {
  // One negative coordinate is enough to replace both with the centre.
  if (x < 0 || y < 0) {
    x = c->Width() / 2;
    y = c->Height() / 2;
  }
  press(c, x, y);
  release(c, x, y);
}

void WindowTest::dblclick(forms::TControl* c, int x, int y, Qt::MouseButton b) {
  press(c, x, y, b);
  release(c, x, y, b);
  sendmouse(QEvent::MouseButtonDblClick, c, x, y, b, Qt::NoModifier);
  release(c, x, y, b);
}

void WindowTest::key(forms::TControl* c, Qt::Key k) {
  QWidget* w = c->Widget();
  w->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(w, k);
}

void WindowTest::postrelease(forms::TControl* c, int x, int y, Qt::MouseButton b) {
  // The control is used only when the call is delivered, so the queue must be pumped before the
  // form is destroyed.
  QMetaObject::invokeMethod(
      qApp, [this, c, x, y, b] { release(c, x, y, b); }, Qt::QueuedConnection);
}

void WindowTest::after(int ms, std::function<void()> f) { QTimer::singleShot(ms, qApp, std::move(f)); }

graphics::TColor WindowTest::pixel(const graphics::TBitmap& b, int x, int y) {
  return b.Canvas()->Pixel(x, y);
}

graphics::TColor WindowTest::screenpixelof(forms::TControl* c, int x, int y) {
  QWidget* w = c->Widget();
  QWidget* top = w->window();
  const QPoint p = w->mapTo(top, QPoint(x, y));
  QScreen* screen = top->screen();
  if (!screen) return -1;
  const QImage img = screen->grabWindow(top->winId(), p.x(), p.y(), 1, 1).toImage();
  if (img.isNull() || img.width() < 1) return -1;
  const QRgb rgb = img.pixel(0, 0);
  // QRgb has red in the high byte and TColor has it in the low one: 0xFFFFFFF0 becomes 0xF0FFFF.
  return graphics::RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// ---- what the window shows ----

void expect_same(const testpolygon::Polygon& got, const testpolygon::Polygon& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i + 1));
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
  }
}

void WindowTest::expect_table(const testpolygon::Polygon& shown) {
  // Goes through all 40 rows, so text left by a longer polygon is found: with two vertices, rows 3
  // to 40 must be blank.
  for (int r = 1; r <= 40; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const bool used = r <= static_cast<int>(shown.size());
    EXPECT_EQ(cell(1, r), used ? Unit1::coordtext(shown[static_cast<std::size_t>(r) - 1].x) : "");
    EXPECT_EQ(cell(2, r), used ? Unit1::coordtext(shown[static_cast<std::size_t>(r) - 1].y) : "");
  }
}

// ---- DrawingAreaTest ----

void DrawingAreaTest::to(int x, int y, Qt::KeyboardModifiers m) {
  // The raw position is kept, even if the form drops or snaps it.
  lastx = x;
  lasty = y;
  move(box(), x, y, m);
}
void DrawingAreaTest::down() { press(box(), lastx, lasty); }
void DrawingAreaTest::up() { release(box(), lastx, lasty); }

void DrawingAreaTest::gesture(Pixel a, const std::vector<Pixel>& path) {
  to(a);
  down();
  for (const Pixel& p : path) to(p);
  up();
}

poly_unit::fpoint DrawingAreaTest::at(int x, int y) {
  return {Unit1::pixeltoworldx(static_cast<std::int16_t>(x)),
          Unit1::pixeltoworldy(static_cast<std::int16_t>(y))};
}

void DrawingAreaTest::load(const std::vector<Pixel>& pixels) {
  poly_unit::pointcount = 0;
  // Slots count from 1, and at most 40 pixels fit. The pointer state is not touched, so a move
  // must follow before a press.
  for (const Pixel& p : pixels) poly_unit::pointlist[++poly_unit::pointcount] = at(p);
  Unit1::filltable();
  Unit1::redrawall();
}
