// The main window: a fixed-size top-level widget whose client area is a
// TBitmap surface, and the list of controls it owns. On a screen too small
// for it the client area is shown inside a scrolling window instead; the
// client itself (its size, its pixels, the place of every control in it)
// stays as it is.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPalette>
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

// A fixed-size window is never maximised, whoever asks (some platforms
// ignore the size limits when maximising).
void staynormal(QWidget* w, const QEvent* e, bool fixed) {
  const Qt::WindowStates big = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (e->type() == QEvent::WindowStateChange && fixed && (w->windowState() & big))
    w->setWindowState(w->windowState() & ~big);
}

}  // namespace

// The window around the client area on a screen smaller than the form:
// scroll bars where the client does not fit, no frame of its own, so that
// the client's pixels are shown one for one.
class ScrollingWindow : public QScrollArea {
 public:
  ScrollingWindow(TForm* form, int bar) : form_(form), bar_(bar) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAttribute(Qt::WA_DeleteOnClose, false);
  }
  // The native window now: the window system may then tell its frame.
  void makewindow() {
    create();
    if (windowHandle()) margins_ = windowHandle()->frameMargins();
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    letgoall(form_);
    QScrollArea::closeEvent(e);
  }
  void changeEvent(QEvent* e) override {
    QScrollArea::changeEvent(e);
    staynormal(this, e, true);  // only a fixed-size form scrolls
  }
  // A window manager tells the frame it puts around the window only once
  // the window is on the screen (by the time the window is placed or made
  // active): the window is then fitted again.
  bool event(QEvent* e) override {
    const bool done = QScrollArea::event(e);
    const QEvent::Type t = e->type();
    if (t == QEvent::Move || t == QEvent::Show || t == QEvent::WindowActivate) refit();
    return done;
  }

 private:
  void refit();
  TForm* form_;
  int bar_;
  QMargins margins_;  // the frame the size was fitted to
};

namespace {

// The size of a window that shows a client of size c inside an area a:
// the client itself when it fits, else as much of it as fits with a scroll
// bar along each side that needs one (a bar may make the other side need
// one too).
QSize scrolledsize(QSize c, QSize a, int bar, bool& scrolls) {
  bool wide = c.width() > a.width(), tall = c.height() > a.height();
  for (int i = 0; i < 2; ++i) {
    wide = wide || (tall && c.width() + bar > a.width());
    tall = tall || (wide && c.height() + bar > a.height());
  }
  scrolls = wide || tall;
  return QSize(std::min(c.width() + (tall ? bar : 0), a.width()),
               std::min(c.height() + (wide ? bar : 0), a.height()));
}

// Centres the top-level window w with a frame of m in the area a, never
// with its top-left corner off the area.
void centre(QWidget* w, const QRect& a, QMargins m) {
  const QSize f = w->size().grownBy(m);
  w->move(std::max(a.x(), a.x() + (a.width() - f.width()) / 2),
          std::max(a.y(), a.y() + (a.height() - f.height()) / 2));
}

}  // namespace

// Within the available area with the frame as it is now; the frame kept
// inside the area.
void ScrollingWindow::refit() {
  QWindow* w = windowHandle();
  if (!w || !widget() || !screen()) return;
  const QMargins m = w->frameMargins();
  if (m == margins_) return;
  margins_ = m;
  const QRect a = screen()->availableGeometry();
  bool scrolls = false;
  const QSize fitted = scrolledsize(
      widget()->size(), QSize(a.width() - m.left() - m.right(), a.height() - m.top() - m.bottom()),
      bar_, scrolls);
  if (fitted != size()) setFixedSize(fitted);
  const QSize f = fitted.grownBy(m);
  const QPoint at = pos();  // the frame's top-left corner
  const QPoint inside(std::clamp(at.x(), a.left(), std::max(a.left(), a.right() + 1 - f.width())),
                      std::clamp(at.y(), a.top(), std::max(a.top(), a.bottom() + 1 - f.height())));
  if (inside != at) move(inside);
}

class FormWidget : public SurfaceWidget {
 public:
  explicit FormWidget(TForm* form) : SurfaceWidget(nullptr), form_(form) {}

