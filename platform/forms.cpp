// The class library on Qt 6 Widgets. Each control is a thin object that owns
// one widget; the widgets hand their events to the control, and the control
// runs the program's handler inside the one error boundary (guarded).
//
// A form or paint box keeps its screen as a TBitmap surface. Drawing on its
// canvas outside a paint event repaints the changed rectangle at once (a
// synchronous repaint that only copies the surface); a paint event from the
// platform runs OnPaint first, then copies.
#include "platform/forms.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QStyleFactory>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/runtime.h"

namespace forms {

TApplication* Application = nullptr;

namespace {

// Paint events of our surface widgets under way. While one runs, canvas
// changes elsewhere only schedule a repaint: painting synchronously from
// inside another widget's paint would re-enter Qt's repaint manager.
int paintdepth = 0;

QColor qcolor(TColor c) {
  const TColor p = graphics::ColorToRGB(c);
  return QColor(graphics::GetRValue(p), graphics::GetGValue(p), graphics::GetBValue(p));
}

// Heights are character heights in pixels, never points: the layout is in pixels.
QFont qfont(const TFont& f) {
  QFont q(QString::fromStdString(f.Name));
  q.setPixelSize(f.Height);
  q.setBold(f.Bold);
  return q;
}

QString qstr(const std::string& s) { return QString::fromStdString(s); }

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

// The three buttons the class library knows; other buttons raise nothing.
bool buttonof(Qt::MouseButton q, TMouseButton& b) {
  switch (q) {
    case Qt::LeftButton: b = TMouseButton::mbLeft; return true;
    case Qt::RightButton: b = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: b = TMouseButton::mbMiddle; return true;
    default: return false;
  }
}

QPoint posof(const QMouseEvent* e) { return e->position().toPoint(); }

// The surface's pixels as an image, without a copy. The words are 0x00RRGGBB;
// RGB32 ignores the top byte.
QImage imageof(const TBitmap& b) {
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(),
                static_cast<qsizetype>(b.Width()) * 4, QImage::Format_RGB32);
}

// A picture whose transparent colour (when Transparent) becomes see-through.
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

void copybitmap(TBitmap& to, const TBitmap& from) {
  to.SetSize(from.Width(), from.Height());
  std::copy(from.Bits(), from.Bits() + static_cast<std::size_t>(from.Width()) * static_cast<std::size_t>(from.Height()),
            to.Bits());
  to.PixelFormat = from.PixelFormat;
  to.Transparent = from.Transparent;
}

// Dispatches what is queued and returns without waiting. Under the glib
// dispatcher events posted from inside a handler are only delivered by the
// explicit sendPostedEvents.
void pumpmessages() {
  if (!QCoreApplication::instance()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents();
}

}  // namespace

// ---- the error boundary ----

void guarded(TObject* sender, const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    if (Application) {
      Application->HandleException(sender, e);
    } else {
      std::fprintf(stderr, "%s\n", e.what());
    }
  } catch (...) {
    const platform::Exception unknown("Unknown error");
    if (Application) {
      Application->HandleException(sender, unknown);
    } else {
      std::fprintf(stderr, "%s\n", unknown.what());
    }
  }
}

// ---- surface widgets: the form and the paint box ----

// A widget whose screen is a TBitmap. Paints from the platform run
// platformpaint (OnPaint) first; repaints we ask for after a canvas change
// only copy the surface.
class SurfaceWidget : public QWidget {
 public:
  explicit SurfaceWidget(QWidget* parent) : QWidget(parent) {
    // We copy every pixel of the exposed area ourselves: no background
    // erase by Qt, and no repaint of the parent beneath us.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
  }

  void setsurface(TBitmap* surface) { surface_ = surface; }

  // The canvas changed r: show it at once.
  void changed(const TRect& r) {
    if (inpaint_ || !surface_) return;  // the paint event copies after OnPaint
    const QRect q = QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top).intersected(rect());
    if (q.isEmpty() || !isVisible()) return;
    if (paintdepth > 0) {
      update(q);
      return;
    }
    blit_ = q;
    repaint(q);
    blit_ = QRect();
  }

  // A paint as the platform's: OnPaint, then the copy.
  void platformrepaint() {
    if (!surface_) return;
    if (isVisible() && paintdepth == 0) {
      repaint();
    } else {
      inpaint_ = true;
      ++paintdepth;
      platformpaint(rect());
      --paintdepth;
      inpaint_ = false;
      if (isVisible()) update();
    }
  }

 protected:
  virtual void platformpaint(const QRect& r) = 0;

  void paintEvent(QPaintEvent* e) override {
    if (!surface_) return;
    const QRect r = e->rect();
    const bool copyonly = !blit_.isEmpty() && blit_.contains(r);
    if (!copyonly) {
      inpaint_ = true;
      ++paintdepth;
      platformpaint(r);
      --paintdepth;
      inpaint_ = false;
    }
    QPainter p(this);
    p.drawImage(r.topLeft(), imageof(*surface_), r);
  }

  TBitmap* surface_ = nullptr;

 private:
  QRect blit_;
  bool inpaint_ = false;
};

class FormWidget : public SurfaceWidget {
 public:
  explicit FormWidget(TForm* form) : SurfaceWidget(nullptr), form_(form) {}

 protected:
  void closeEvent(QCloseEvent* e) override;

  // A fixed-size window is never maximised, whoever asks (some platforms
  // ignore the size limits when maximising).
  void changeEvent(QEvent* e) override {
    SurfaceWidget::changeEvent(e);
    const Qt::WindowStates big = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (e->type() == QEvent::WindowStateChange && form_->borderstyle_ == TBorderStyle::bsSingle &&
        (windowState() & big))
      setWindowState(windowState() & ~big);
  }

  // The exposed area is erased in the form's colour, then OnPaint draws.
  void platformpaint(const QRect& r) override {
    TCanvas* c = surface_->Canvas();
    const graphics::TBrush keep = c->Brush;
    c->Brush.Color = form_->Color();
    c->Brush.Style = graphics::TBrushStyle::bsSolid;
    c->FillRect(graphics::Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    c->Brush = keep;
    if (form_->OnPaint && !form_->Destroying()) guarded(form_, [this] { form_->OnPaint(form_); });
  }

 private:
  TForm* form_;
};

class PaintBoxWidget : public SurfaceWidget {
 public:
  PaintBoxWidget(TPaintBox* box, QWidget* parent) : SurfaceWidget(parent), box_(box) {
    setMouseTracking(true);
  }

