// Real Qt input for tests: events built as the window system would deliver
// them, marked spontaneous and handed to QApplication::notify for the
// widget itself, so the widget's own event code runs. The buttons held are
// kept in QTest's own record, so QTest calls may be mixed in.
#pragma once

#include <QEvent>
#include <Qt>

class QWidget;

namespace testinput {

// A mouse event at (x, y) in w's own pixels. A press or double-click adds b
// to the buttons held, a release removes it; a move carries the buttons held.
// Every event is stamped far from the one before, so no two presses ever
// read as a double-click.
void mouse(QEvent::Type type, QWidget* w, int x, int y, Qt::MouseButton b,
           Qt::KeyboardModifiers m = Qt::NoModifier);

// Forgets every button held (between tests).
void resetbuttons();

}  // namespace testinput