  // The window frame counts against the available area too, as far as the
  // window system tells it before the window is shown. The window is made
  // (not shown) here for that. true iff the client now scrolls.
  bool fitscreen(const QRect& available) {
    create();
    QMargins frame;
    if (QWindow* w = windowHandle()) frame = w->frameMargins();
    const QSize area(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool scrolls = false;
    const QSize fitted = scrolledsize(size(), area, bar, scrolls);
    if (!scrolls) return false;
    auto* top = new ScrollingWindow(form_, bar);
    top->setWindowTitle(windowTitle());
    top->setWindowIcon(windowIcon());
    top->setPalette(palette());
    top->setFont(font());
    top->setWidget(this);  // the client keeps its fixed size and place in the area
    setAutoFillBackground(false);  // every pixel is ours, as before
    top->setFixedSize(fitted);
    form_->applyflags();
    top->makewindow();
    return true;
  }

 protected:
  // A window manager tells its frame only once the window is on the
  // screen: a client that fits the area but not with that frame goes into
  // the scrolling window then (once, after the event under way).
  bool event(QEvent* e) override {
    const bool done = SurfaceWidget::event(e);
    const QEvent::Type t = e->type();
    if ((t == QEvent::Move || t == QEvent::Show || t == QEvent::WindowActivate) && isWindow() &&
        isVisible() && !latefit_ && form_->borderstyle_ == TBorderStyle::bsSingle && windowHandle() &&
        screen()) {
      const QMargins m = windowHandle()->frameMargins();
      const QRect a = screen()->availableGeometry();
      if (size().grownBy(m).width() > a.width() || size().grownBy(m).height() > a.height()) {
        latefit_ = true;
        QMetaObject::invokeMethod(this, [this] { fitlate(); }, Qt::QueuedConnection);
      }
    }
    return done;
  }
  void closeEvent(QCloseEvent* e) override {
    letgoall(form_);
    SurfaceWidget::closeEvent(e);
  }
  void changeEvent(QEvent* e) override {
    SurfaceWidget::changeEvent(e);
    if (isWindow()) staynormal(this, e, form_->borderstyle_ == TBorderStyle::bsSingle);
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
  void fitlate() {
    if (!isWindow() || !isVisible() || !screen() || form_->Destroying()) return;
    const QRect a = screen()->availableGeometry();
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (!fitscreen(a)) return;
    QWidget* top = window();
    if (form_->position_ == TPosition::poScreenCenter) centre(top, a, m);
    show();
    top->show();
    top->activateWindow();
  }
  bool latefit_ = false;  // fitted again once already
  TForm* form_;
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
  delete widget_->window();  // the scrolling window, when there is one, holds the client
}

std::string TForm::Caption() const { return widget_->windowTitle().toStdString(); }
void TForm::SetCaption(const std::string& text) {
  widget_->setWindowTitle(qstr(text));
  widget_->window()->setWindowTitle(qstr(text));
}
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
  QWidget* top = widget_->window();
  const bool visible = top->isVisible();
  top->setWindowFlags(f);
  if (visible) top->show();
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

// The first time it is shown: a fixed-size form too big for the screen's
// available area goes into a scrolling window that fits it, and the window
// is centred when asked, never with its top-left corner off the screen.
void TForm::Show() {
  if (!shown_) {
    QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    QWidget* top = widget_;
    if (screen && borderstyle_ == TBorderStyle::bsSingle) {
      static_cast<FormWidget*>(widget_)->fitscreen(screen->availableGeometry());
      top = widget_->window();
    }
    if (screen && position_ == TPosition::poScreenCenter)  // the frame as far as it is known
      centre(top, screen->availableGeometry(),
             top->windowHandle() ? top->windowHandle()->frameMargins() : QMargins());
  }
  shown_ = true;
  QWidget* top = widget_->window();
  widget_->show();
  top->show();
  top->activateWindow();
}

QWidget* TForm::Window() const { return widget_->window(); }

void TForm::Close() { widget_->window()->close(); }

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
  widget_->window()->hide();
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
