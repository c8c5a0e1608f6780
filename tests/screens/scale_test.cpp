// The window on a scaled desktop: the desktop's factor rounded down to a
// whole number n, each logical pixel of our surfaces an exact n x n block,
// text drawn at the full resolution, and a pointer anywhere inside a block
// taken as that block's logical pixel. The window's rules are the same at
// every scale: the same corners in the table, the same label texts.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollArea>
#include <QWidget>

#include <string>
#include <vector>

#include "tests/screens/support.h"
#include "tests/window/fixture.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"

namespace {

using namespace screens;

class Scale : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    settle();
  }
};

TEST_F(Scale, the_window_shows_at_the_desktops_factor_rounded_down) {
  const int n = wantedscale();
  EXPECT_EQ(scaleof(top()), n);
  EXPECT_EQ(scaleof(Form1->Widget()), n);
  EXPECT_EQ(Form1->ClientWidth(), 1219) << "logical pixels";
  EXPECT_EQ(Form1->ClientHeight(), 947);
  const QImage img = shown();
  if (clientfits())
    EXPECT_EQ(img.size(), QSize(1219 * n, 947 * n)) << "the client in device pixels";
  else
    EXPECT_EQ(img.size(), top()->size() * n);
}

// Every device pixel of the drawing area and of the frames in view is the
// surface's pixel of its block.
TEST_F(Scale, each_logical_pixel_shows_as_an_exact_block) {
  testpolygon::load({{-7, 5}, {-2, 5}, {-2, 0}, {-7, 0}, {-7, 5}});
  Unit1::redrawall();
  Form1->Paint();
  pump();
  const int n = scaleof(top());
  const QImage img = shown();
  struct Area {
    const char* name;
    const graphics::TBitmap* surface;
    QRect rect;  // client pixels the surface covers
  };
  const Area areas[] = {
      {"drawing area", &Form1->PaintBox1->Surface(), QRect(16, 64, 961, 801)},
      {"frame above the drawing area", &Form1->Surface(), QRect(14, 62, 965, 2)},
      {"frame left of the drawing area", &Form1->Surface(), QRect(14, 62, 2, 805)},
  };
  const QPoint o = Form1->Widget()->mapTo(top(), QPoint(0, 0));
  const QRect view = scroller() ? scroller()->viewport()->geometry() : top()->rect();
  for (const Area& a : areas) {
    SCOPED_TRACE(a.name);
    const QRect inview = a.rect.translated(o).intersected(view);
    ASSERT_FALSE(inview.isEmpty());
    long wrong = 0, checked = 0;
    for (int Y = inview.top() * n; Y < (inview.bottom() + 1) * n; ++Y) {
      for (int X = inview.left() * n; X < (inview.right() + 1) * n; ++X) {
        const QPoint c = QPoint(X / n, Y / n) - o;
        const int sx = a.surface == &Form1->Surface() ? c.x() : c.x() - a.rect.left();
        const int sy = a.surface == &Form1->Surface() ? c.y() : c.y() - a.rect.top();
        const graphics::TColor want = a.surface->Canvas()->Pixel(sx, sy);
        const QRgb got = img.pixel(X, Y);
        ++checked;
        if (graphics::RGB(qRed(got), qGreen(got), qBlue(got)) != want) ++wrong;
      }
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(wrong, 0) << "of " << checked;
  }
}

// Text is drawn at the full resolution: on a scaled desktop some blocks of
// the letters are not one colour (the message line, Qt's own label, and the
// table, which lays its cells out in a picture of the screen's pixels).
TEST_F(Scale, text_is_drawn_at_the_full_resolution) {
  const int n = scaleof(top());
  if (n == 1) GTEST_SKIP() << "scale 1: a block is one pixel";
  struct Area {
    const char* name;
    forms::TControl* control;
    QRect rect;  // the control's pixels holding text
  };
  const Area areas[] = {
      {"message line", Form1->msgtext, QRect(2, 2, 198, 21)},
      {"table", Form1->pointsgrid, QRect(1, 1, 100, 60)},
  };
  for (const Area& a : areas) {
    SCOPED_TRACE(a.name);
    const QPoint c = a.control->Widget()->mapTo(Form1->Widget(), QPoint(0, 0));
    bringintoview(a.rect.translated(c));
    pump();
    const QImage img = shown();
    const QPoint o = a.control->Widget()->mapTo(top(), QPoint(0, 0));
    ASSERT_TRUE(QRect(QPoint(0, 0), img.size() / n).contains(a.rect.translated(o)));
    int detailed = 0;
    for (int y = a.rect.top(); y <= a.rect.bottom(); ++y)
      for (int x = a.rect.left(); x <= a.rect.right(); ++x) {
        const int X = (o.x() + x) * n, Y = (o.y() + y) * n;
        bool same = true;
        for (int k = 1; k < n * n; ++k) same = same && img.pixel(X + k % n, Y + k / n) == img.pixel(X, Y);
        if (!same) ++detailed;
      }
    EXPECT_GT(detailed, 20);
  }
}

// Handlers get the logical pixel whose block holds the pointer, wherever in
// the block it is, and wherever the window is scrolled to. (The toolkit
// picks the control under the pointer by the nearest whole position, so
// the far half of a control's last column and row reaches its neighbour:
// those are left out.)
TEST_F(Scale, a_pointer_maps_to_the_pixel_whose_block_holds_it) {
  const int n = scaleof(top());
  std::vector<QPoint> got;
  Form1->PaintBox1->OnMouseMove = [&](forms::TObject*, forms::TShiftState, int x, int y) {
    got.emplace_back(x, y);
  };
  const std::vector<QPoint> pixels = {{0, 0}, {1, 1}, {480, 400}, {481, 399}, {959, 799}, {960, 800}};
  for (QPoint p : pixels) {
    const bool last = p.x() == 960 || p.y() == 800;
    for (int k = 0; k < n + 1; ++k) {
      // n device pixels of the block, and a point a hair before its end
      const double f = k < n ? static_cast<double>(k) / n : 1.0 - 1.0 / 1024;
      if (last && f >= 0.5) continue;
      SCOPED_TRACE(std::to_string(p.x()) + "," + std::to_string(p.y()) + " + " + std::to_string(f));
      got.clear();
      movecontrol(Form1->PaintBox1, QPointF(p.x() + f, p.y() + f));
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0], p);
    }
  }
}