 protected:
  // The box keeps what was drawn last; OnPaint draws over it.
  void platformpaint(const QRect&) override {
    if (box_->OnPaint && !(box_->Owner() && box_->Owner()->Destroying()))
      guarded(box_, [this] { box_->OnPaint(box_); });
  }
  void mousePressEvent(QMouseEvent* e) override { press(e, 0); }
  // A second quick press arrives as a double-click: it is a press.
  void mouseDoubleClickEvent(QMouseEvent* e) override { press(e, ssDouble); }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = posof(e);
    box_->DoMouseMove(shiftof(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    TMouseButton b;
    if (!buttonof(e->button(), b)) return;
    const QPoint p = posof(e);
    box_->DoMouseUp(b, shiftof(e->modifiers(), e->buttons()), p.x(), p.y());
  }

 private:
  void press(QMouseEvent* e, TShiftState extra) {
    TMouseButton b;
    if (!buttonof(e->button(), b)) return;
    const QPoint p = posof(e);
    box_->DoMouseDown(b, shiftof(e->modifiers(), e->buttons()) | extra, p.x(), p.y());
  }
  TPaintBox* box_;
};

// Plain widgets of the library that pass pointer events to their control.
template <class Base>
class Forwarding : public Base {
 public:
  template <class... A>
  explicit Forwarding(TControl* control, A&&... a) : Base(std::forward<A>(a)...), control_(control) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    Base::mousePressEvent(e);
    press(e, 0);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    Base::mouseDoubleClickEvent(e);
    press(e, ssDouble);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    Base::mouseMoveEvent(e);
    if (!control_->OnMouseMove) return;
    const QPoint p = posof(e);
    control_->DoMouseMove(shiftof(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Base::mouseReleaseEvent(e);
    TMouseButton b;
    if (!control_->OnMouseUp || !buttonof(e->button(), b)) return;
    const QPoint p = posof(e);
    control_->DoMouseUp(b, shiftof(e->modifiers(), e->buttons()), p.x(), p.y());
  }

 private:
  void press(QMouseEvent* e, TShiftState extra) {
    TMouseButton b;
    if (!control_->OnMouseDown || !buttonof(e->button(), b)) return;
    const QPoint p = posof(e);
    control_->DoMouseDown(b, shiftof(e->modifiers(), e->buttons()) | extra, p.x(), p.y());
  }
  TControl* control_;
};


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
  void mouseDoubleClickEvent(QMouseEvent* e) override { press(e, ssDouble); }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = posof(e);
    button_->DoMouseMove(shiftof(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  // OnMouseUp first; then a left release over the button is a click: it
  // puts a group button down (one already down stays down) and raises OnClick.
  void mouseReleaseEvent(QMouseEvent* e) override {
    TMouseButton b;
    if (!buttonof(e->button(), b)) return;
    held_ &= ~e->button();
    const QPoint p = posof(e);
    button_->DoMouseUp(b, shiftof(e->modifiers(), e->buttons()), p.x(), p.y());
    if (b != TMouseButton::mbLeft || !button_->pressed_) return;
    button_->pressed_ = false;
    const bool inside = rect().contains(p);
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
    const QPoint p = posof(e);
    button_->DoMouseDown(b, shiftof(e->modifiers(), e->buttons()) | extra, p.x(), p.y());
  }
  TSpeedButton* button_;
  QImage glyph_;
  Qt::MouseButtons held_ = Qt::NoButton;
};

void FormWidget::closeEvent(QCloseEvent* e) {
  for (TControl* c : form_->Controls())
    if (dynamic_cast<TSpeedButton*>(c)) static_cast<SpeedButtonWidget*>(c->Widget())->cancelpress();
  SurfaceWidget::closeEvent(e);
}

class ImageWidget : public Forwarding<QWidget> {
 public:
  ImageWidget(TImage* image, QWidget* parent) : Forwarding<QWidget>(image, parent), image_(image) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const TBitmap* pic = image_->Picture();
    if (!pic || pic->Width() == 0) return;
    QPainter p(this);
    p.drawImage(0, 0, transparentimage(*pic, image_->Transparent()));
  }

 private:
  TImage* image_;
};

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

namespace {
QWidget* parentof(TForm* owner) { return owner ? owner->Widget() : nullptr; }
QLabel* labelof(QWidget* w) { return static_cast<QLabel*>(w); }
}  // namespace

// ---- TControl ----

TControl::TControl(TForm* owner, QWidget* widget) : widget_(widget), owner_(owner) {
  if (owner_) {
    font_ = owner_->Font();
    owner_->AddControl(this);
    widget_->show();  // shown with its form; SetVisible(false) hides it
  }
}

TControl::~TControl() { delete widget_; }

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

// ---- TPaintBox ----

TPaintBox::TPaintBox(TForm* owner)
    : TControl(owner, new PaintBoxWidget(this, parentof(owner))),
      surface_(std::make_unique<TBitmap>()) {
  auto* w = static_cast<PaintBoxWidget*>(widget_);
  w->setsurface(surface_.get());
  surface_->Canvas()->OnChange = [w](const TRect& r) { w->changed(r); };
}

// The surface follows the box's size; what it held stays in place.
void TPaintBox::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  surface_->SetSize(width, height);
}

TCanvas* TPaintBox::Canvas() { return surface_->Canvas(); }
const TBitmap& TPaintBox::Surface() const { return *surface_; }
void TPaintBox::Paint() { static_cast<PaintBoxWidget*>(widget_)->platformrepaint(); }

// ---- TLabel ----

TLabel::TLabel(TForm* owner) : TControl(owner, new Forwarding<QLabel>(this, parentof(owner))) {
  QLabel* l = labelof(widget_);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setMargin(0);
  l->setWordWrap(false);
  TLabel::SetFont(font_);
}
std::string TLabel::Caption() const { return labelof(widget_)->text().toStdString(); }
void TLabel::SetCaption(const std::string& text) { labelof(widget_)->setText(qstr(text)); }
void TLabel::SetFont(const TFont& font) { TControl::SetFont(font); }

// ---- TSpeedButton ----

TSpeedButton::TSpeedButton(TForm* owner)
    : TControl(owner, new SpeedButtonWidget(this, parentof(owner))) {
  TSpeedButton::SetFont(font_);
}
std::string TSpeedButton::Caption() const { return caption_; }
void TSpeedButton::SetCaption(const std::string& text) {
  caption_ = text;
  widget_->update();
}
void TSpeedButton::SetFont(const TFont& font) {
  TControl::SetFont(font);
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

// ---- TImage ----

TImage::TImage(TForm* owner)
    : TControl(owner, new ImageWidget(this, parentof(owner))), picture_(std::make_unique<TBitmap>()) {}

void TImage::SetPicture(const std::vector<const char*>& rows,
                        const std::vector<std::pair<char, TColor>>& palette) {
  picture_->LoadFromText(rows, palette);
  picture_->Transparent = transparent_;
  if (AutoSize) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  widget_->update();
}

void TImage::SetTransparent(bool t) {
  transparent_ = t;
  picture_->Transparent = t;
  widget_->update();
}

// ---- TStaticText ----

TStaticText::TStaticText(TForm* owner)
    : TControl(owner, new Forwarding<QLabel>(this, parentof(owner))) {
  QLabel* l = labelof(widget_);
  l->setTextFormat(Qt::PlainText);
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setLineWidth(1);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setMargin(0);
  l->setIndent(1);
  l->setWordWrap(false);
  l->setFocusPolicy(Qt::NoFocus);
  TStaticText::SetFont(font_);
}
std::string TStaticText::Caption() const { return labelof(widget_)->text().toStdString(); }
void TStaticText::SetCaption(const std::string& text) { labelof(widget_)->setText(qstr(text)); }
void TStaticText::SetFont(const TFont& font) { TControl::SetFont(font); }

// ---- TBitBtn ----

TBitBtn::TBitBtn(TForm* owner) : TControl(owner, new BitBtnWidget(this, parentof(owner))) {
  auto* b = static_cast<BitBtnWidget*>(widget_);
  QObject::connect(b, &QAbstractButton::clicked, b, [this] { DoClick(); });
  TBitBtn::SetFont(font_);
}
std::string TBitBtn::Caption() const {
  return static_cast<QPushButton*>(widget_)->text().toStdString();
}
void TBitBtn::SetCaption(const std::string& text) {
  static_cast<QPushButton*>(widget_)->setText(qstr(text));
}
void TBitBtn::SetFont(const TFont& font) { TControl::SetFont(font); }
void TBitBtn::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }

// ---- TStringGrid ----

// The glyphs of a fixed-pitch font for the printable ASCII characters,
// looked up once per font. drawText shapes its text again at every call, and
// that shaping, with the painter's work per glyph, is most of what a cell
// costs when the hold loop rewrites the whole table after each step.
//
// A glyph run holds the glyphs and positions drawText would use (the same
// glyph, one advance after the other: a fixed-pitch font has no kerning) and
// renders through the same glyph cache, so its pixels are the same. Faster
// still are tiles: the columns of pixels that slot k of a text owns,
// [floor(k * advance), floor((k + 1) * advance)) from the text's start (the
// text itself starts on a whole pixel), as drawn by such a run for character
// c on one background in one ink. A glyph may reach into the next slot's
// columns (at 13 pixels '1' and '4' do, at some slots); the tile of slot k
// is then drawn together with that neighbour, so the two blend exactly as
// they do in drawText, and a text laid together from tiles equals the run
// pixel for pixel. Glyphs that reach further, or above or below the cell,
// texts with other characters, proportional fonts: those cells are drawn by
// the run or by drawText.
class CellGlyphs {
 public:
  void reset(const QFont& font) {
    ready_ = false;
    sets_.clear();
    font_ = font;
    if (!QFontInfo(font).fixedPitch()) return;
    const QFontMetricsF fm(font);
    for (int c = first; c <= last; ++c) {
      const QString one(QChar(static_cast<char16_t>(c)));
      QTextLayout layout(one, font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      const QList<QGlyphRun> runs = layout.glyphRuns();
      if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) return;
      const QRawFont raw = runs[0].rawFont();
      if (c == first) {
        raw_ = raw;
      } else if (!(raw == raw_)) {
        return;  // a fallback font for this character: the run must be one font
      }
      glyph_[c - first] = runs[0].glyphIndexes()[0];
      advance_[c - first] = fm.horizontalAdvance(one);
    }
    // Tiles need one advance for every character.
    evenpitch_ = std::all_of(advance_, advance_ + count,
                             [this](qreal a) { return a == advance_[0] && a > 0 && a <= tilestride; });
    qreal x = 0;
    for (int k = 0; k <= maxslots + 1; ++k) {
      slotx_[k] = x;
      slotcol_[k] = static_cast<int>(std::floor(x));
      x += advance_[0];
    }
    ready_ = true;
  }

