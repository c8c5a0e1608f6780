// Modify mode: a vertex picked by pressing on it follows the pointer while
// the button is held. The edges at the old position are drawn grey into the
// base layer at the press; the edges to the pointer follow as a black
// rubber band on the view layer; the release redraws everything. A closed
// polygon stays closed when its first vertex moves. The number of vertices
// never changes here.
#include "window/Unit1.h"

namespace Unit1 {

namespace {

using graphics::TBitmap;
using graphics::TColor;
using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;

// The edges at the old position, drawn at the press.
constexpr TColor oldedgecolour = 0xA0A0A0;

void edge(TBitmap* bitmap, int from, int to, TColor colour) {
  drawsegment(bitmap, pointtopixel(pointlist[from]), pointtopixel(pointlist[to]), colour);
  markboth(lastrect);
}

// The vertex jumps to the pointer itself; the table row follows, and on a
// closed polygon vertex 1 takes the closing vertex along.
void movevertex() {
  flushbase();  // wipes the band of the previous move
  if (!pickinlist()) {
    flushview();
    return;
  }
  const bool closed = lastisfirst();
  const float x = pixeltoworldx(platform::narrow<std::int16_t>(mousex));
  const float y = pixeltoworldy(platform::narrow<std::int16_t>(mousey));
  pointlist[hotpoint] = fpoint{x, y};
  forms::TStringGrid* grid = Form1->pointsgrid;
  grid->SetCells(1, hotpoint, coordtext(x));
  grid->SetCells(2, hotpoint, coordtext(y));
  if (hotpoint == 1 && closed) {
    pointlist[pointcount] = fpoint{x, y};
    grid->SetCells(1, pointcount, grid->Cells(1, 1));
    grid->SetCells(2, pointcount, grid->Cells(2, 1));
  }
  drawrubberband(viewbmp, graphics::clBlack);
  flushview();
}

}  // namespace

void modifymodeevent() {
  switch (mouseevent) {
    case evmove:
      if (dragstate == idle)
        pickpoint();
      else if (dragstate == pressed)
        dragstate = dragging;  // the band starts with the next move
      else
        movevertex();
      break;
    case evpress:
      // No hit test here: the last move's pickpoint chose the vertex.
      if (dragstate == idle && hotpoint != 0 && pickinlist()) {
        drawrubberband(basebmp, oldedgecolour);
        flushbase();
        flushview();
        dragstate = pressed;
      }
      break;
    case evrelease: {
      // Without a move nothing changed: the grey edges stay until the next
      // full redraw.
      const bool moved = dragstate == dragging;
      dragstate = idle;
      hotpoint = 0;
      if (moved) redrawall();
      break;
    }
    default:
      break;
  }
}

// The edges that meet at vertex hotpoint, each marked on both layers. Only
// edges between vertices of the list are drawn: a lone vertex has none.
void drawrubberband(TBitmap* bitmap, TColor colour) {
  if (pointcount < 2 || !pickinlist()) return;
  if (hotpoint > 1 && hotpoint < pointcount) {
    edge(bitmap, hotpoint - 1, hotpoint, colour);
    edge(bitmap, hotpoint, hotpoint + 1, colour);
    return;
  }
  const bool closed = lastisfirst();
  if (hotpoint == 1 || closed) edge(bitmap, 1, 2, colour);
  if (hotpoint == pointcount || closed) edge(bitmap, pointcount - 1, pointcount, colour);
}

}  // namespace Unit1
