// Origin rulers: the strips Hbox (under the drawing area, Tag 1) and Vbox
// (to its right, Tag 2) show the world origin as a blue disc and move it in
// steps of 40 pixels when pressed or dragged. One set of handlers serves
// both strips; the strip's Tag chooses the axis.
#include <string>

#include "window/Unit1.h"
#include "window/layout.h"

namespace {
using forms::TMouseButton;
using forms::TObject;
using forms::TPaintBox;
using forms::TShiftState;
using graphics::TRect;
}  // namespace

namespace Unit1 {

namespace {

constexpr std::int16_t minorigin = layout::minorigin;
constexpr std::int16_t maxoriginx = layout::maxoriginx;
constexpr std::int16_t maxoriginy = layout::maxoriginy;
// The disc is 16 pixels across, centred on the origin's column or row.
constexpr int discradius = 8;
constexpr int stripthickness = 16;

TRect xdiscbox(std::int16_t x) {
  return graphics::Rect(x - discradius, 0, x + discradius, stripthickness);
}
TRect ydiscbox(std::int16_t y) {
  return graphics::Rect(0, y - discradius, stripthickness, y + discradius);
}

std::int16_t clampsnap(std::int16_t v, std::int16_t hi) {
  if (v < minorigin) v = minorigin;
  if (v > hi) v = hi;
  return snap40(v);
}

// Wipes the disc at the old origin and draws it at the new one.
void drawmarker(TPaintBox* strip, std::int16_t from, std::int16_t to, TRect (*box)(std::int16_t)) {
  graphics::TCanvas* c = strip->Canvas();
  c->Brush.Color = graphics::clWhite;
  c->Brush.Style = graphics::TBrushStyle::bsSolid;
  c->FillRect(box(from));
  c->Pen.Color = graphics::clBlue;
  c->Brush.Color = graphics::clBlue;
  c->Ellipse(box(to));
}

int tagof(TObject* sender) {
  const auto* control = dynamic_cast<const forms::TControl*>(sender);
  return control ? control->Tag : 0;
}

// The pointer position along the strip, as the origin it asks for. A
// coordinate outside 16 bits (a drag carried far away) is a range error.
void followpointer(TObject* sender, int x, int y) {
  switch (tagof(sender)) {
    case 1:
      movexmarker(snap40(platform::narrow<std::int16_t>(x)));
      break;
    case 2:
      moveymarker(snap40(platform::narrow<std::int16_t>(y)));
      break;
    default:
      break;
  }
}

}  // namespace

void clearruler(TPaintBox* strip) {
  graphics::TCanvas* c = strip->Canvas();
  c->Brush.Color = graphics::clWhite;
  c->Brush.Style = graphics::TBrushStyle::bsSolid;
  c->FillRect(graphics::Rect(0, 0, strip->Width(), strip->Height()));
}

void movexmarker(std::int16_t v) {
  const origin from = currentorigin();
  originx = clampsnap(v, maxoriginx);
  showorigin(from, true, false);
}

void moveymarker(std::int16_t v) {
  const origin from = currentorigin();
  originy = clampsnap(v, maxoriginy);
  showorigin(from, false, true);
}

void showorigin(origin from, bool x, bool y) {
  if (x) drawmarker(Form1->Hbox, from.x, originx, xdiscbox);
  if (y) drawmarker(Form1->Vbox, from.y, originy, ydiscbox);
}

}  // namespace Unit1

// OnPaint of Hbox and Vbox: a white strip with the disc at the current origin.
void TForm1::HboxPaint(TObject* Sender) {
  switch (Unit1::tagof(Sender)) {
    case 1:
      Unit1::clearruler(Hbox);
      Unit1::showorigin(Unit1::currentorigin(), true, false);
      break;
    case 2:
      Unit1::clearruler(Vbox);
      Unit1::showorigin(Unit1::currentorigin(), false, true);
      break;
    default:
      break;
  }
}

// OnMouseDown of Hbox and Vbox: any button starts a drag and moves the origin.
// The message line shows the horizontal origin for either strip.
void TForm1::HboxMouseDown(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  Unit1::rulerdrag = true;
  Unit1::followpointer(Sender, X, Y);
  Unit1::redrawall();
  Unit1::setmsg(std::to_string(Unit1::originx));
}

// OnMouseMove of Hbox and Vbox: while a drag is on, every move redraws,
// also when the origin stays where it was.
void TForm1::HboxMouseMove(TObject* Sender, TShiftState, int X, int Y) {
  if (!Unit1::rulerdrag) return;
  Unit1::followpointer(Sender, X, Y);
  Unit1::redrawall();
}

// OnMouseUp of Hbox and Vbox.
void TForm1::HboxMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  Unit1::rulerdrag = false;
}
