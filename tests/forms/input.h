// Real Qt input for tests: events built as the window system would deliver
// them, marked spontaneous and handed to QApplication::notify for the
// widget itself, so the widget's own event code runs. (QTest's own widget
// calls press at the widget's centre when asked for (0, 0), and warp the
// pointer for a move without a button.) The buttons held are kept here;
// QTest keeps its own record of its own calls, so a gesture is made with
// these calls or with QTest's, not a mix.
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

// The buttons held now: one record for every test-made event path (the
// screens tests' window-system events keep theirs here too).
Qt::MouseButtons& heldbuttons();

// Forgets every button held, here and in QTest (between tests).
void resetbuttons();

}  // namespace testinput
