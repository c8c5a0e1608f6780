// The surface widget that shows a TBitmap (the form's and the paint box's
// screens), and the paint box.
//
// Drawing on a surface's canvas outside a paint event repaints the changed
// rectangle at once (a synchronous repaint that only copies the surface); a
// paint event from the platform runs OnPaint first, then copies. The copy is
// the painter's: the surface's pixels drawn as an image, rectangle by
// rectangle of the exposed region.
#include <QPaintEvent>
#include <QPainter>

#include <memory>

#include "platform/forms_private.h"

namespace forms {

namespace {

// Paint events of our surface widgets under way. While one runs, canvas
// changes elsewhere only schedule a repaint: painting synchronously from
// inside another widget's paint would re-enter Qt's repaint manager.
int paintdepth = 0;

}  // namespace

// ---- SurfaceWidget ----

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent) {
  // We copy every pixel of the exposed area ourselves: no background
  // erase by Qt, and no repaint of the parent beneath us.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

void SurfaceWidget::changed(const TRect& r) { changed(std::vector<TRect>{r}); }

void SurfaceWidget::changed(const std::vector<TRect>& parts) {
  if (inpaint_ || !surface_ || !isVisible()) return;  // the paint event copies after OnPaint
  // The parts already form a region's bands: no two overlap or touch side
  // by side, and they run from top to bottom.
  rects_.clear();
  for (const TRect& r : parts) rects_.push_back(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
  QRegion q;
  q.setRects(rects_.data(), static_cast<int>(rects_.size()));
  q &= rect();
  if (q.isEmpty()) return;
  if (paintdepth > 0) {
    update(q);
    return;
  }
  blit_ = q;
  repaint(q);
  blit_ = QRegion();
}

void SurfaceWidget::platformrepaint() {
  if (!surface_) return;
  if (isVisible() && paintdepth == 0) {
    repaint();
  } else {
    runpaint(rect());
    if (isVisible()) update();
  }
}

void SurfaceWidget::showagain() {
  if (!surface_ || !isVisible()) return;
  if (paintdepth > 0) {
    again_ += rect();
    update();
    return;
  }
  blit_ = rect();
  repaint();
  blit_ = QRegion();
}

void SurfaceWidget::runpaint(const QRect& r) {
  inpaint_ = true;
  ++paintdepth;
  platformpaint(r);
  --paintdepth;
  inpaint_ = false;
}

void SurfaceWidget::paintEvent(QPaintEvent* e) {
  if (!surface_) return;
  const QRegion copies = blit_ + again_;
  const bool copyonly = !copies.isEmpty() && (e->region() - copies).isEmpty();
  again_ -= e->region();
  if (!copyonly) runpaint(e->rect());
  QPainter p(this);
  const QImage image = imageof(shown(e->rect()));
  for (const QRect& r : e->region()) p.drawImage(r.topLeft(), image, r);
}

// ---- TPaintBox ----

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
  // With an overlay: the surface's pixels of the area copied into a
  // picture of our own, and the overlay drawn over them there.
  const TBitmap& shown(const QRect& area) override {
    if (!box_->OnOverlay || (box_->Owner() && box_->Owner()->Destroying())) return *surface_;
    const int w = surface_->Width(), h = surface_->Height();
    if (composed_.Width() != w || composed_.Height() != h) composed_.SetSize(w, h);
    const QRect r = area & QRect(0, 0, w, h);
    if (r.isEmpty()) return *surface_;
    const TRect a{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    composed_.Canvas()->CopyRect(a, *surface_->Canvas(), a);
    // Counted as a paint under way: what the overlay asks for waits.
    ++paintdepth;
    guarded(box_, [&] { box_->OnOverlay(box_, a, composed_); });
    --paintdepth;
    return composed_;
  }
  void mousePressEvent(QMouseEvent* e) override { forwardpress(box_, e, 0); }
  // A second quick press arrives as a double-click: it is a press.
  void mouseDoubleClickEvent(QMouseEvent* e) override { forwardpress(box_, e, ssDouble); }
  void mouseMoveEvent(QMouseEvent* e) override { forwardmove(box_, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { forwardrelease(box_, e); }

 private:
  TPaintBox* box_;
  TBitmap composed_;  // what the screen shows while there is an overlay
};

TPaintBox::TPaintBox(TForm* owner)
    : TControl(owner, new PaintBoxWidget(this, parentof(owner))),
      surface_(std::make_unique<TBitmap>()) {
  auto* w = static_cast<PaintBoxWidget*>(widget_);
  w->setsurface(surface_.get());
  TCanvas* c = surface_->Canvas();
  c->OnChange = [w, c](const TRect&) { w->changed(c->ChangedParts()); };
}

// The surface follows the box's size; what it held stays in place.
void TPaintBox::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  surface_->SetSize(width, height);
}

TCanvas* TPaintBox::Canvas() { return surface_->Canvas(); }
const TBitmap& TPaintBox::Surface() const { return *surface_; }
void TPaintBox::Paint() { static_cast<PaintBoxWidget*>(widget_)->platformrepaint(); }
void TPaintBox::OverlayChanged() { static_cast<PaintBoxWidget*>(widget_)->showagain(); }

}  // namespace forms