// A square drawn with the pointer at the far edge of each block, then
// a move with Shift in modify mode (pixel by pixel): the corners and the
// texts as at scale 1.
TEST_F(Scale, a_square_drawn_with_the_pointer_reads_as_at_scale_1) {
  const double edge = 1.0 - 1.0 / scaleof(top());
  const std::vector<QPoint> square = {{200, 200}, {400, 200}, {400, 400}, {200, 400}, {200, 200}};
  for (std::size_t i = 0; i + 1 < square.size(); ++i) {
    const QPointF a = QPointF(square[i]) + QPointF(edge, edge);
    const QPointF b = QPointF(square[i + 1]) + QPointF(edge, edge);
    bringintoview(QRect(square[i], square[i + 1]).normalized().translated(16, 64).adjusted(0, 0, 1, 1));
    movecontrol(Form1->PaintBox1, a);
    presscontrol(Form1->PaintBox1, a);
    movecontrol(Form1->PaintBox1, (a + b) / 2);
    movecontrol(Form1->PaintBox1, b);
    movecontrol(Form1->PaintBox1, b);
    releasecontrol(Form1->PaintBox1, b);
  }
  ASSERT_EQ(poly_unit::pointcount, 5);
  const char* const want[5][2] = {{"-7", "5"}, {"-2", "5"}, {"-2", "0"}, {"-7", "0"}, {"-7", "5"}};
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(Form1->pointsgrid->Cells(1, r), Unit1::coordtext(std::stof(want[r - 1][0])));
    EXPECT_EQ(Form1->pointsgrid->Cells(2, r), Unit1::coordtext(std::stof(want[r - 1][1])));
  }
  EXPECT_EQ(Form1->xposlabel->Caption(), Unit1::coordtext(-7));
  EXPECT_EQ(Form1->yposlabel->Caption(), Unit1::coordtext(5));

  clickcontrol(Form1->modifyBtn);
  movecontrol(Form1->PaintBox1, QPointF(521 + edge, 359 + edge), Qt::ShiftModifier);
  EXPECT_EQ(Form1->xposlabel->Caption(), Unit1::coordtext(1.025f));
  EXPECT_EQ(Form1->yposlabel->Caption(), Unit1::coordtext(1.025f));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
