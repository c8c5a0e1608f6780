// Drawing layers and plot. Nothing reaches the drawing area on the screen
// but rectangle copies from the view layer and the pointer sprite.
// Committed drawing goes into the base layer; transient overlays (rubber
// bands) go into the view layer and are marked on both, so that the next
// flushbase wipes them with clean base pixels. Each layer keeps the one
// rectangle changed since its last copy onwards, grown by union.
#include <algorithm>
#include <memory>

#include "window/Unit1.h"
#include "window/layout.h"
#include "window/marks.h"

namespace {
using forms::TObject;
using graphics::Rect;
using graphics::TBitmap;
using graphics::TCanvas;
using graphics::TColor;
using graphics::TPoint;
using graphics::TRect;
using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;
}  // namespace

namespace Unit1 {

// The window owns both layers from FormCreate to FormDestroy.
TBitmap* basebmp = nullptr;
TBitmap* viewbmp = nullptr;

namespace {

using layout::areaheight;
using layout::areawidth;

// The ruling: a line every 20 pixels, the darker ones on multiples of 40
// (one world unit), where the axes also lie.
constexpr int gridstep = 20;
constexpr TColor backgroundcolour = 0xF0FFFF;
constexpr TColor unitlinecolour = 0xFFC0C0;
constexpr TColor halflinecolour = 0xFFE0E0;
// The sprite is 10 x 10 with its centre at (4, 4).
constexpr int spritecentre = 4;
constexpr int spritesize = 10;

TColor gridcolour(int v) { return v % 40 == 0 ? unitlinecolour : halflinecolour; }

TCanvas* screen() { return Form1->PaintBox1->Canvas(); }

}  // namespace

// The bounds of a segment from (x1, y1) to (x2, y2) drawn two pixels wide:
// one pixel beyond the smaller end, up to and including the larger end.
TRect spanrect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return Rect(std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 1, std::max(y1, y2) + 1);
}

// No rectangle counts as empty here: every edge takes part.
TRect unionrect(const TRect& a, const TRect& b) {
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom));
}

void markbase(const TRect& r) {
  basedirty = basedirtyset ? unionrect(r, basedirty) : r;
  basedirtyset = true;
}

void markview(const TRect& r) {
  viewdirty = viewdirtyset ? unionrect(r, viewdirty) : r;
  viewdirtyset = true;
}

void markboth(const TRect& r) {
  markbase(r);
  markview(r);
}

// One rectangle copy, however much was drawn since the last flush.
void flushbase() {
  if (!basedirtyset) return;
  viewbmp->Canvas()->CopyRect(basedirty, *basebmp->Canvas(), basedirty);
  markview(basedirty);
  basedirtyset = false;
}

// Drawing on the paint box's canvas outside a paint event shows at once.
void flushview() {
  if (!viewdirtyset) return;
  screen()->CopyRect(viewdirty, *viewbmp->Canvas(), viewdirty);
  viewdirtyset = false;
}

// ---- what a full redraw keeps from the last one ----
//
// The hold loop redraws the whole drawing twice per step. Two caches keep
// that to what the step changed; both are dropped by forgetplots, which
// resetstate calls. Measured with bench/holdloop, the hold of expand on the
// 39-gon (1000 over the median time between steps, CPU share of a core,
// time of a pass outside its wait), offscreen and under Xvfb:
//   both kept                14.15 and 13.99 steps/s, 3.6 and 4.5 %, 0.63 and 1.50 ms
//   without the ruling      13.84 and 13.74 steps/s, 5.7 and 6.6 %, 2.12 and 3.08 ms
//   without the plot memo   14.12 and 13.88 steps/s, 3.8 and 5.3 %, 0.79 and 2.01 ms
//
// The ruling: the background and the axes for one origin, drawn into a
// picture of its own when the origin moves and copied from there at every
// other call. The same pixels, and the copy passes over every tile the base
// layer still holds from the last one (the raster's same-place copy), so
// that a redraw only carries on what the plot drew over.
namespace {
struct Ruling {
  std::unique_ptr<TBitmap> picture;  // made at the first drawbackground
  bool drawn = false;
  std::int16_t axisx = 0, axisy = 0;
};
Ruling ruling;
}  // namespace

