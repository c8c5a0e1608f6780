// What the screens tests share: the scale asked for, the window as it is
// shown (plain, or scrolling), bringing a part of the client into view as
// the scroll bars would, pointer events through the window at any
// position (fractions included), and the pixels as the screen shows them.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <Qt>

#include "platform/forms.h"

class QScrollArea;
class QWidget;

namespace screens {

// Notes QT_SCALE_FACTOR as given, before the application object exists,
// and the factor the desktop's resolution asks for.
void notescale(double desktop);
// The scale the window must show at: each factor asked for rounded down,
// at least 1, multiplied.
int wantedscale();

// The top-level window, and the scrolling window when it is one.
QWidget* top();
QScrollArea* scroller();
// The screen's available area, in logical pixels.
QRect available();
// true iff the form's 1219 x 947 client fits that area with the window's
// frame around it.
bool clientfits();
// Checks the window against the screen it is on: where the area holds the
// client (with the frame), no bars and the window the client's size; else
// the window and its frame inside the area, as big as it lets them and no
// bigger than the client, a bar only along a side that does not fit, and
// scroll ranges that reach every pixel of the client.
void expectfitted();
// Checks every third pixel in view of the drawing area and the frames
// around it, as the screen shows them, against the client's surfaces.
void expectclientpixels();
// Waits until the window is on the screen with its frame inside the
// available area: a window manager tells its frame late, and the window
// may then be fitted again.
void settle();

// Scrolls as little as needed for r (client pixels) to be in view, as far
// as the view is big enough; returns false when it cannot be.
bool bringintoview(const QRect& r);
// Where a control's pixel p lies in the top-level window now.
QPointF inwindow(const forms::TControl* c, QPointF p);
// Whether a control's rectangle (its own pixels) is fully in view.
bool inview(const forms::TControl* c, const QRect& r);

// Pointer events through the window system's path to the top-level
// window, at a window position; they are blocked by a modal box as the
// window system's are. The buttons held are kept in testinput's record.
void pointermove(QPointF at, Qt::KeyboardModifiers m = Qt::NoModifier);
void pointerpress(QPointF at, Qt::MouseButton b = Qt::LeftButton);
void pointerrelease(QPointF at, Qt::MouseButton b = Qt::LeftButton);
// The same at a control's own pixel, scrolled into view first.
void movecontrol(const forms::TControl* c, QPointF p, Qt::KeyboardModifiers m = Qt::NoModifier);
void presscontrol(const forms::TControl* c, QPointF p, Qt::MouseButton b = Qt::LeftButton);
void releasecontrol(const forms::TControl* c, QPointF p, Qt::MouseButton b = Qt::LeftButton);
void clickcontrol(const forms::TControl* c);
// A left-button drag on a control from a to b through its midpoint.
void dragcontrol(const forms::TControl* c, QPoint a, QPoint b);

// The window as the screen shows it now, in device pixels.
QImage shown();
// Device pixels per logical pixel of the window.
int scaleof(const QWidget* w);

}  // namespace screens
