// What the sources of the forms layer share and window/ never sees: the
// conversions between our types and Qt's, the one path that forwards a
// widget's pointer events to its control, and the surface widget that the
// form and the paint box show their TBitmap with.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

#include "platform/forms.h"

namespace forms {

inline QColor qcolor(TColor c) {
  const TColor p = graphics::ColorToRGB(c);
  return QColor(graphics::GetRValue(p), graphics::GetGValue(p), graphics::GetBValue(p));
}

// Heights are character heights in pixels, never points: the layout is in pixels.
inline QFont qfont(const TFont& f) {
  QFont q(QString::fromStdString(f.Name));
  q.setPixelSize(f.Height);
  q.setBold(f.Bold);
  return q;
}

inline QString qstr(const std::string& s) { return QString::fromStdString(s); }

// The form's widget, the parent of every control's widget (none without a form).
inline QWidget* parentof(TForm* owner) { return owner ? owner->Widget() : nullptr; }

// The surface's pixels as an image, without a copy. The words are 0x00RRGGBB;
// RGB32 ignores the top byte.
inline QImage imageof(const TBitmap& b) {
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(),
                static_cast<qsizetype>(b.Width()) * 4, QImage::Format_RGB32);
}

// A copy of the picture in which, when transparent, its transparent colour
// becomes see-through.
QImage transparentimage(const TBitmap& b, bool transparent);

// ---- the one path from a widget's pointer events to its control ----

// The pointer's position in the widget's own pixels, rounded down.
QPoint posof(const QMouseEvent* e);
// The same, for an event w received: on a scaled desktop the logical pixel
// whose block holds the pointer.
QPoint posof(const QWidget* w, const QMouseEvent* e);

// The press, move and release of e handed to the control's OnMouseDown,
// OnMouseMove and OnMouseUp (inside the error boundary). Buttons other than
// the three the class library knows raise nothing; extra adds to the shift
// state (ssDouble for the second press of a double click).
void forwardpress(TControl* c, const QMouseEvent* e, TShiftState extra);
void forwardmove(TControl* c, const QMouseEvent* e);
void forwardrelease(TControl* c, const QMouseEvent* e);

// The class library's button of q; false for any other button.
bool buttonof(Qt::MouseButton q, TMouseButton& b);

// Plain widgets of the library that pass pointer events to their control
// after their own handling.
template <class Base>
class Forwarding : public Base {
 public:
  template <class... A>
  explicit Forwarding(TControl* control, A&&... a) : Base(std::forward<A>(a)...), control_(control) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    Base::mousePressEvent(e);
    forwardpress(control_, e, 0);
  }
  // A second quick press arrives as a double-click: it is a press.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    Base::mouseDoubleClickEvent(e);
    forwardpress(control_, e, ssDouble);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    Base::mouseMoveEvent(e);
    forwardmove(control_, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Base::mouseReleaseEvent(e);
    forwardrelease(control_, e);
  }

 private:
  TControl* control_;
};

// ---- surfaces ----

// A widget whose screen is a TBitmap. Paints from the platform run
// platformpaint (OnPaint) first; repaints we ask for after a canvas change
// only copy the surface.
class SurfaceWidget : public QWidget {
 public:
  explicit SurfaceWidget(QWidget* parent);

  void setsurface(TBitmap* surface) { surface_ = surface; }

  // The canvas changed r (or the parts, rectangles that do not overlap, in
  // bands from top to bottom): show it at once, as one region.
  void changed(const TRect& r);
  void changed(const std::vector<TRect>& parts);

  // A paint as the platform's: OnPaint, then the copy.
  void platformrepaint();
  // The whole surface shown again without OnPaint: at once, or when a
  // paint is under way, from the next pumping.
  void showagain();

 protected:
  virtual void platformpaint(const QRect& r) = 0;
  // The picture the paint of area shows: the surface, unless a subclass
  // composes something over a copy of it.
  virtual const TBitmap& shown(const QRect&) { return *surface_; }
  void paintEvent(QPaintEvent* e) override;

  TBitmap* surface_ = nullptr;

 private:
  // platformpaint inside the count of paints under way.
  void runpaint(const QRect& r);
  QRegion blit_;
  QRegion again_;  // showagain's area waiting for its paint: a copy only
  std::vector<QRect> rects_;  // the parts of a change as Qt's rectangles
  bool inpaint_ = false;
};

// The window is going away while buttons are held on b: they are let go.
void cancelpress(TSpeedButton* b);

// Dispatches what is queued and returns without waiting.
void pumpmessages();

// Before the application object is made: the desktop's scale, whatever
// gives it, is used rounded down to a whole number.
void followdesktopscale();

// After an error box has been closed: the pointer buttons released while
// it was up never reached the window, so held buttons are let go.
void aftererrorbox(TForm* form);

}  // namespace forms