// Later lines cover earlier ones where they cross: horizontal grid lines
// over vertical ones, the axes over both; drawn into the ruling's picture
// when the origin is not the one it holds.
void drawbackground() {
  if (!ruling.picture) ruling.picture = std::make_unique<TBitmap>(areawidth, areaheight);
  TBitmap& background = *ruling.picture;
  if (!ruling.drawn || ruling.axisx != originx || ruling.axisy != originy) {
    TCanvas* c = background.Canvas();
    c->Brush.Style = graphics::TBrushStyle::bsSolid;
    c->Brush.Color = backgroundcolour;
    c->FillRect(Rect(0, 0, areawidth, areaheight));
    c->Pen.Width = 1;
    for (int x = 0; x < areawidth; x += gridstep) {
      c->Pen.Color = gridcolour(x);
      c->MoveTo(x, 0);
      c->LineTo(x, areaheight);
    }
    for (int y = 0; y < areaheight; y += gridstep) {
      c->Pen.Color = gridcolour(y);
      c->MoveTo(0, y);
      c->LineTo(areawidth, y);
    }
    c->Pen.Color = graphics::clBlue;
    c->MoveTo(0, originy);
    c->LineTo(areawidth, originy);
    c->MoveTo(originx, 0);
    c->LineTo(originx, areaheight);
    ruling.axisx = originx;
    ruling.axisy = originy;
    ruling.drawn = true;
  }
  TCanvas* c = basebmp->Canvas();
  c->CopyRect(Rect(0, 0, areawidth, areaheight), *background.Canvas(), Rect(0, 0, areawidth, areaheight));
  // The pen as the axes would have left it, drawn here.
  c->Pen.Width = 1;
  c->Pen.Color = graphics::clBlue;
  c->MoveTo(originx, areaheight);
  markbase(Rect(0, 0, areawidth, areaheight));
}

// Marks nothing: the caller marks lastrect on the layers it drew for.
void drawsegment(TBitmap* layer, TPoint a, TPoint b, TColor colour) {
  TCanvas* c = layer->Canvas();
  c->Pen.Width = 2;
  c->Pen.Color = colour;
  c->MoveTo(a.X, a.Y);
  c->LineTo(b.X, b.Y);
  lastrect = spanrect(a.X, a.Y, b.X, b.Y);
}

// A black 5 x 5 square centred on p; marks nothing.
void drawmarker(TBitmap* layer, TPoint p) {
  lastrect = Rect(p.X - 2, p.Y - 2, p.X + 3, p.Y + 3);
  TCanvas* c = layer->Canvas();
  c->Pen.Color = graphics::clBlack;
  c->Brush.Style = graphics::TBrushStyle::bsSolid;
  c->Brush.Color = graphics::clBlack;
  c->FillRect(lastrect);
}

namespace {

// The plot memo: what the last complete plot drew from, and what it left
// besides pixels.
struct Plot {
  bool done = false;
  std::uint64_t basewrite = 0;  // the base layer's last write: the plot's own
  std::int16_t ox = 0, oy = 0;
  poly_unit::slotpolygon list, snapshot;
  TRect lastrect;
  graphics::TPen pen;
  graphics::TBrush brush;
  TPoint penpos;
};
Plot lastplot;

// What a plot draws from: the corners of the list (slot 1 even for an
// empty list, whose marker is drawn), and the snapshot's corners.
poly_unit::cornerspan drawn(const poly_unit::slotpolygon& p) {
  return {p.slots, std::max<std::uint32_t>(p.count, 1)};
}

// A plot now would draw what the last one drew, onto the very pixels it
// left: the same vertices (bit for bit) and origin, and nothing has written
// on the base layer since.
bool sameplot() {
  const Plot& p = lastplot;
  if (!p.done || p.basewrite != basebmp->LastWrite() || p.ox != originx || p.oy != originy) return false;
  const poly_unit::slotpolygon list = poly_unit::currentpolygon();
  const poly_unit::slotpolygon snapshot = model::snapshot();
  return p.list.count == list.count && poly_unit::samecorners(drawn(p.list), drawn(list)) &&
         poly_unit::samecorners(p.snapshot.corners(), snapshot.corners());
}

void rememberplot() {
  Plot& p = lastplot;
  const TCanvas* c = basebmp->Canvas();
  p.basewrite = basebmp->LastWrite();
  p.ox = originx;
  p.oy = originy;
  p.list = poly_unit::currentpolygon();
  p.snapshot = model::snapshot();
  p.lastrect = lastrect;
  p.pen = c->Pen;
  p.brush = c->Brush;
  p.penpos = c->PenPos();
  p.done = true;
}

}  // namespace