  // Lays out t as a glyph run; false when the table cannot (the caller
  // draws it with drawText). width is the text's advance.
  bool place(const std::string& t, qreal& width) {
    if (!ready_) return false;
    indexes_.resize(static_cast<qsizetype>(t.size()));
    positions_.resize(static_cast<qsizetype>(t.size()));
    qreal x = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      if (c < first || c > last) return false;
      indexes_[static_cast<qsizetype>(i)] = glyph_[c - first];
      positions_[static_cast<qsizetype>(i)] = QPointF(x, 0);
      x += advance_[c - first];
    }
    width = x;
    return true;
  }

  // Draws what place laid out, with its baseline starting at (x, y).
  void draw(QPainter& p, int x, int y) {
    run_.setRawFont(raw_);
    run_.setGlyphIndexes(indexes_);
    run_.setPositions(positions_);
    p.drawGlyphRun(QPointF(x, y), run_);
  }

  // Writes t into img from tiles: the text starts at column x of the cell
  // inner (its background already filled), baseline at inner.top() +
  // baseline; nothing outside inner is written. False, with nothing
  // written, when some character cannot be tiled.
  bool drawtiles(QImage& img, const QRect& inner, int x, int baseline, QRgb back, QRgb ink, const std::string& t) {
    if (!ready_ || !evenpitch_) return false;
    const int n = static_cast<int>(t.size());
    // The characters that start inside the cell; the rest are cut off.
    int shown = 0;
    while (shown < n && x + slotcol_[std::min(shown, maxslots)] <= inner.right()) {
      if (shown == maxslots) return false;
      ++shown;
    }
    TileSet* set = tileset(back, ink, inner.height(), baseline);
    // Room for every tile of this text, so that the set never starts again
    // half-way through it. Tiles are held as offsets: adding one may move
    // the set's pixels, which would leave pointers to earlier ones dangling.
    if (set->where.size() + maxslots + 1 > maxtiles) {
      set->where.clear();
      set->pixels.clear();
    }
    std::size_t tile[maxslots + 1];
    int tiles = 0;
    int prevreach = 0, prev = -1;
    for (int k = 0; k < shown; ++k) {
      const unsigned char ch = static_cast<unsigned char>(t[static_cast<std::size_t>(k)]);
      if (ch < first || ch > last) return false;
      const int c = ch - first;
      const int r = reachof(*set, k, c);
      if (r < 0) return false;
      tile[tiles++] = tileof(*set, k, prevreach == 2 ? prev : -1, c);
      prevreach = r;
      prev = c;
    }
    // The last glyph reaching into the slot after the text.
    if (shown == n && prevreach == 2) {
      if (shown == maxslots) return false;
      tile[tiles++] = tileof(*set, shown, prev, 0);
    }
    const int h = inner.height();
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    // The cell's background left and right of the tiles.
    const int left = std::clamp(x, inner.left(), inner.right() + 1);
    const int right = std::clamp(x + slotcol_[tiles], left, inner.right() + 1);
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<quint32*>(bits + static_cast<qsizetype>(inner.top() + y) * stride);
      std::fill(line + inner.left(), line + left, back);
      std::fill(line + right, line + inner.right() + 1, back);
    }
    for (int k = 0; k < tiles; ++k) {
      const int from = std::max(x + slotcol_[k], inner.left());
      const int to = std::min(x + slotcol_[k + 1], inner.right() + 1);
      if (from >= to) continue;
      const quint32* src = set->pixels.data() + tile[k] + (from - x - slotcol_[k]);
      auto* dst = reinterpret_cast<quint32*>(bits + static_cast<qsizetype>(inner.top()) * stride) + from;
      // Whole rows of tilestride pixels when they fit in the cell: the
      // pixels past the slot are the next tile's (written after this one)
      // or, after the last, the plain background the tile was drawn on.
      const bool whole = from == x + slotcol_[k] && from + tilestride <= inner.right() + 1;
      for (int y = 0; y < h; ++y) {
        if (whole)
          std::memcpy(dst, src, tilestride * sizeof(quint32));
        else
          std::copy(src, src + (to - from), dst);
        src += tilestride;
        dst = reinterpret_cast<quint32*>(reinterpret_cast<uchar*>(dst) + stride);
      }
    }
    return true;
  }

