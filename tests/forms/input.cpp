#include "tests/forms/input.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>
#include <QtTest/QSpontaneKeyEvent>
#include <QtTest/QTest>

namespace testinput {

void mouse(QEvent::Type type, QWidget* w, int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m) {
  Qt::MouseButtons& held = QTestPrivate::qtestMouseButtons;
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= b;
  if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(b);
  const QPointF local(x, y);
  QMouseEvent e(type, local, QPointF(w->mapToGlobal(QPoint(x, y))), b, held, m,
                QPointingDevice::primaryPointingDevice());
  QTest::lastMouseTimestamp += 1000;
  e.setTimestamp(static_cast<quint64>(QTest::lastMouseTimestamp));
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(w, &e);
}

void resetbuttons() { QTestPrivate::qtestMouseButtons = Qt::NoButton; }

}  // namespace testinput
