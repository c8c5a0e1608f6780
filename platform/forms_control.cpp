// The control base: geometry, visibility, hints, fonts and the tab order,
// and the one path by which every widget hands its pointer events to its
// control, whose handlers then run inside the error boundary.
#include <QPalette>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/forms_private.h"

namespace forms {

QImage transparentimage(const TBitmap& b, bool transparent) {
  QImage img(b.Width(), b.Height(), QImage::Format_ARGB32);
  const std::uint32_t key = graphics::ColorToWord(b.TransparentColor());
  for (int y = 0; y < b.Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    const std::uint32_t* src = b.Bits() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.Width());
    for (int x = 0; x < b.Width(); ++x)
      line[x] = (transparent && src[x] == key) ? qRgba(0, 0, 0, 0) : (0xFF000000u | src[x]);
  }
  return img;
}

// ---- pointer events ----

namespace {

TShiftState shiftof(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

}  // namespace

bool buttonof(Qt::MouseButton q, TMouseButton& b) {
  switch (q) {
    case Qt::LeftButton: b = TMouseButton::mbLeft; return true;
    case Qt::RightButton: b = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: b = TMouseButton::mbMiddle; return true;
    default: return false;
  }
}

namespace {
QPoint floored(QPointF p) {
  return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}
}  // namespace

QPoint posof(const QMouseEvent* e) { return floored(e->position()); }

// On a scaled desktop the pointer falls inside a block of n x n device
// pixels: it maps to the logical pixel of that block, rounded down. A child
// widget's position() may come already rounded to nearest; the position in
// the window keeps the fraction, so it is the one to floor, less where the
// widget lies in the window now (the scroll position of a scrolling window
// included). An event made by hand that carries only the widget's own
// position (its window position the same) is taken as it is.
QPoint posof(const QWidget* w, const QMouseEvent* e) {
  const QPoint offset = w->mapTo(w->window(), QPoint(0, 0));
  const QPointF inwidget = e->scenePosition() - QPointF(offset);
  const QPointF d = inwidget - e->position();
  if (std::abs(d.x()) <= 0.5 && std::abs(d.y()) <= 0.5) return floored(inwidget);
  return floored(e->position());
}

void forwardpress(TControl* c, const QMouseEvent* e, TShiftState extra) {
  TMouseButton b;
  if (!c->OnMouseDown || !buttonof(e->button(), b)) return;
  const QPoint p = posof(c->Widget(), e);
  c->DoMouseDown(b, shiftof(e->modifiers(), e->buttons()) | extra, p.x(), p.y());
}

void forwardmove(TControl* c, const QMouseEvent* e) {
  if (!c->OnMouseMove) return;
  const QPoint p = posof(c->Widget(), e);
  c->DoMouseMove(shiftof(e->modifiers(), e->buttons()), p.x(), p.y());
}

void forwardrelease(TControl* c, const QMouseEvent* e) {
  TMouseButton b;
  if (!c->OnMouseUp || !buttonof(e->button(), b)) return;
  const QPoint p = posof(c->Widget(), e);
  c->DoMouseUp(b, shiftof(e->modifiers(), e->buttons()), p.x(), p.y());
}

// ---- TControl ----

TControl::TControl(TForm* owner, QWidget* widget) : widget_(widget), owner_(owner) {
  if (owner_) {
    font_ = owner_->Font();
    owner_->AddControl(this);
    widget_->show();  // shown with its form; SetVisible(false) hides it
  }
}

// A control on a form leaves its widget to the form's window, which owns
// it; only a control made without a form owns its widget.
TControl::~TControl() {
  if (!owner_) delete widget_;
}

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }

void TControl::SetBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height);
}

bool TControl::Visible() const { return !widget_->isHidden(); }
void TControl::SetVisible(bool v) { widget_->setVisible(v); }

std::string TControl::Hint() const { return hint_; }
void TControl::SetHint(const std::string& hint) {
  hint_ = hint;
  widget_->setToolTip(showhint_ ? qstr(hint_) : QString());
}
bool TControl::ShowHint() const { return showhint_; }
void TControl::SetShowHint(bool show) {
  showhint_ = show;
  widget_->setToolTip(showhint_ ? qstr(hint_) : QString());
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  widget_->setFont(qfont(font));
  QPalette p = widget_->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(role, qcolor(font.Color));
  widget_->setPalette(p);
}

void TControl::SetTabOrder(int order) {
  taborder_ = order;
  if (owner_) owner_->UpdateTabOrder();
}

namespace {
// Handlers run only while the owning form is alive: once its destruction
// has begun (the layers are freed), a late paint or click reaches nothing.
bool live(const TControl* c) { return !(c->Owner() && c->Owner()->Destroying()); }
}  // namespace

void TControl::DoClick() {
  if (OnClick && live(this)) guarded(this, [this] { OnClick(this); });
}
void TControl::DoMouseDown(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseDown && live(this)) guarded(this, [&] { OnMouseDown(this, b, s, x, y); });
}
void TControl::DoMouseMove(TShiftState s, int x, int y) {
  if (OnMouseMove && live(this)) guarded(this, [&] { OnMouseMove(this, s, x, y); });
}
void TControl::DoMouseUp(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseUp && live(this)) guarded(this, [&] { OnMouseUp(this, b, s, x, y); });
}

}  // namespace forms