 private:
  static constexpr int first = 0x20, last = 0x7E, count = last - first + 1;
  // Texts longer than this many characters are drawn by the run.
  static constexpr int maxslots = 32;
  // Tile sets kept at once: a grid uses three (plain, fixed and selected cells).
  static constexpr std::size_t maxsets = 8;
  // Tiles kept per set before it starts again (about 0.6 kB each at 13 pixels).
  static constexpr std::size_t maxtiles = 4096;
  // Room around a glyph drawn alone, to see where its ink goes.
  static constexpr int margin = 8;
  // Pixels per row of a tile: a slot is at most this wide (wider advances
  // are drawn by the run).
  static constexpr int tilestride = 8;

  // The tiles of one background, ink, cell height and baseline. reach[k][c]:
  // where character c drawn at slot k puts ink: 0 not known yet, 1 inside
  // its slot, 2 also in the next slot's columns, -1 anywhere else (above or
  // below the cell, left of its slot, or further right). A tile is keyed by
  // its slot, its character and the character before it when that one's ink
  // reaches in.
  struct TileSet {
    QRgb back, ink;
    int height, baseline;
    std::vector<std::int8_t> reach;
    std::unordered_map<std::uint32_t, std::size_t> where;  // offset in pixels
    std::vector<quint32> pixels;                           // tile rows of tilestride pixels
  };

  TileSet* tileset(QRgb back, QRgb ink, int height, int baseline) {
    for (TileSet& s : sets_)
      if (s.back == back && s.ink == ink && s.height == height && s.baseline == baseline) return &s;
    if (sets_.size() >= maxsets) sets_.clear();
    sets_.push_back(TileSet{back, ink, height, baseline, std::vector<std::int8_t>(maxslots * count, 0), {}, {}});
    return &sets_.back();
  }

  // Glyphs c0 at slot k - 1 (when c0 >= 0) and c at slot k, drawn on the
  // set's background in a scratch image whose column margin is slot k's
  // first and whose row margin is the cell's top.
  QImage drawalone(const TileSet& s, int k, int c0, int c) const {
    QImage scratch(slotcol_[k + 2] - slotcol_[k] + 2 * margin, s.height + 2 * margin, QImage::Format_RGB32);
    scratch.fill(s.back);
    QPainter p(&scratch);
    p.setFont(font_);
    p.setPen(QColor::fromRgb(s.ink));
    QGlyphRun run;
    run.setRawFont(raw_);
    if (c0 >= 0) {
      run.setGlyphIndexes({glyph_[c0], glyph_[c]});
      run.setPositions({QPointF(slotx_[k - 1], 0), QPointF(slotx_[k], 0)});
    } else {
      run.setGlyphIndexes({glyph_[c]});
      run.setPositions({QPointF(slotx_[k], 0)});
    }
    // A whole-pixel origin: the glyphs sit at the same fraction of a pixel as in the cell.
    p.drawGlyphRun(QPointF(margin - slotcol_[k], margin + s.baseline), run);
    p.end();
    return scratch;
  }

  int reachof(TileSet& s, int k, int c) {
    std::int8_t& r = s.reach[static_cast<std::size_t>(k * count + c)];
    if (r != 0) return r;
    const QImage img = drawalone(s, k, -1, c);
    const int own = margin + slotcol_[k + 1] - slotcol_[k], next = margin + slotcol_[k + 2] - slotcol_[k];
    const QRgb back = img.pixel(0, 0);
    r = 1;
    for (int y = 0; y < img.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      const bool inside = y >= margin && y < margin + s.height;
      for (int x = 0; x < img.width(); ++x) {
        if (line[x] == back) continue;
        if (!inside || x < margin || x >= next) return r = -1;
        if (x >= own) r = 2;
      }
    }
    return r;
  }

  // The offset of the tile in s.pixels, drawn and added when it is new.
  std::size_t tileof(TileSet& s, int k, int c0, int c) {
    const std::uint32_t key = (static_cast<std::uint32_t>(k) << 16) | (static_cast<std::uint32_t>(c0 + 1) << 8) |
                              static_cast<std::uint32_t>(c);
    auto it = s.where.find(key);
    if (it == s.where.end()) {
      const QImage img = drawalone(s, k, c0, c);
      const std::size_t at = s.pixels.size();
      for (int y = 0; y < s.height; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(img.constScanLine(margin + y)) + margin;
        s.pixels.insert(s.pixels.end(), line, line + tilestride);
      }
      it = s.where.emplace(key, at).first;
    }
    return it->second;
  }

