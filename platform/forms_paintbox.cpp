// The surface widget that shows a TBitmap (the form's and the paint box's
// screens), and the paint box.
//
// Drawing on a surface's canvas outside a paint event repaints the changed
// rectangle at once (a synchronous repaint that only copies the surface); a
// paint event from the platform runs OnPaint first, then copies.
#include <QPaintEvent>
#include <QPainter>

#include <QPaintEngine>
#include <QTransform>

#include <cstdint>
#include <cstring>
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

namespace {

// The copy the painter would make, row by row: when it paints straight onto
// an image of our own pixel format at scale 1, moved only, the exposed area
// (its system clip, in the image's pixels) receives the surface's pixels
// unchanged, and a memcpy of each row is what drawing the picture does.
bool copyplainly(QPainter& p, const QImage& image) {
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return false;
  auto* target = static_cast<QImage*>(device);
  if (target->format() != QImage::Format_RGB32 || target->devicePixelRatio() != 1.0) return false;
  const QTransform m = p.deviceTransform();
  if (m.type() > QTransform::TxTranslate) return false;
  const int dx = static_cast<int>(m.dx()), dy = static_cast<int>(m.dy());
  if (dx != m.dx() || dy != m.dy()) return false;
  const QRegion clip = engine->systemClip();
  const QRect bounds = image.rect().translated(dx, dy) & target->rect();
  const qsizetype from = image.bytesPerLine(), to = target->bytesPerLine();
  const uchar* src = image.constBits();
  uchar* dst = target->bits();
  for (const QRect& c : clip) {
    const QRect r = c & bounds;
    if (r.isEmpty()) continue;
    const std::size_t bytes = static_cast<std::size_t>(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
      std::memcpy(dst + y * to + r.left() * 4, src + (y - dy) * from + (r.left() - dx) * 4, bytes);
  }
  return true;
}

}  // namespace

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
  if (copyplainly(p, image)) return;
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
    // Read only: the writable pointer would count as a write of the surface.
    const std::uint32_t* from = static_cast<const TBitmap&>(*surface_).Bits();
    std::uint32_t* to = composed_.Bits();
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                             static_cast<std::size_t>(r.left());
      std::memcpy(to + at, from + at, static_cast<std::size_t>(r.width()) * 4);
    }
    const TRect a{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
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
