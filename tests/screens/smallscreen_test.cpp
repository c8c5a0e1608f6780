// The window on the screen it gets: where the screen's available area holds
// the 1219 x 947 client, the window is the client's size without bars; where
// it does not, the client scrolls inside a window that fits the area, with a
// scroll bar only along a side that needs one, and every control can be
// scrolled into view and worked with the pointer there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/QSpontaneKeyEvent>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "tests/screens/support.h"
#include "tests/window/fixture.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"

namespace {

using namespace screens;

class SmallScreen : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    settle();
  }
};

// A hold's steps, counted from the engine's message hook; after the second
// the release comes through the window, from the loop's own pumping.
int steps = 0;
void releaseafterstep2(const std::string& text) {
  Unit1::setmsg(text);
  if (++steps == 2)
    QTimer::singleShot(0, [] { pointerrelease(inwindow(Form1->SpeedButton2, QPointF(27, 27))); });
}

TEST_F(SmallScreen, the_window_fits_the_available_area_and_scrolls_only_where_needed) {
  QWidget* client = Form1->Widget();
  EXPECT_EQ(Form1->ClientWidth(), 1219);
  EXPECT_EQ(Form1->ClientHeight(), 947);
  EXPECT_EQ(client->minimumSize(), QSize(1219, 947));
  EXPECT_EQ(client->maximumSize(), QSize(1219, 947));
  EXPECT_EQ(Form1->Surface().Width(), 1219);
  EXPECT_EQ(Form1->Surface().Height(), 947);
  QWidget* t = top();
  EXPECT_EQ(t->windowTitle().toStdString(), "Marendo");
  EXPECT_FALSE(t->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(t->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(t->minimumSize(), t->maximumSize()) << "fixed size";
  expectfitted();
  if (!clientfits()) {
    t->showMaximized();
    pump();
    EXPECT_FALSE(t->windowState() & Qt::WindowMaximized);
  }
}

// Everything the screen shows of the client, scrolled to each corner, is the
// client's own pixels at their own places: the form's surface (frames and
// face) and the drawing area's surface.
TEST_F(SmallScreen, every_pixel_in_view_is_the_clients_own_at_every_scroll_position) {
  testpolygon::load({{-7, 5}, {-2, 5}, {-2, 0}, {-7, 0}, {-7, 5}});
  Unit1::redrawall();
  Form1->Paint();
  const std::vector<QPoint> corners = {{0, 0}, {1219, 0}, {0, 947}, {1219, 947}};
  for (QPoint corner : corners) {
    SCOPED_TRACE("towards " + std::to_string(corner.x()) + "," + std::to_string(corner.y()));
    bringintoview(QRect(corner - QPoint(1, 1), QSize(1, 1)).intersected(QRect(0, 0, 1219, 947)));
    pump();
    expectclientpixels();
  }
}

// The drawing area, the rulers, the buttons and the table, each scrolled
// into view and worked with the pointer through the window.
TEST_F(SmallScreen, every_control_is_reachable_by_scrolling_and_works_with_the_pointer) {
  // A square near the drawing area's bottom-right corner: on a small screen
  // it lies outside the first view.
  const std::vector<QPoint> square = {{800, 700}, {940, 700}, {940, 780}, {800, 780}, {800, 700}};
  for (std::size_t i = 0; i + 1 < square.size(); ++i) {
    dragcontrol(Form1->PaintBox1, square[i], square[i + 1]);
  }
  ASSERT_EQ(poly_unit::pointcount, 5);
  struct Corner {
    int row;
    const char* x;
    const char* y;
  };
  // World units: 40 pixels each, origin at pixel (480, 400), y upwards.
  const Corner want[] = {{1, "8", "-7.5"}, {2, "11.5", "-7.5"}, {3, "11.5", "-9.5"},
                         {4, "8", "-9.5"}, {5, "8", "-7.5"}};
  for (const Corner& c : want) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    EXPECT_EQ(Unit1::coordtext(poly_unit::pointlist[c.row].x), Unit1::coordtext(std::stof(c.x)));
    EXPECT_EQ(Unit1::coordtext(poly_unit::pointlist[c.row].y), Unit1::coordtext(std::stof(c.y)));
    EXPECT_EQ(Form1->pointsgrid->Cells(1, c.row), Unit1::coordtext(std::stof(c.x)));
    EXPECT_EQ(Form1->pointsgrid->Cells(2, c.row), Unit1::coordtext(std::stof(c.y)));
  }
  EXPECT_EQ(Form1->xposlabel->Caption(), Unit1::coordtext(8));
  EXPECT_EQ(Form1->yposlabel->Caption(), Unit1::coordtext(-7.5f));

  // The table's last row, at the client's bottom right.
  presscontrol(Form1->pointsgrid, QPointF(150, Form1->pointsgrid->CellRect(2, 40).Top + 5));
  releasecontrol(Form1->pointsgrid, QPointF(150, Form1->pointsgrid->CellRect(2, 40).Top + 5));
  EXPECT_EQ(Form1->pointsgrid->Row(), 40);
  EXPECT_EQ(Form1->pointsgrid->Col(), 2);

  // The rulers put the origin on the 40-pixel step under the pointer.
  for (forms::TControl* strip : {static_cast<forms::TControl*>(Form1->Hbox), static_cast<forms::TControl*>(Form1->Vbox)}) {
    const QPointF at = strip == Form1->Hbox ? QPointF(205, 8) : QPointF(8, 598);
    movecontrol(strip, at);
    presscontrol(strip, at);
    releasecontrol(strip, at);
  }
  EXPECT_EQ(Unit1::originx, 200);
  EXPECT_EQ(Unit1::originy, 600);

  // Hold expand for two steps: the release comes through the window.
  movecontrol(Form1->SpeedButton2, QPointF(27, 27));
  steps = 0;
  poly_unit::setwindowhooks(Unit1::redrawall, releaseafterstep2);
  pointerpress(inwindow(Form1->SpeedButton2, QPointF(27, 27)));
  poly_unit::setwindowhooks(Unit1::redrawall, Unit1::setmsg);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(Form1->msgtext->Caption().rfind("OK", 0), 0u) << Form1->msgtext->Caption();

  // The push buttons and the mode buttons along the top.
  struct Press {
    forms::TControl* control;
    const char* text;
  };
  const Press presses[] = {{Form1->saveBtn, "points saved"},   {Form1->BitBtn1, "points reloaded"},
                           {Form1->modifyBtn, "modify polygon"}, {Form1->drawbtn, "draw polygon"},
                           {Form1->clearbtn, ""}};
  for (const Press& p : presses) {
    SCOPED_TRACE(p.control->Name);
    Unit1::setmsg("before");
    clickcontrol(p.control);
    EXPECT_EQ(Form1->msgtext->Caption(), p.text);
  }
  EXPECT_EQ(poly_unit::pointcount, 0) << "cleared";
  // Every control can be brought wholly into view where the view is big enough.
  for (forms::TControl* c : Form1->Controls()) {
    if (!c->Visible()) continue;
    SCOPED_TRACE(c->Name);
    const QRect r(c->Left(), c->Top(), c->Width(), c->Height());
    const QSize v = scroller() ? scroller()->viewport()->size() : top()->size();
    if (r.width() > v.width() || r.height() > v.height()) continue;
    EXPECT_TRUE(bringintoview(r));
    EXPECT_TRUE(inview(c, QRect(0, 0, c->Width(), c->Height())));
  }
  EXPECT_TRUE(errors.empty());
}

// The scroll bars and the wheel work with the pointer.
TEST_F(SmallScreen, the_scroll_bars_and_the_wheel_scroll_with_the_pointer) {
  QScrollArea* s = scroller();
  ASSERT_NE(s, nullptr);
  if (!s->horizontalScrollBar()->isVisible() && !s->verticalScrollBar()->isVisible())
    GTEST_SKIP() << "the screen holds the window: nothing scrolls";
  QScrollBar* bar = s->verticalScrollBar()->isVisible() ? s->verticalScrollBar() : s->horizontalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  // A press on the bar's far end (its arrow, or its trough) moves it on.
  const QPoint end = bar->orientation() == Qt::Vertical ? QPoint(bar->width() / 2, bar->height() - 3)
                                                        : QPoint(bar->width() - 3, bar->height() / 2);
  const QPointF at = QPointF(bar->mapTo(top(), end));
  pointermove(at);
  pointerpress(at);
  pointerrelease(at);
  EXPECT_GT(bar->value(), 0);
  // The wheel over the drawing area scrolls the window back.
  const QPointF over = inwindow(Form1->PaintBox1, QPointF(100, 100));
  const int before = bar->value();
  QWheelEvent wheel(QPointF(100, 100), top()->mapToGlobal(over), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);  // as the window system's: passed on to the parents
  QApplication::instance()->notify(Form1->PaintBox1->Widget(), &wheel);
  pump();
  EXPECT_LT(bar->value(), before);
}

}  // namespace
