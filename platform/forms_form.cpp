// The main window: one top-level window from the start, a scroll area
// around the client area. The client is a TBitmap surface of the form's
// client size; it never moves out of the scroll area, and keeps its size,
// its pixels and the place of every control in it whatever the screen.
// The window is the client's size where the screen's available area (less
// the window manager's frame) holds it, else as much of it as fits, with a
// scroll bar along each side that does not fit.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "platform/forms_private.h"

namespace forms {

namespace {

// Buttons held when the window closes are let go: their releases may
// never come.
void letgoall(const TForm* form) {
  for (TControl* c : form->Controls())
    if (auto* b = dynamic_cast<TSpeedButton*>(c)) cancelpress(b);
}

// The size of a window that shows a client of size c inside an area a:
// the client itself when it fits, else as much of it as fits with a scroll
// bar along each side that needs one (a bar may make the other side need
// one too).
QSize scrolledsize(QSize c, QSize a, int bar) {
  bool wide = c.width() > a.width(), tall = c.height() > a.height();
  for (int i = 0; i < 2; ++i) {
    wide = wide || (tall && c.width() + bar > a.width());
    tall = tall || (wide && c.height() + bar > a.height());
  }
  return QSize(std::min(c.width() + (tall ? bar : 0), a.width()),
               std::min(c.height() + (wide ? bar : 0), a.height()));
}

}  // namespace

// The client area: erased in the form's colour where exposed, then OnPaint draws.
class FormWidget : public SurfaceWidget {
 public:
  FormWidget(TForm* form, QWidget* parent) : SurfaceWidget(parent), form_(form) {}

 protected:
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

// The form's top-level window. No frame of its own, so that the client's
// pixels show one for one.
class FormWindow : public QScrollArea {
 public:
  FormWindow(TForm* form, TBitmap* surface) : form_(form), client_(new FormWidget(form, this)) {
    client_->setsurface(surface);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // A sizeable form's client follows the window; a fixed one keeps its size.
    setWidgetResizable(true);
    setWidget(client_);
    client_->setAutoFillBackground(false);  // every pixel of the client is ours
  }
  FormWidget* client() const { return client_; }

  // Fits the window to the screen it is on, with the frame as far as the
  // window system tells it now: a fixed-size form gets the window that
  // fits the available area; once on the screen (or when centring) the
  // frame is kept inside that area.
  void refit(bool centre) {
    QScreen* s = screen();
    if (!s) return;
    margins_ = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect a = s->availableGeometry();
    if (form_->borderstyle_ == TBorderStyle::bsSingle)
      setFixedSize(scrolledsize(client_->size(), a.size().shrunkBy(margins_),
                                style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)));
    if (!centre && !isVisible()) return;  // the window system places it
    const QSize f = size().grownBy(margins_);
    const QPoint at = centre ? a.topLeft() + QPoint((a.width() - f.width()) / 2, (a.height() - f.height()) / 2)
                             : pos();  // the frame's top-left corner
    const QPoint inside(std::clamp(at.x(), a.left(), std::max(a.left(), a.right() + 1 - f.width())),
                        std::clamp(at.y(), a.top(), std::max(a.top(), a.bottom() + 1 - f.height())));
    if (inside != pos()) move(inside);
  }

 protected:
  // A window manager tells the frame it puts around the window only once
  // the window is on the screen (by the time it is placed or made active),
  // and the window may move to another screen: it is fitted again then.
  bool event(QEvent* e) override {
    const bool done = QScrollArea::event(e);
    const QEvent::Type t = e->type();
    if (t == QEvent::Show) watchscreen();
    if ((t == QEvent::Move || t == QEvent::Show || t == QEvent::WindowActivate) && windowHandle() &&
        windowHandle()->frameMargins() != margins_)
      refit(false);
    return done;
  }
  void closeEvent(QCloseEvent* e) override {
    letgoall(form_);
    if (form_->OnCloseQuery && !form_->Destroying()) {
      bool can = false;  // stays false when the handler fails
      guarded(form_, [&] {
        bool answer = true;
        form_->OnCloseQuery(form_, answer);
        can = answer;
      });
      if (!can) {
        e->ignore();
        return;
      }
    }
    QScrollArea::closeEvent(e);
  }
  // A fixed-size window is never maximised, whoever asks (some platforms
  // ignore the size limits when maximising).
  void changeEvent(QEvent* e) override {
    QScrollArea::changeEvent(e);
    const Qt::WindowStates big = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (e->type() == QEvent::WindowStateChange && form_->borderstyle_ == TBorderStyle::bsSingle &&
        (windowState() & big))
      setWindowState(windowState() & ~big);
  }

