/*
 * Drives the real window with synthetic input and reads its pixels back for comparison. A test
 * typically puts a polygon in with show, steps it with onestep, brings the marks up with keyon or
 * hover, then holds onscreen against the words of a bitmap. The input helpers work on the global
 * Form1, so the window must exist first.
 */
#include "tests/marks/support.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <QtTest/QTest>

#include "window/Unit1.h"

namespace testmarks {

const Points bowtie = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {0, 0}};
const Points twice = {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}, {0, 0}};
const Points square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};

void MarksTest::restart() {
  WindowTest::TearDown();
  WindowTest::SetUp();
}

void MarksTest::show(const Points& p) {
  testfiles::fillslots(p, static_cast<std::uint8_t>(p.size()));
  Unit1::redrawall();
  Unit1::filltable();
}

void MarksTest::onestep(forms::TSpeedButton* b) {
  const int x = b->Width() / 2, y = b->Height() / 2;
  // Queued ahead of the press, because press returns only once the button is up again.
  postrelease(b, x, y);
  press(b, x, y);
}

void MarksTest::keyon(Qt::Key k, Qt::KeyboardModifiers m) {
  QWidget* w = Form1->clearbtn->Widget();
  Form1->Widget()->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  QTest::keyClick(w, k, m);
  pump();
}

bool MarksTest::hover(forms::TControl* c, int x, int y) {
  Form1->Widget()->activateWindow();
  if (!QTest::qWaitForWindowActive(Form1->Widget())) return false;
  // A tooltip on its way out takes a moment to go.
  if (!waitfor([] { return !QToolTip::isVisible(); }, 1000)) return false;
  move(c, x, y);
  // A test that expects no tooltip waits out the full three seconds here.
  return waitfor([] { return QToolTip::isVisible(); }, 3000);
}

std::vector<std::uint32_t> MarksTest::onscreen() {
  QWidget* w = Form1->PaintBox1->Widget();
  QWidget* top = w->window();
  const QPoint p = w->mapTo(top, QPoint(0, 0));
  const QImage img = top->screen()
                         ->grabWindow(top->winId(), p.x(), p.y(), width, height)
                         .toImage()
                         .convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint32_t> out;
  // A grab of another size, as on a scaled screen, gives an empty vector, which at() must not
  // index.
  if (img.width() != width || img.height() != height) return out;
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    // RGB32 keeps 0xFF in the top byte; masked, 0xFFFF0000 becomes 0xFF0000 and equals red.
    for (int x = 0; x < width; ++x) out.push_back(line[x] & 0xFFFFFFu);
  }
  return out;
}

std::vector<std::uint32_t> MarksTest::words(const graphics::TBitmap& b) {
  const std::uint32_t* p = b.Bits();
  return std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(b.Width()) * b.Height());
}

std::vector<std::size_t> MarksTest::differ(const std::vector<std::uint32_t>& a,
                                           const std::vector<std::uint32_t>& b) {
  std::vector<std::size_t> d;
  // Only the common length is compared, so an empty reading yields no differences.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) d.push_back(i);
  return d;
}

}  // namespace testmarks
