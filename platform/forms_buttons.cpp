// The two buttons: the speed button, which paints its own face and never
// takes focus, and the push button (TBitBtn) on Qt's own.
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include <memory>

#include "platform/forms_private.h"

namespace forms {

namespace {

void copybitmap(TBitmap& to, const TBitmap& from) {
  to.SetSize(from.Width(), from.Height());
  to.WriteBits(graphics::Rect(0, 0, from.Width(), from.Height()), from.Bits());
  to.PixelFormat = from.PixelFormat;
  to.Transparent = from.Transparent;
}

}  // namespace

// ---- TSpeedButton ----

// A speed button paints its own face: raised, or sunken while down or
// pressed, with the glyph (or caption) centred and shifted by one pixel
// when sunken. It never takes focus.
class SpeedButtonWidget : public QWidget {
 public:
  SpeedButtonWidget(TSpeedButton* button, QWidget* parent) : QWidget(parent), button_(button) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
  }
  void setglyph(const TBitmap& glyph) {
    glyph_ = transparentimage(glyph, true);
    update();
  }
  // The window is going away while buttons are held on this one: their
  // releases may never arrive (the pointer grab ends with the window), so
  // they are raised now. A handler that loops until the release (the
  // offset buttons' hold) then ends instead of spinning on unseen.
  void cancelpress() {
    const Qt::MouseButtons held = held_;
    held_ = Qt::NoButton;
    button_->pressed_ = false;
    update();
    for (Qt::MouseButton q : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
      TMouseButton b;
      if ((held & q) && buttonof(q, b)) button_->DoMouseUp(b, 0, 0, 0);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool sunken = button_->Down() || button_->Pressed();
    const int w = width(), h = height();
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QColor light(255, 255, 255), shadow(160, 160, 160), dark(105, 105, 105);
    const QColor topleft = sunken ? dark : light;
    const QColor bottomright = sunken ? light : dark;
    p.fillRect(0, 0, w, 1, topleft);
    p.fillRect(0, 0, 1, h, topleft);
    p.fillRect(0, h - 1, w, 1, bottomright);
    p.fillRect(w - 1, 0, 1, h, bottomright);
    if (sunken) {
      p.fillRect(1, 1, w - 2, 1, shadow);
      p.fillRect(1, 1, 1, h - 2, shadow);
    } else {
      p.fillRect(1, h - 2, w - 2, 1, shadow);
      p.fillRect(w - 2, 1, 1, h - 2, shadow);
    }
    const int shift = sunken ? 1 : 0;
    if (!glyph_.isNull())
      p.drawImage((w - glyph_.width()) / 2 + shift, (h - glyph_.height()) / 2 + shift, glyph_);
    const QString text = qstr(button_->Caption());
    if (!text.isEmpty()) {
      p.setFont(font());
      p.setPen(palette().color(QPalette::ButtonText));
      p.drawText(rect().translated(shift, shift), Qt::AlignCenter, text);
    }
  }
  void mousePressEvent(QMouseEvent* e) override { press(e, 0); }
  // A second quick press arrives as a double-click: it is a press.
  void mouseDoubleClickEvent(QMouseEvent* e) override { press(e, ssDouble); }
  void mouseMoveEvent(QMouseEvent* e) override { forwardmove(button_, e); }
  // OnMouseUp first; then a left release over the button is a click: it
  // puts a group button down (one already down stays down) and raises OnClick.
  void mouseReleaseEvent(QMouseEvent* e) override {
    TMouseButton b;
    if (!buttonof(e->button(), b)) return;
    held_ &= ~e->button();
    forwardrelease(button_, e);
    if (b != TMouseButton::mbLeft || !button_->pressed_) return;
    button_->pressed_ = false;
    const bool inside = rect().contains(posof(e));
    if (inside && button_->GroupIndex() != 0) button_->SetDown(true);
    update();
    if (inside) button_->DoClick();
  }

 private:
  // The pressed look shows before OnMouseDown runs: a handler that holds
  // the button (the offset loop) runs with the button shown pressed.
  void press(QMouseEvent* e, TShiftState extra) {
    TMouseButton b;
    if (!buttonof(e->button(), b)) return;
    held_ |= e->button();
    if (b == TMouseButton::mbLeft) {
      button_->pressed_ = true;
      update();
    }
    forwardpress(button_, e, extra);
  }
  TSpeedButton* button_;
  QImage glyph_;
  Qt::MouseButtons held_ = Qt::NoButton;
};

void cancelpress(TSpeedButton* b) { static_cast<SpeedButtonWidget*>(b->Widget())->cancelpress(); }

TSpeedButton::TSpeedButton(TForm* owner)
    : TControl(owner, new SpeedButtonWidget(this, parentof(owner))) {
  SetFont(font_);
}
std::string TSpeedButton::Caption() const { return caption_; }
void TSpeedButton::SetCaption(const std::string& text) {
  caption_ = text;
  widget_->update();
}

void TSpeedButton::SetDown(bool d) {
  if (groupindex_ == 0) d = false;
  if (d == down_) return;
  if (down_) return;  // raised only by another button of its group going down
  down_ = true;
  if (owner_) {
    for (TControl* c : owner_->Controls()) {
      auto* other = dynamic_cast<TSpeedButton*>(c);
      if (other && other != this && other->groupindex_ == groupindex_ && other->down_) {
        other->down_ = false;
        other->widget_->update();
      }
    }
  }
  widget_->update();
}

void TSpeedButton::SetGlyph(const TBitmap& glyph) {
  glyph_ = std::make_unique<TBitmap>();
  copybitmap(*glyph_, glyph);
  static_cast<SpeedButtonWidget*>(widget_)->setglyph(*glyph_);
}
const TBitmap* TSpeedButton::Glyph() const { return glyph_.get(); }

// ---- TBitBtn ----

// A push button: Space (Qt's own handling) and Enter click it.
class BitBtnWidget : public Forwarding<QPushButton> {
 public:
  BitBtnWidget(TBitBtn* button, QWidget* parent) : Forwarding<QPushButton>(button, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
      e->accept();
      click();
      return;
    }
    Forwarding<QPushButton>::keyPressEvent(e);
  }
};

TBitBtn::TBitBtn(TForm* owner) : TControl(owner, new BitBtnWidget(this, parentof(owner))) {
  auto* b = static_cast<BitBtnWidget*>(widget_);
  QObject::connect(b, &QAbstractButton::clicked, b, [this] { DoClick(); });
  SetFont(font_);
}
std::string TBitBtn::Caption() const {
  return static_cast<QPushButton*>(widget_)->text().toStdString();
}
void TBitBtn::SetCaption(const std::string& text) {
  static_cast<QPushButton*>(widget_)->setText(qstr(text));
}
void TBitBtn::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }

}  // namespace forms