 private:
  void watchscreen() {
    if (!windowHandle() || windowHandle() == watched_) return;
    watched_ = windowHandle();
    // Queued: the change may be told in the middle of a move of our own.
    connect(watched_, &QWindow::screenChanged, this, [this] { refit(false); }, Qt::QueuedConnection);
  }
  TForm* form_;
  FormWidget* client_;
  QMargins margins_;            // the frame the window was fitted to
  QPointer<QWindow> watched_;  // the native window whose screen is followed
};

// While an error box is up the rest of the window sees no pointer event, so
// a release then never reaches a button held before the box came: every
// held button is let go here, as its release would have (a hold loop that
// is still running ends after the pass under way).
void aftererrorbox(TForm* form) { letgoall(form); }
// ---- the desktop's scale ----

namespace {

// A scale factor rounded down to a whole number, at least 1; empty when
// the text is no number.
std::string wholefactor(const std::string& text) {
  double v = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return {};
  return std::to_string(std::max(1, static_cast<int>(std::min(std::floor(v), 64.0))));
}

// The variable's factors rounded down: one number, or a list of numbers or
// name=number separated by ';'. Entries that are no number are dropped.
void floorvariable(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return;
  const std::string text = qEnvironmentVariable(name).toStdString();
  std::string out;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t to = text.find(';', from);
    if (to == std::string::npos) to = text.size();
    const std::string entry = text.substr(from, to - from);
    const std::size_t eq = entry.rfind('=');
    const std::string factor = wholefactor(eq == std::string::npos ? entry : entry.substr(eq + 1));
    if (!factor.empty()) {
      if (!out.empty()) out += ';';
      out += (eq == std::string::npos ? std::string() : entry.substr(0, eq + 1)) + factor;
    }
    from = to + 1;
  }
  if (out.empty())
    qunsetenv(name);
  else
    qputenv(name, QByteArray::fromStdString(out));
}

}  // namespace

// Before the application object exists: every way the desktop's scale
// reaches the toolkit gives a whole number, rounded down (1.5 gives 1), so
// that each logical pixel is an exact block of device pixels.
void followdesktopscale() {
  floorvariable("QT_SCALE_FACTOR");
  floorvariable("QT_SCREEN_SCALE_FACTORS");
  qunsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}


// ---- TForm ----

TForm::TForm() : surface_(std::make_unique<TBitmap>()) {
  window_ = new FormWindow(this, surface_.get());
  FormWidget* w = window_->client();
  widget_ = w;
  surface_->Canvas()->OnChange = [w](const TRect& r) { w->changed(r); };
  SetColor(color_);
  SetFont(font_);
  applyflags();
}

TForm::~TForm() {
  DoDestroy();
  surface_->Canvas()->OnChange = nullptr;
  // The window owns the client and, through it, every control's widget:
  // they go with it, then the controls that wrapped them.
  delete window_;
  window_ = nullptr;
  widget_ = nullptr;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) delete *it;
  controls_.clear();
}

std::string TForm::Caption() const { return window_->windowTitle().toStdString(); }
void TForm::SetCaption(const std::string& text) { window_->setWindowTitle(qstr(text)); }
int TForm::ClientWidth() const { return widget_->width(); }
int TForm::ClientHeight() const { return widget_->height(); }

void TForm::SetClientSize(int w, int h) {
  surface_->SetSize(w, h);
  if (borderstyle_ == TBorderStyle::bsSingle) {
    widget_->setFixedSize(w, h);
    window_->refit(false);
  } else {
    widget_->resize(w, h);
    window_->resize(w, h);
  }
}

// A single border is a fixed size: the window cannot be resized.
void TForm::SetBorderStyle(TBorderStyle s) {
  borderstyle_ = s;
  if (s == TBorderStyle::bsSingle) {
    widget_->setFixedSize(widget_->size());
    window_->refit(false);
  } else {
    for (QWidget* w : {static_cast<QWidget*>(window_), widget_}) {
      w->setMinimumSize(0, 0);
      w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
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
  const bool visible = window_->isVisible();
  window_->setWindowFlags(f);
  if (visible) window_->show();
}

void TForm::SetPosition(TPosition p) { position_ = p; }

// The window's look: the client and every control take it from there.
void TForm::SetColor(TColor c) {
  color_ = c;
  QPalette p = window_->palette();
  p.setColor(QPalette::Window, qcolor(c));
  p.setColor(QPalette::Button, qcolor(c));
  window_->setPalette(p);
  widget_->update();
}

void TForm::SetFont(const TFont& f) {
  font_ = f;
  window_->setFont(qfont(f));
  QPalette p = window_->palette();
  p.setColor(QPalette::WindowText, qcolor(f.Color));
  window_->setPalette(p);
}

TCanvas* TForm::Canvas() { return surface_->Canvas(); }
const TBitmap& TForm::Surface() const { return *surface_; }
void TForm::Paint() { window_->client()->platformrepaint(); }

// The first time it is shown the window is fitted to its screen, with the
// frame as far as the window system tells it before the window shows, and
// centred there when asked.
void TForm::Show() {
  if (!shown_) {
    window_->winId();  // the native window, not yet shown
    window_->refit(position_ == TPosition::poScreenCenter);
  }
  shown_ = true;
  window_->show();
  window_->activateWindow();
}

QWidget* TForm::Window() const { return window_; }

void TForm::Close() { window_->close(); }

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
  window_->hide();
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