  bool ready_ = false;
  bool evenpitch_ = false;
  QFont font_;
  QRawFont raw_;
  quint32 glyph_[count] = {};
  qreal advance_[count] = {};
  qreal slotx_[maxslots + 2] = {};  // where slot k starts, from the text's start
  int slotcol_[maxslots + 2] = {};  // its first pixel column
  std::vector<TileSet> sets_;
  QList<quint32> indexes_;
  QList<QPointF> positions_;
  QGlyphRun run_;
};

// The grid paints itself from the texts it keeps. Cell (c, r) covers the
// column's and the row's pixels inside a 1-pixel frame; the last pixel
// column and row of every cell is its grid line. Only cells whose text, look
// or selection changed are repainted: the hold loop rewrites the table after
// every step, and each changed cell costs a few fills and tile copies.
class StringGridWidget : public QWidget {
 public:
  StringGridWidget(TStringGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is ours
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
  }

  int cols() const { return static_cast<int>(colw_.size()); }
  int rows() const { return static_cast<int>(rowh_.size()); }
  bool valid(int c, int r) const { return c >= 0 && c < cols() && r >= 0 && r < rows(); }

  // New cells are empty and get the default sizes; old ones keep theirs.
  void resizetable(int ncols, int nrows) {
    std::vector<std::string> texts(static_cast<std::size_t>(ncols) * static_cast<std::size_t>(nrows));
    for (int r = 0; r < std::min(nrows, rows()); ++r)
      for (int c = 0; c < std::min(ncols, cols()); ++c) texts[index(ncols, c, r)] = std::move(text(c, r));
    texts_ = std::move(texts);
    colw_.resize(static_cast<std::size_t>(ncols), grid_->defaultcolwidth_);
    rowh_.resize(static_cast<std::size_t>(nrows), grid_->defaultrowheight_);
    placecells();
    keepcurrent();
  }

  std::string& text(int c, int r) { return texts_[index(cols(), c, r)]; }

  void settext(int c, int r, const std::string& t) {
    std::string& cell = text(c, r);
    if (cell == t) return;
    cell = t;
    update(cellrect(c, r));
  }

  int colwidth(int c) const { return colw_[static_cast<std::size_t>(c)]; }
  int rowheight(int r) const { return rowh_[static_cast<std::size_t>(r)]; }
  void setcolwidth(int c, int w) {
    colw_[static_cast<std::size_t>(c)] = std::max(w, 0);
    placecells();
  }
  void setallcols(int w) {
    std::fill(colw_.begin(), colw_.end(), std::max(w, 0));
    placecells();
  }
  void setallrows(int h) {
    std::fill(rowh_.begin(), rowh_.end(), std::max(h, 0));
    placecells();
  }

  QRect cellrect(int c, int r) const {
    return QRect(colx_[static_cast<std::size_t>(c)], rowy_[static_cast<std::size_t>(r)], colwidth(c),
                 rowheight(r));
  }

  int curcol() const { return curcol_; }
  int currow() const { return currow_; }
  // The current cell moves; with keepanchor the block then reaches from the
  // anchor to it, otherwise it is that cell alone.
  void setcurrent(int c, int r, bool keepanchor) {
    const QRect before = selectionpixels();
    curcol_ = c;
    currow_ = r;
    if (!keepanchor) {
      anccol_ = c;
      ancrow_ = r;
    }
    update(before.united(selectionpixels()));
  }
  // The block's far corner moves; the current cell stays.
  void setanchor(int c, int r) {
    const QRect before = selectionpixels();
    anccol_ = c;
    ancrow_ = r;
    update(before.united(selectionpixels()));
  }

  TGridRect selection() const {
    TGridRect g;
    g.Left = std::min(curcol_, anccol_);
    g.Right = std::max(curcol_, anccol_);
    g.Top = std::min(currow_, ancrow_);
    g.Bottom = std::max(currow_, ancrow_);
    return g;
  }

  // After a change of the counts or of the fixed cells: the current cell
  // and the block stay inside the non-fixed cells (when there are any).
  void keepcurrent() {
    const int c = std::clamp(curcol_, std::min(grid_->fixedcols_, cols() - 1), cols() - 1);
    const int r = std::clamp(currow_, std::min(grid_->fixedrows_, rows() - 1), rows() - 1);
    curcol_ = anccol_ = c;
    currow_ = ancrow_ = r;
    update();
  }