// The whole base layer from the vertex lists. The background has marked
// everything already. Vertex 1's marker is drawn even for an empty list, at
// whatever slot 1 holds. A vertex out of the pixel range stops the plot
// with a range error, leaving what was drawn so far.
//
// The hold loop plots twice per step, the second time from the same
// vertices: when nothing has been written on the base layer in between,
// that plot would put every pixel back as it is, so it only leaves what it
// leaves besides the pixels (the marked area, lastrect, the pen and brush).
void plotpolygon() {
  if (sameplot()) {
    markbase(Rect(0, 0, areawidth, areaheight));
    TCanvas* c = basebmp->Canvas();
    lastrect = lastplot.lastrect;
    c->Pen = lastplot.pen;
    c->Brush = lastplot.brush;
    c->MoveTo(lastplot.penpos.X, lastplot.penpos.Y);
    return;
  }
  lastplot.done = false;  // until this plot is complete
  drawbackground();
  if (savedcount > 0) {
    TPoint from = pointtopixel(savedpoints[1]);
    for (int i = 2; i <= savedcount; ++i) {
      const TPoint to = pointtopixel(savedpoints[i]);
      drawsegment(basebmp, from, to, graphics::clGray);
      from = to;
    }
  }
  TPoint from = pointtopixel(pointlist[1]);
  drawmarker(basebmp, from);
  for (int i = 2; i <= pointcount; ++i) {
    const TPoint to = pointtopixel(pointlist[i]);
    drawsegment(basebmp, from, to, graphics::clBlack);
    drawmarker(basebmp, to);
    from = to;
  }
  rememberplot();
}

void forgetplots() {
  ruling.drawn = false;
  lastplot = Plot{};
}

void redrawall() {
  plotpolygon();
  flushbase();
  flushview();
}

// The sprite lives on the screen only: wipe it where the last move drew it
// (prevx, prevy still hold that position while a move is handled), then
// draw it centred on the pointer. Both are clipped to the drawing area.
void drawpointer() {
  const TRect r = Rect(prevx - spritecentre, prevy - spritecentre,
                       prevx - spritecentre + spritesize, prevy - spritecentre + spritesize);
  const TBitmap* sprite = hotpoint != 0 ? Form1->crsr2->Picture() : Form1->crsr1->Picture();
  screen()->CopyRect(r, *viewbmp->Canvas(), r);
  // Both images are transparent: white, their bottom-left colour, lets the
  // drawing show through.
  screen()->Draw(mousex - spritecentre, mousey - spritecentre, *sprite);
  pointersprite = spriterecord{sprite, mousex - spritecentre, mousey - spritecentre,
                               Form1->PaintBox1->Surface().LastWrite()};
}

}  // namespace Unit1

// OnPaint of PaintBox1: the whole view layer; the changed areas stay as they
// are and the sprite waits for the next pointer event. A paint that comes
// before the layers exist, or after they are freed, shows nothing new.
void TForm1::PaintBox1Paint(TObject*) {
  if (Unit1::viewbmp == nullptr) return;
  const TRect all = graphics::Rect(0, 0, layout::areawidth, layout::areaheight);
  PaintBox1->Canvas()->CopyRect(all, *Unit1::viewbmp->Canvas(), all);
}
