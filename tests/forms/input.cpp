#include "tests/forms/input.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>
#include <QtTest/QSpontaneKeyEvent>
#include <QtTest/QTest>

namespace testinput {

namespace {

Qt::MouseButtons held;
quint64 clock = 0;  // our own event clock

}  // namespace

Qt::MouseButtons& heldbuttons() { return held; }

void mouse(QEvent::Type type, QWidget* w, int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m) {
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= b;
  if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(b);
  const QPointF local(x, y);
  QMouseEvent e(type, local, QPointF(w->mapToGlobal(QPoint(x, y))), b, held, m,
                QPointingDevice::primaryPointingDevice());
  clock += 1000;
  e.setTimestamp(clock);
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(w, &e);
}

void resetbuttons() {
  held = Qt::NoButton;
  // QTest's record too, through its own calls: a release of every button,
  // to a widget that is never shown.
  QWidget nobody;
  for (Qt::MouseButton b :
       {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton})
    QTest::mouseRelease(&nobody, b);
}

}  // namespace testinput