 protected:
  // Each area of the paint is laid out in picture_ (fills and text tiles
  // written straight into its pixels) and then copied in one go; the focus
  // frame and the outer frame are drawn over it.
  void paintEvent(QPaintEvent* e) override {
    const QPalette& pal = palette();
    const QRgb base = pal.color(QPalette::Base).rgb();
    const QRgb fixed = qcolor(grid_->fixedcolor_).rgb();
    const QRgb line = qRgb(200, 200, 200);
    const QRgb mark = pal.color(QPalette::Highlight).rgb();
    const QRgb ink = pal.color(QPalette::Text).rgb();
    const QRgb markink = pal.color(QPalette::HighlightedText).rgb();
    if (!glyphsfresh_) {
      glyphs_.reset(font());
      glyphsfresh_ = true;
    }
    if (picture_.size() != size()) picture_ = QImage(size(), QImage::Format_RGB32);
    const QFontMetrics fm(font());
    const TGridRect sel = selection();
    const QRect cells(QPoint(colx_.front(), rowy_.front()), QPoint(colx_.back() - 1, rowy_.back() - 1));
    QPainter p(this);
    for (const QRect& area : e->region()) {
      fillbeyond(area.intersected(rect()), cells, base);
      const int c0 = firstat(colx_, area.left()), c1 = firstat(colx_, area.right() + 1);
      const int r0 = firstat(rowy_, area.top()), r1 = firstat(rowy_, area.bottom() + 1);
      for (int r = std::max(r0 - 1, 0); r < std::min(r1 + 1, rows()); ++r) {
        for (int c = std::max(c0 - 1, 0); c < std::min(c1 + 1, cols()); ++c) {
          const QRect cell = cellrect(c, r);
          if (cell.isEmpty() || !cell.intersects(area)) continue;
          const bool isfixed = c < grid_->fixedcols_ || r < grid_->fixedrows_;
          const bool marked = !isfixed && c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom;
          const QRect inner(cell.left(), cell.top(), cell.width() - 1, cell.height() - 1);
          const QRgb back = isfixed ? fixed : marked ? mark : base;
          fillpicture(QRect(cell.right(), cell.top(), 1, cell.height()), line);
          fillpicture(QRect(cell.left(), cell.bottom(), cell.width(), 1), line);
          if (inner.isEmpty()) continue;
          const std::string& t = text(c, r);
          const int x = inner.left() + 2;
          const int baseline = (inner.height() - fm.height()) / 2 + fm.ascent();
          const QRgb pen = marked ? markink : ink;
          if (!t.empty() && glyphs_.drawtiles(picture_, inner, x, baseline, back, pen, t)) continue;
          fillpicture(inner, back);
          if (!t.empty()) drawtext(inner, x, inner.top() + baseline, pen, t);
        }
      }
      p.drawImage(area.topLeft(), picture_, area);
      if (hasFocus() && valid(curcol_, currow_)) {
        const QRect cell = cellrect(curcol_, currow_);
        if (cell.intersects(area) && cell.width() > 2 && cell.height() > 2) {
          p.setPen(QPen(QColor::fromRgb(markink), 1, Qt::DotLine));
          p.setBrush(Qt::NoBrush);
          p.drawRect(cell.left(), cell.top(), cell.width() - 2, cell.height() - 2);
        }
      }
    }
    // A plain 1-pixel frame in the text colour.
    p.setPen(QPen(pal.color(QPalette::WindowText), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width() - 1, height() - 1);
  }

  void mousePressEvent(QMouseEvent* e) override { press(e, 0); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { press(e, ssDouble); }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint pos = posof(e);
    if (selecting_ && (e->buttons() & Qt::LeftButton)) {
      int c = 0, r = 0;
      nearestcell(pos, c, r);
      if (c != anccol_ || r != ancrow_) setanchor(c, r);
    }
    if (grid_->OnMouseMove) grid_->DoMouseMove(shiftof(e->modifiers(), e->buttons()), pos.x(), pos.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) selecting_ = false;
    TMouseButton b;
    if (!grid_->OnMouseUp || !buttonof(e->button(), b)) return;
    const QPoint pos = posof(e);
    grid_->DoMouseUp(b, shiftof(e->modifiers(), e->buttons()), pos.x(), pos.y());
  }

  // The arrows, Home, End, Page Up and Page Down move the current cell
  // within the non-fixed cells (all rows are in view: a page is the whole
  // table); with Shift they move the block's far corner instead. Nothing
  // edits a text. Tab never reaches here: it moves the focus on.
  void keyPressEvent(QKeyEvent* e) override {
    const bool stretch = e->modifiers() & Qt::ShiftModifier;
    const int fc = grid_->fixedcols_, fr = grid_->fixedrows_;
    if (fc >= cols() || fr >= rows()) {
      e->ignore();
      return;
    }
    int c = stretch ? anccol_ : curcol_;
    int r = stretch ? ancrow_ : currow_;
    switch (e->key()) {
      case Qt::Key_Left: --c; break;
      case Qt::Key_Right: ++c; break;
      case Qt::Key_Up: --r; break;
      case Qt::Key_Down: ++r; break;
      case Qt::Key_PageUp: r = fr; break;
      case Qt::Key_PageDown: r = rows() - 1; break;
      case Qt::Key_Home:
        c = fc;
        if (e->modifiers() & Qt::ControlModifier) r = fr;
        break;
      case Qt::Key_End:
        c = cols() - 1;
        if (e->modifiers() & Qt::ControlModifier) r = rows() - 1;
        break;
      default: e->ignore(); return;
    }
    c = std::clamp(c, fc, cols() - 1);
    r = std::clamp(r, fr, rows() - 1);
    if (stretch)
      setanchor(c, r);
    else
      setcurrent(c, r, false);
    e->accept();
  }

  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::FontChange) glyphsfresh_ = false;
    QWidget::changeEvent(e);
  }

  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    if (valid(curcol_, currow_)) update(cellrect(curcol_, currow_));
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    if (valid(curcol_, currow_)) update(cellrect(curcol_, currow_));
  }

 private:
  // Solid pixels of the picture, clipped to it.
  void fillpicture(const QRect& r, QRgb colour) {
    const QRect box = r.intersected(picture_.rect());
    if (box.isEmpty()) return;
    uchar* bits = picture_.bits();
    const qsizetype stride = picture_.bytesPerLine();
    for (int y = box.top(); y <= box.bottom(); ++y) {
      auto* row = reinterpret_cast<quint32*>(bits + static_cast<qsizetype>(y) * stride);
      std::fill(row + box.left(), row + box.right() + 1, colour);
    }
  }

  // The parts of area outside the cells (the frame, and what lies beyond
  // the last row and column) in the background colour.
  void fillbeyond(const QRect& area, const QRect& cells, QRgb colour) {
    const QRect in = area.intersected(cells);
    if (in.isEmpty()) {
      fillpicture(area, colour);
      return;
    }
    fillpicture(QRect(QPoint(area.left(), area.top()), QPoint(area.right(), in.top() - 1)), colour);
    fillpicture(QRect(QPoint(area.left(), in.bottom() + 1), QPoint(area.right(), area.bottom())), colour);
    fillpicture(QRect(QPoint(area.left(), in.top()), QPoint(in.left() - 1, in.bottom())), colour);
    fillpicture(QRect(QPoint(in.right() + 1, in.top()), QPoint(area.right(), in.bottom())), colour);
  }

  // A text the tiles cannot lay together, drawn into the picture by the
  // glyph run or by drawText; either way it stays inside its cell.
  void drawtext(const QRect& inner, int x, int y, QRgb ink, const std::string& t) {
    QPainter p(&picture_);
    p.setFont(font());
    p.setPen(QColor::fromRgb(ink));
    p.setClipRect(inner);
    qreal width = 0;
    if (glyphs_.place(t, width))
      glyphs_.draw(p, x, y);
    else
      p.drawText(x, y, QString::fromStdString(t));
  }

  static std::size_t index(int ncols, int c, int r) {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(ncols) + static_cast<std::size_t>(c);
  }

  void placecells() {
    colx_.assign(colw_.size() + 1, 1);
    for (std::size_t c = 0; c < colw_.size(); ++c) colx_[c + 1] = colx_[c] + colw_[c];
    rowy_.assign(rowh_.size() + 1, 1);
    for (std::size_t r = 0; r < rowh_.size(); ++r) rowy_[r + 1] = rowy_[r] + rowh_[r];
    update();
  }

  // The first index whose start lies beyond v, less one: the cell holding v
  // (-1 before the first, the count past the last).
  static int firstat(const std::vector<int>& starts, int v) {
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), v) - starts.begin()) - 1;
  }

  // The non-fixed cell nearest to a pointer position, for dragging a block.
  void nearestcell(QPoint pos, int& c, int& r) const {
    c = std::clamp(firstat(colx_, pos.x()), grid_->fixedcols_, cols() - 1);
    r = std::clamp(firstat(rowy_, pos.y()), grid_->fixedrows_, rows() - 1);
  }

  // A left press on a non-fixed cell makes it current and starts a block
  // there (with Shift the block reaches from the current cell to it).
  // Presses on fixed cells or beyond the cells select nothing.
  void press(QMouseEvent* e, TShiftState extra) {
    const QPoint pos = posof(e);
    if (e->button() == Qt::LeftButton) {
      const int c = firstat(colx_, pos.x()), r = firstat(rowy_, pos.y());
      if (c >= grid_->fixedcols_ && c < cols() && r >= grid_->fixedrows_ && r < rows()) {
        if (e->modifiers() & Qt::ShiftModifier)
          setanchor(c, r);
        else
          setcurrent(c, r, false);
        selecting_ = true;
      }
    }
    TMouseButton b;
    if (!grid_->OnMouseDown || !buttonof(e->button(), b)) return;
    grid_->DoMouseDown(b, shiftof(e->modifiers(), e->buttons()) | extra, pos.x(), pos.y());
  }

  QRect selectionpixels() const {
    const TGridRect g = selection();
    if (!valid(g.Left, g.Top) || !valid(g.Right, g.Bottom)) return QRect();
    return cellrect(g.Left, g.Top).united(cellrect(g.Right, g.Bottom));
  }

  TStringGrid* grid_;
  std::vector<int> colw_, rowh_;
  std::vector<int> colx_, rowy_;  // where each column and row starts; one more for the end
  std::vector<std::string> texts_;  // row by row
  int curcol_ = 1, currow_ = 1;
  int anccol_ = 1, ancrow_ = 1;
  bool selecting_ = false;
  CellGlyphs glyphs_;
  bool glyphsfresh_ = false;  // glyphs_ is for the current font
  QImage picture_;            // where a paint lays out its cells before the copy
};

