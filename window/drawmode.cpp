// The drawing area's pointer handlers and draw mode. The handlers snap the
// pointer to a 10 pixel grid with a 10 pixel hysteresis, show its world
// position and hand the event to the current mode. Draw mode starts a
// polygon on an empty drawing, extends it from either end vertex with a
// press-drag-release (a rubber band follows the pointer meanwhile), closes
// it by releasing on the other end and deletes an end vertex by releasing
// on the one the gesture started from.
#include <cstdlib>

#include "window/Unit1.h"
#include "window/history.h"
#include "window/layout.h"

namespace {
using forms::TMouseButton;
using forms::TObject;
using forms::TShiftState;
using graphics::TPoint;
using poly_unit::pointcount;
using poly_unit::pointlist;
}  // namespace

namespace Unit1 {

namespace {

// The drawing area's last pixel column and row.
constexpr int maxx = layout::areawidth - 1;
constexpr int maxy = layout::areaheight - 1;
// The pointer grid; the position also only moves once the pointer is a
// whole step away from the last accepted one.
constexpr int snapstep = 10;
constexpr const char* fulltext = "puntenlijst is vol";

int snap(int v) { return (v + snapstep / 2) / snapstep * snapstep; }

// The event to the current mode. After every event, in either mode and
// whatever it did, the sprite is drawn again at the pointer.
void dispatch() {
  if (editmode == drawmode)
    drawmodeevent();
  else
    modifymodeevent();
  drawpointer();
}

// Release after a drag: on the anchor itself it deletes the anchor;
// elsewhere it adds the pointer position beyond the anchor's end, which on
// the other end vertex closes the polygon.
void finishdrag(TPoint p) {
  dragstate = idle;
  const std::uint16_t b = hotpoint;
  if (!pickinlist()) {
    // The anchor went while dragging: only wipe the rubber band.
    flushbase();
    flushview();
  } else {
    pickendpoint();
    if (hotpoint == b) {
      deletepoint();
    } else if (pointcount >= poly_unit::maxpoints) {
      // The list was filled while dragging (a reload): refuse as a press does.
      setmsg(fulltext);
      flushbase();
      flushview();
    } else {
      drawsegment(basebmp, pointtopixel(pointlist[b]), p, graphics::clBlack);
      markbase(lastrect);
      drawmarker(basebmp, p);
      markbase(lastrect);
      // Also wipes the last rubber band: its rectangle is still marked on base.
      flushbase();
      flushview();
      if (b == pointcount)
        insertpoint(static_cast<std::uint16_t>(pointcount + 1));
      else
        insertpoint(1);
    }
  }
  if (pointcount == 1) {
    deletepoint();
    hotpoint = 0;
  }
  // The sprite shows at once whether the gesture can go on from here.
  pickendpoint();
}

}  // namespace

void drawmodeevent() {
  const TPoint p = graphics::Point(mousex, mousey);
  switch (mouseevent) {
    case evmove:
      if (dragstate == idle) {
        pickendpoint();
      } else if (dragstate == pressed) {
        dragstate = dragging;  // the band starts with the next move
      } else {
        flushbase();  // wipes the previous band
        if (pickinlist()) {
          drawsegment(viewbmp, pointtopixel(pointlist[hotpoint]), p, graphics::clBlack);
          markboth(lastrect);
        }
        flushview();
      }
      break;
    case evpress:
      // No hit test here: the last move's pickendpoint chose the vertex.
      if (dragstate != idle) break;
      if (pointcount == 0) {
        insertpoint(1);
        hotpoint = 1;
        drawmarker(basebmp, p);
        markbase(lastrect);
        flushbase();
        flushview();
        dragstate = pressed;
      } else if (pointcount >= poly_unit::maxpoints) {
        setmsg(fulltext);
      } else if (hotpoint != 0 && pickinlist()) {
        dragstate = pressed;
      }
      break;
    case evrelease:
      if (dragstate == dragging) {
        finishdrag(p);
      } else {
        // A click on an empty drawing takes its vertex away again. The
        // pick is dropped after the deletion, which would leave it on the
        // deleted index, so the no-vertex sprite shows.
        const bool started = dragstate == pressed;
        dragstate = idle;
        if (started && pointcount == 1) deletepoint();
        hotpoint = 0;
      }
      break;
    default:
      break;
  }
}

}  // namespace Unit1

using namespace Unit1;

// OnMouseMove of PaintBox1. Positions outside the drawing area (the pointer
// is captured while a button is held) are dropped entirely. In modify mode
// Shift takes the position pixel by pixel.
void TForm1::PaintBox1MouseMove(TObject*, TShiftState Shift, int X, int Y) {
  if (X < 0 || Y < 0 || X > maxx || Y > maxy) return;
  if (!(editmode != drawmode && (Shift & forms::ssShift) != 0)) {
    if (std::abs(X - prevx) < snapstep && std::abs(Y - prevy) < snapstep) {
      X = prevx;
      Y = prevy;
    } else {
      X = snap(X);
      Y = snap(Y);
    }
  }
  xposlabel->SetCaption(coordtext(pixeltoworldx(static_cast<std::int16_t>(X))));
  yposlabel->SetCaption(coordtext(pixeltoworldy(static_cast<std::int16_t>(Y))));
  mousex = X;
  mousey = Y;
  mouseevent = evmove;
  dispatch();
  // Written last: the sprite is wiped at the previous position meanwhile.
  prevx = X;
  prevy = Y;
}

// OnMouseDown of PaintBox1: any button, acting at the last accepted move
// position rather than where the press was reported. A gesture that starts
// here is one action of the history.
void TForm1::PaintBox1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  mouseevent = evpress;
  if (dragstate == idle) historybefore();
  dispatch();
}

// OnMouseUp of PaintBox1: any button, at the last accepted move position.
// The gesture it ends, if any, is recorded, also when an error cuts it short.
void TForm1::PaintBox1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  mouseevent = evrelease;
  const bool gesture = dragstate != idle;
  const historykind kind = editmode == 0 ? historykind::draw : historykind::modify;
  try {
    dispatch();
  } catch (...) {
    if (gesture) historyafter(kind);
    throw;
  }
  if (gesture) historyafter(kind);
}
