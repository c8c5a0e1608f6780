// The main window: a fixed-size top-level widget whose client area is a
// TBitmap surface, and the list of controls it owns.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <memory>

#include "platform/forms_private.h"

namespace forms {

class FormWidget : public SurfaceWidget {
 public:
  explicit FormWidget(TForm* form) : SurfaceWidget(nullptr), form_(form) {}

 protected:
  // Buttons held when the window closes are let go: their releases may
  // never come.
  void closeEvent(QCloseEvent* e) override {
    for (TControl* c : form_->Controls())
      if (auto* b = dynamic_cast<TSpeedButton*>(c)) cancelpress(b);
    SurfaceWidget::closeEvent(e);
  }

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

}  // namespace forms