namespace {
StringGridWidget* gridof(QWidget* w) { return static_cast<StringGridWidget*>(w); }
void checkcell(const StringGridWidget* t, int col, int row) {
  if (!t->valid(col, row)) platform::raiserange();
}
}  // namespace

// The widget is made before the grid's own members are: it reads them only
// from here on.
TStringGrid::TStringGrid(TForm* owner) : TControl(owner, new StringGridWidget(this, parentof(owner))) {
  gridof(widget_)->resizetable(5, 5);
  TStringGrid::SetFont(font_);
  gridof(widget_)->setcurrent(fixedcols_, fixedrows_, false);
}

// Everything is painted again in the new look.
void TStringGrid::restyle() {
  gridof(widget_)->keepcurrent();
}

int TStringGrid::ColCount() const { return gridof(widget_)->cols(); }
void TStringGrid::SetColCount(int n) { gridof(widget_)->resizetable(std::max(n, 1), RowCount()); }
int TStringGrid::RowCount() const { return gridof(widget_)->rows(); }
void TStringGrid::SetRowCount(int n) { gridof(widget_)->resizetable(ColCount(), std::max(n, 1)); }
void TStringGrid::SetFixedCols(int n) {
  fixedcols_ = n;
  restyle();
}
void TStringGrid::SetFixedRows(int n) {
  fixedrows_ = n;
  restyle();
}
void TStringGrid::SetFixedColor(TColor c) {
  fixedcolor_ = c;
  widget_->update();
}
// As in the original, a new default size applies to every column or row.
void TStringGrid::SetDefaultColWidth(int w) {
  defaultcolwidth_ = w;
  gridof(widget_)->setallcols(w);
}
void TStringGrid::SetDefaultRowHeight(int h) {
  defaultrowheight_ = h;
  gridof(widget_)->setallrows(h);
}
int TStringGrid::ColWidths(int col) const {
  const StringGridWidget* t = gridof(widget_);
  if (col < 0 || col >= t->cols()) platform::raiserange();
  return t->colwidth(col);
}
void TStringGrid::SetColWidths(int col, int width) {
  StringGridWidget* t = gridof(widget_);
  if (col < 0 || col >= t->cols()) platform::raiserange();
  t->setcolwidth(col, width);
}
int TStringGrid::RowHeights(int row) const {
  const StringGridWidget* t = gridof(widget_);
  if (row < 0 || row >= t->rows()) platform::raiserange();
  return t->rowheight(row);
}

std::string TStringGrid::Cells(int col, int row) const {
  StringGridWidget* t = gridof(widget_);
  checkcell(t, col, row);
  return t->text(col, row);
}
void TStringGrid::SetCells(int col, int row, const std::string& text) {
  StringGridWidget* t = gridof(widget_);
  checkcell(t, col, row);
  t->settext(col, row, text);
}

int TStringGrid::Col() const { return gridof(widget_)->curcol(); }
int TStringGrid::Row() const { return gridof(widget_)->currow(); }
// The current cell is never a fixed one.
void TStringGrid::SetCol(int c) {
  StringGridWidget* t = gridof(widget_);
  if (c < fixedcols_ || c >= t->cols()) platform::raiserange();
  t->setcurrent(c, std::max(Row(), fixedrows_), false);
}
void TStringGrid::SetRow(int r) {
  StringGridWidget* t = gridof(widget_);
  if (r < fixedrows_ || r >= t->rows()) platform::raiserange();
  t->setcurrent(std::max(Col(), fixedcols_), r, false);
}
void TStringGrid::SetFont(const TFont& font) {
  TControl::SetFont(font);
  widget_->update();
}
TGridRect TStringGrid::Selection() const { return gridof(widget_)->selection(); }
TRect TStringGrid::CellRect(int col, int row) const {
  const StringGridWidget* t = gridof(widget_);
  checkcell(t, col, row);
  const QRect q = t->cellrect(col, row);
  return graphics::Rect(q.left(), q.top(), q.left() + q.width(), q.top() + q.height());
}

// ---- TForm ----

