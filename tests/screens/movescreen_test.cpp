// The window moved to another screen is fitted to that screen: bars appear
// where its area does not hold the client and go where it does, the window
// and its frame stay inside the area, and the client's pixels stay as they
// were. Runs where there are two screens (offscreen, --second=WxH).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/screens/support.h"
#include "tests/window/fixture.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"

namespace {

using namespace screens;

std::vector<std::uint32_t> pixelsof(const graphics::TBitmap& b) {
  return std::vector<std::uint32_t>(b.Bits(), b.Bits() + static_cast<std::size_t>(b.Width()) * b.Height());
}

class ScreenMove : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    settle();
  }
  // As a user drags it: the window's frame to a place on screen s.
  void moveto(QScreen* s) {
    top()->move(s->availableGeometry().topLeft() + QPoint(30, 20));
    pump();
    settle();
  }
};

TEST_F(ScreenMove, the_window_refits_on_a_screen_of_another_size_and_back) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() < 2) GTEST_SKIP() << "one screen";
  QScreen* first = top()->screen();
  QScreen* other = screens[0] == first ? screens[1] : screens[0];
  testpolygon::load({{-7, 5}, {-2, 5}, {-2, 0}, {-7, 0}, {-7, 5}});
  Unit1::redrawall();
  Form1->Paint();
  pump();
  const std::vector<std::uint32_t> face = pixelsof(Form1->Surface());
  const std::vector<std::uint32_t> drawing = pixelsof(Form1->PaintBox1->Surface());
  const bool fitsfirst = clientfits();
  for (QScreen* s : {other, first, other}) {
    SCOPED_TRACE(s->name().toStdString());
    moveto(s);
    ASSERT_EQ(top()->screen(), s);
    expectfitted();
    EXPECT_NE(clientfits(), fitsfirst == (s == other)) << "the two screens differ: one scrolls";
    for (QPoint corner : {QPoint(0, 0), QPoint(1218, 946)}) {
      bringintoview(QRect(corner, QSize(1, 1)));
      pump();
      expectclientpixels();
    }
    EXPECT_TRUE(pixelsof(Form1->Surface()) == face) << "the form's pixels";
    EXPECT_TRUE(pixelsof(Form1->PaintBox1->Surface()) == drawing) << "the drawing area's pixels";
  }
  EXPECT_EQ(Form1->ClientWidth(), 1219);
  EXPECT_EQ(Form1->ClientHeight(), 947);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
