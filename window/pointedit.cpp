// Point list editing and the points table: insert the pointer position as a
// vertex, delete a vertex, find the vertex under the pointer, tell whether
// the polygon is closed. Every edit keeps the table in step with the list:
// row r shows vertex r.
#include <cstdlib>

#include "window/Unit1.h"

namespace Unit1 {

namespace {

using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;

// A vertex is under the pointer when it lies less than this many pixels
// away in each axis: a 7 x 7 square, not a distance.
constexpr int hitreach = 4;

forms::TStringGrid* grid() { return Form1->pointsgrid; }

// true iff vertex i's pixel position lies within the hit square around the pointer
bool underpointer(int i) {
  const graphics::TPoint p = pointtopixel(pointlist[i]);
  return std::abs(mousex - p.X) < hitreach && std::abs(mousey - p.Y) < hitreach;
}

void writerow(int row) {
  grid()->SetCells(1, row, coordtext(pointlist[row].x));
  grid()->SetCells(2, row, coordtext(pointlist[row].y));
}

void clearrow(int row) {
  grid()->SetCells(1, row, "");
  grid()->SetCells(2, row, "");
}

}  // namespace

// Inserts the pointer position as vertex index (1..pointcount+1); the ones
// from index on move up a slot. No capacity test: on a full list
// (maxpoints vertices) the access one slot beyond it raises the range
// error before anything has moved.
void insertpoint(std::uint16_t index) {
  if (pointcount > 0 && index <= pointcount) {
    for (int j = pointcount; j >= index; --j) pointlist[j + 1] = pointlist[j];
  }
  pointlist[index] = fpoint{pixeltoworldx(platform::narrow<std::int16_t>(mousex)),
                            pixeltoworldy(platform::narrow<std::int16_t>(mousey))};
  pointcount = platform::narrow<std::uint8_t>(pointcount + 1);
  for (int r = 1; r <= pointcount; ++r) writerow(r);
}

// Deletes vertex hotpoint, or the last one when hotpoint is 0 or beyond the
// list. A single vertex left over goes as well. Redraws everything and
// empties the message line; on an empty list it does nothing at all.
// hotpoint keeps the index that was deleted.
void deletepoint() {
  if (pointcount == 0) return;
  if (hotpoint == 0) hotpoint = pointcount;
  for (int i = hotpoint; i <= pointcount - 1; ++i) {
    pointlist[i] = pointlist[i + 1];
    // The texts move as they are, not formatted again.
    grid()->SetCells(1, i, grid()->Cells(1, i + 1));
    grid()->SetCells(2, i, grid()->Cells(2, i + 1));
  }
  pointlist[pointcount] = fpoint{0.0f, 0.0f};
  clearrow(pointcount);
  pointcount = static_cast<std::uint8_t>(pointcount - 1);
  if (pointcount == 1) {
    pointcount = 0;
    pointlist[1] = fpoint{0.0f, 0.0f};
    clearrow(1);
  }
  plotpolygon();
  flushbase();
  flushview();
  setmsg("");
}

bool pickinlist() { return hotpoint >= 1 && hotpoint <= pointcount; }

// The last vertex wins over the first, so the shared point of a closed
// polygon picks the closing vertex. Inner vertices are never picked.
void pickendpoint() {
  hotpoint = 0;
  if (pointcount == 0) return;
  if (underpointer(pointcount)) {
    hotpoint = pointcount;
    return;
  }
  if (underpointer(1)) hotpoint = 1;
}

// The lowest index wins, so the shared point of a closed polygon picks 1.
void pickpoint() {
  hotpoint = 0;
  for (int i = 1; i <= pointcount; ++i) {
    if (underpointer(i)) {
      hotpoint = static_cast<std::uint16_t>(i);
      return;
    }
  }
}

// true iff the stored singles of the first and the last vertex are equal;
// needs a vertex (an empty list raises the range error).
bool lastisfirst() {
  const fpoint& first = pointlist[1];
  const fpoint& last = pointlist[pointcount];
  return first.x == last.x && first.y == last.y;
}

void cleartable() {
  for (int r = 1; r <= poly_unit::maxpoints; ++r) clearrow(r);
  grid()->SetCol(1);
  grid()->SetRow(1);
}

void filltable() {
  cleartable();
  for (int r = 1; r <= pointcount; ++r) writerow(r);
}

}  // namespace Unit1