TForm::TForm() : widget_(nullptr), surface_(std::make_unique<TBitmap>()) {
  auto* w = new FormWidget(this);
  w->setsurface(surface_.get());
  widget_ = w;
  surface_->Canvas()->OnChange = [w](const TRect& r) { w->changed(r); };
  SetColor(color_);
  SetFont(font_);
  applyflags();
}

TForm::~TForm() {
  DoDestroy();
  surface_->Canvas()->OnChange = nullptr;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) delete *it;
  controls_.clear();
  delete widget_;
}

std::string TForm::Caption() const { return widget_->windowTitle().toStdString(); }
void TForm::SetCaption(const std::string& text) { widget_->setWindowTitle(qstr(text)); }
int TForm::ClientWidth() const { return widget_->width(); }
int TForm::ClientHeight() const { return widget_->height(); }

void TForm::SetClientSize(int w, int h) {
  surface_->SetSize(w, h);
  if (borderstyle_ == TBorderStyle::bsSingle) {
    widget_->setFixedSize(w, h);
  } else {
    widget_->resize(w, h);
  }
}

// A single border is a fixed size: the window cannot be resized.
void TForm::SetBorderStyle(TBorderStyle s) {
  borderstyle_ = s;
  if (s == TBorderStyle::bsSingle) {
    widget_->setFixedSize(widget_->size());
  } else {
    widget_->setMinimumSize(0, 0);
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  applyflags();
}

void TForm::SetBorderIcons(unsigned icons) {
  bordericons_ = icons;
  applyflags();
}

void TForm::applyflags() {
  Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (bordericons_ & biSystemMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (bordericons_ & biMinimize) f |= Qt::WindowMinimizeButtonHint;
  if ((bordericons_ & biMaximize) && borderstyle_ == TBorderStyle::bsSizeable)
    f |= Qt::WindowMaximizeButtonHint;
  const bool visible = widget_->isVisible();
  widget_->setWindowFlags(f);
  if (visible) widget_->show();
}

void TForm::SetPosition(TPosition p) { position_ = p; }

void TForm::SetColor(TColor c) {
  color_ = c;
  QPalette p = widget_->palette();
  p.setColor(QPalette::Window, qcolor(c));
  p.setColor(QPalette::Button, qcolor(c));
  widget_->setPalette(p);
  widget_->update();
}

void TForm::SetFont(const TFont& f) {
  font_ = f;
  widget_->setFont(qfont(f));
  QPalette p = widget_->palette();
  p.setColor(QPalette::WindowText, qcolor(f.Color));
  widget_->setPalette(p);
}

TCanvas* TForm::Canvas() { return surface_->Canvas(); }
const TBitmap& TForm::Surface() const { return *surface_; }
void TForm::Paint() { static_cast<FormWidget*>(widget_)->platformrepaint(); }

// Centred on the screen the first time it is shown, but never with its
// top-left corner off the screen (a screen smaller than the window).
void TForm::Show() {
  if (!shown_ && position_ == TPosition::poScreenCenter) {
    QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      const QRect a = screen->availableGeometry();
      widget_->move(std::max(a.x(), a.x() + (a.width() - widget_->width()) / 2),
                    std::max(a.y(), a.y() + (a.height() - widget_->height()) / 2));
    }
  }
  shown_ = true;
  widget_->show();
  widget_->activateWindow();
}

void TForm::Close() { widget_->close(); }

void TForm::AddControl(TControl* c) { controls_.push_back(c); }

TControl* TForm::FindControl(const std::string& name) const {
  for (TControl* c : controls_)
    if (c->Name == name) return c;
  return nullptr;
}

void TForm::DoCreate() {
  if (OnCreate) guarded(this, [this] { OnCreate(this); });
}

void TForm::DoDestroy() {
  if (destroying_) return;
  destroying_ = true;
  widget_->hide();
  if (OnDestroy) guarded(this, [this] { OnDestroy(this); });
}

void TForm::UpdateTabOrder() {
  std::vector<TControl*> chain;
  for (TControl* c : controls_)
    if (c->TabOrder() >= 0 && c->Widget()->focusPolicy() != Qt::NoFocus) chain.push_back(c);
  std::stable_sort(chain.begin(), chain.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (std::size_t i = 1; i < chain.size(); ++i)
    QWidget::setTabOrder(chain[i - 1]->Widget(), chain[i]->Widget());
}

// ---- TApplication ----

struct TApplication::Impl {
  std::unique_ptr<QApplication> app;
};

TApplication::TApplication(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  // Pixels are pixels: this must be settled before the application object
  // exists, or an X server at 192 dpi doubles every size.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  impl_->app = std::make_unique<QApplication>(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QPalette pal = QApplication::palette();
  pal.setColor(QPalette::Window, qcolor(graphics::clBtnFace));
  pal.setColor(QPalette::Button, qcolor(graphics::clBtnFace));
  pal.setColor(QPalette::WindowText, qcolor(graphics::clWindowText));
  QApplication::setPalette(pal);
  Application = this;
  platform::setmessagepump(&pumpmessages);
}

TApplication::~TApplication() {
  DestroyMainForm();
  platform::setmessagepump(nullptr);
  impl_->app.reset();
  if (Application == this) Application = nullptr;
}

// Nothing to prepare beyond what the constructor did.
void TApplication::Initialize() {}

void TApplication::adopt(TForm* form, std::function<void()> forget) {
  if (mainform_) return;
  mainform_ = form;
  forgetmain_ = std::move(forget);
}

void TApplication::Run() {
  if (!mainform_) return;
  mainform_->Show();
  QApplication::exec();
}

void TApplication::ProcessMessages() { pumpmessages(); }

void TApplication::HandleException(TObject* sender, const std::exception& e) {
  if (OnException) {
    try {
      OnException(sender, e);
    } catch (...) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    return;
  }
  const QString title = mainform_ ? qstr(mainform_->Caption()) : QApplication::applicationName();
  QMessageBox box(QMessageBox::Critical, title, QString::fromUtf8(e.what()), QMessageBox::Ok,
                  mainform_ && mainform_->Widget()->isVisible() ? mainform_->Widget() : nullptr);
  box.exec();
}

void TApplication::DestroyMainForm() {
  if (!mainform_) return;
  TForm* form = mainform_;
  std::function<void()> forget = std::move(forgetmain_);
  mainform_ = nullptr;
  forgetmain_ = nullptr;
  form->DoDestroy();
  delete form;
  if (forget) forget();
}


}  // namespace forms
