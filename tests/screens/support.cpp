#include "tests/screens/support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/forms/input.h"
#include "window/Unit1.h"

namespace screens {

namespace {
double asked = 1.0;
double desktopasked = 1.0;

QWindow* handle() { return top()->windowHandle(); }

// Our own event clock: a second apart, so never a double-click, and far
// ahead of QTest's clock (which grows by half a second a click), so no
// press of ours pairs with one of its presses either.
int clock = 1000000000;

// Qt's window-system entry, as QTest's window calls use it, but with the
// position in fractions of a pixel, which those calls do not take.
void send(QEvent::Type type, QPointF at, Qt::MouseButton b, Qt::KeyboardModifiers m) {
  Qt::MouseButtons& held = testinput::heldbuttons();
  if (type == QEvent::MouseButtonPress) held |= b;
  if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(b);
  clock += 1000;
  QPointer<QWindow> w(handle());
  qt_handleMouseEvent(w, at, w->mapToGlobal(at), held, b, type, m, clock);
  QCoreApplication::processEvents();
}

// Scrolls one bar so that [lo, hi) of the client is in a view of length v.
void scrollto(QScrollBar* bar, int lo, int hi, int v) {
  int value = bar->value();
  if (hi - value > v) value = hi - v;
  if (lo < value) value = lo;
  bar->setValue(value);
}

}  // namespace

void notescale(double desktop) {
  const char* s = std::getenv("QT_SCALE_FACTOR");
  asked = s ? std::atof(s) : 1.0;
  desktopasked = desktop;
  // One screen's factor, plain or as name=factor.
  if (const char* f = std::getenv("QT_SCREEN_SCALE_FACTORS")) {
    const char* eq = std::strrchr(f, '=');
    desktopasked *= std::atof(eq ? eq + 1 : f);
  }
}

int wantedscale() {
  const auto whole = [](double f) { return std::max(1, static_cast<int>(std::floor(f))); };
  return whole(asked) * whole(desktopasked);
}

QWidget* top() { return Form1->Window(); }
QScrollArea* scroller() { return qobject_cast<QScrollArea*>(top()); }
QRect available() { return top()->screen()->availableGeometry(); }
bool clientfits() {
  const QMargins m = top()->windowHandle() ? top()->windowHandle()->frameMargins() : QMargins();
  const QSize framed = QSize(Form1->ClientWidth(), Form1->ClientHeight()).grownBy(m);
  return framed.width() <= available().width() && framed.height() <= available().height();
}

void expectfitted() {
  QWidget* t = top();
  QWidget* client = Form1->Widget();
  QScrollArea* s = scroller();
  ASSERT_NE(s, nullptr);
  const QRect a = available();
  SCOPED_TRACE("available " + std::to_string(a.width()) + " x " + std::to_string(a.height()));
  EXPECT_EQ(client->size(), QSize(1219, 947));
  if (clientfits()) {
    // A screen that holds the window changes nothing: no bars, the client
    // at the window's top-left corner, the window its size.
    EXPECT_FALSE(s->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(s->verticalScrollBar()->isVisible());
    EXPECT_EQ(client->mapTo(t, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(t->size(), QSize(1219, 947));
    return;
  }
  // The window with its frame is on the screen, inside the area.
  EXPECT_TRUE(a.contains(t->frameGeometry()))
      << t->frameGeometry().x() << "," << t->frameGeometry().y() << " " << t->frameGeometry().width()
      << " x " << t->frameGeometry().height();
  const QSize frame = t->frameGeometry().size() - t->size();
  const QSize inner = a.size() - frame;
  const QSize v = s->viewport()->size();
  const bool hbar = s->horizontalScrollBar()->isVisible();
  const bool vbar = s->verticalScrollBar()->isVisible();
  EXPECT_EQ(hbar, v.width() < 1219) << "a horizontal bar only when the width does not fit";
  EXPECT_EQ(vbar, v.height() < 947) << "a vertical bar only when the height does not fit";
  EXPECT_TRUE(hbar || vbar);
  // The window is as big as the area lets it, and no bigger than the client.
  const int bar = s->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  EXPECT_EQ(t->width(), std::min(inner.width(), 1219 + (vbar ? bar : 0)));
  EXPECT_EQ(t->height(), std::min(inner.height(), 947 + (hbar ? bar : 0)));
  // The scroll ranges reach every pixel of the client.
  EXPECT_EQ(s->horizontalScrollBar()->maximum(), hbar ? 1219 - v.width() : 0);
  EXPECT_EQ(s->verticalScrollBar()->maximum(), vbar ? 947 - v.height() : 0);
}

void expectclientpixels() {
  const QImage img = shown();
  const int n = scaleof(top());
  const QPoint o = Form1->Widget()->mapTo(top(), QPoint(0, 0));
  const QRect view = scroller()->viewport()->geometry();
  const QRect box(Form1->PaintBox1->Left(), Form1->PaintBox1->Top(), Form1->PaintBox1->Width(),
                  Form1->PaintBox1->Height());
  int checked = 0, wrong = 0;
  for (int y = view.top(); y <= view.bottom(); y += 3) {
    for (int x = view.left(); x <= view.right(); x += 3) {
      const QPoint c = QPoint(x, y) - o;  // client pixel
      graphics::TColor want;
      if (box.contains(c))
        want = Form1->PaintBox1->Surface().Canvas()->Pixel(c.x() - box.left(), c.y() - box.top());
      else if (c.y() >= 62 && c.y() <= 888 && c.x() >= 14 && c.x() <= 1001)
        want = Form1->Surface().Canvas()->Pixel(c.x(), c.y());  // frames, rulers' gap
      else
        continue;  // buttons, labels, table: Qt's own look
      if (Form1->Hbox->Widget()->geometry().contains(c) || Form1->Vbox->Widget()->geometry().contains(c))
        continue;
      const QRgb got = img.pixel(x * n, y * n);
      ++checked;
      if (graphics::RGB(qRed(got), qGreen(got), qBlue(got)) != want) ++wrong;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(wrong, 0);
}

void settle() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 3000) {
    QWindow* w = top()->windowHandle();
    if (w && w->isExposed() && available().contains(top()->frameGeometry())) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QCoreApplication::processEvents();
}

bool bringintoview(const QRect& r) {
  QScrollArea* s = scroller();
  if (!s) return true;
  const QSize v = s->viewport()->size();
  scrollto(s->horizontalScrollBar(), r.left(), r.right() + 1, v.width());
  scrollto(s->verticalScrollBar(), r.top(), r.bottom() + 1, v.height());
  QCoreApplication::processEvents();
  const QRect view(-Form1->Widget()->pos(), v);
  return view.contains(r);
}

QPointF inwindow(const forms::TControl* c, QPointF p) {
  const QWidget* w = c->Widget();
  return QPointF(w->mapTo(w->window(), QPoint(0, 0))) + p;
}

bool inview(const forms::TControl* c, const QRect& r) {
  const QPoint o = c->Widget()->mapTo(top(), QPoint(0, 0));
  return top()->rect().contains(r.translated(o)) &&
         (!scroller() || scroller()->viewport()->geometry().contains(r.translated(o)));
}

void pointermove(QPointF at, Qt::KeyboardModifiers m) { send(QEvent::MouseMove, at, Qt::NoButton, m); }
void pointerpress(QPointF at, Qt::MouseButton b) { send(QEvent::MouseButtonPress, at, b, {}); }
void pointerrelease(QPointF at, Qt::MouseButton b) { send(QEvent::MouseButtonRelease, at, b, {}); }

namespace {
void intoview(const forms::TControl* c, QPointF p) {
  const QPoint o = c->Widget()->mapTo(Form1->Widget(), QPoint(0, 0));
  // the pixel with one more on each side: a pointer anywhere inside it is in view
  bringintoview(QRect(o + QPoint(static_cast<int>(p.x()) - 1, static_cast<int>(p.y()) - 1), QSize(3, 3)));
}
}  // namespace

void movecontrol(const forms::TControl* c, QPointF p, Qt::KeyboardModifiers m) {
  intoview(c, p);
  pointermove(inwindow(c, p), m);
}
void presscontrol(const forms::TControl* c, QPointF p, Qt::MouseButton b) {
  intoview(c, p);
  pointerpress(inwindow(c, p), b);
}
void releasecontrol(const forms::TControl* c, QPointF p, Qt::MouseButton b) {
  pointerrelease(inwindow(c, p), b);
}
void clickcontrol(const forms::TControl* c) {
  const QPointF mid(c->Width() / 2, c->Height() / 2);
  movecontrol(c, mid);
  presscontrol(c, mid);
  releasecontrol(c, mid);
}

void dragcontrol(const forms::TControl* c, QPoint a, QPoint b) {
  const QPoint o = c->Widget()->mapTo(Form1->Widget(), QPoint(0, 0));
  bringintoview(QRect(a, b).normalized().adjusted(0, 0, 1, 1).translated(o));
  const QPoint mid = (a + b) / 2;
  pointermove(inwindow(c, a));
  pointerpress(inwindow(c, a));
  pointermove(inwindow(c, mid));
  pointermove(inwindow(c, b));
  pointermove(inwindow(c, b));
  pointerrelease(inwindow(c, b));
}

// Read back from the screen where the platform gives device pixels (a real
// X server); Qt's offscreen screen gives logical ones, so there the window
// is painted at its scale instead, through the same paint code.
QImage shown() {
  QWidget* t = top();
  QImage img = t->screen()->grabWindow(t->winId()).toImage();
  if (img.size() != t->size() * scaleof(t)) img = t->grab().toImage();
  return img.convertToFormat(QImage::Format_RGB32);
}

int scaleof(const QWidget* w) { return static_cast<int>(std::lround(w->devicePixelRatioF())); }

}  // namespace screens
