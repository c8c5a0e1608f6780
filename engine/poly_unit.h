// Module poly_unit: the one working polygon, its validation and the timed
// offset step. No Qt, no window: the step reaches the window only through
// the two hooks below.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime.h"

namespace poly_unit {

// A vertex in world units; x grows to the right, y upwards.
struct fpoint {
  float x;
  float y;
};

// One edge: start point, vector to the next vertex, direction and length.
struct edgerec {
  float x;
  float y;
  float dx;
  float dy;
  float angle;
  float len;
};

constexpr int maxpoints = 40;

// The result codes of an offset step, held in polystatus; polymessages[code]
// is the text the user sees.
// "OK": the polygon passed every check and was offset.
constexpr std::uint8_t status_ok = 0;
// "insufficient points": fewer than 3 vertices.
constexpr std::uint8_t status_insufficientpoints = 1;
// "polygon not closed": the last vertex differs from the first.
constexpr std::uint8_t status_notclosed = 2;
// "wrong polygon": the total turn is not one full turn in whole degrees.
constexpr std::uint8_t status_wrongpolygon = 3;
// "duplicate point": two corners coincide.
constexpr std::uint8_t status_duplicatepoint = 4;
// "intersecting edges": two edges that are not neighbours meet.
constexpr std::uint8_t status_intersectingedges = 5;
// "polygon collapsed": the moved corners lost the polygon's shape; the move is undone.
constexpr std::uint8_t status_collapsed = 6;

extern platform::Array1<fpoint, maxpoints> pointlist;
extern std::uint8_t pointcount;
extern platform::Array1<edgerec, maxpoints> edgelist;
extern std::uint8_t edgecount;
extern std::uint8_t polystatus;
extern const platform::ArrayRange<const char*, status_ok, status_collapsed> polymessages;
extern std::uint8_t isect_ok;
extern float isect_s;
extern float isect_t;

// Where the last offset step was refused, noted by the check that refused
// (a few plain stores, inside the timed stretch); refusalwhere() words it.
struct refusalplace {
  int first = 0;           // the point count, a corner or an edge number
  int second = 0;          // the other corner or edge
  fpoint a{};              // the point or points concerned
  fpoint b{};
  float turn = 0;          // whole degrees
  long double area = 0;    // the moved corners' shoelace sum
  bool everyedge = false;  // every moved edge runs the other way
  bool nan = false;        // a moved corner is no number
  bool expand = false;
  fpoint moved[maxpoints]{};  // a collapse: the corners as moved, before the undo
};

// Everything the engine keeps from one step to the next, as one value: the
// variables above, the intersection state, the refusal's place and the
// last result's text. A default enginestate is the engine as the program
// starts it (every slot zero, no result). The window hooks are not part of
// it: they are the window's wiring, not the engine's state.
struct enginestate {
  platform::Array1<fpoint, maxpoints> pointlist;
  std::uint8_t pointcount = 0;
  platform::Array1<edgerec, maxpoints> edgelist;
  std::uint8_t edgecount = 0;
  std::uint8_t polystatus = 0;
  std::uint8_t isect_ok = 0;
  float isect_s = 0;
  float isect_t = 0;
  refusalplace refusal;
  std::string lastresult;
};

// The engine's state now; puts a saved state back; and back to the start.
enginestate savestate();
void restorestate(const enginestate& s);
void resetstate();

// Primitives.
float edgeangle(float dx, float dy);
float turnangle(float from, float to);
void intersectlines(const edgerec& first, const edgerec& second);
bool edgesadjacent(std::uint16_t i, std::uint16_t j);

// Validation stages.
void checkshape();
void buildedges();
void checkedges();
double totalturn();

// The turn test's arithmetic, a stage of the validation sequence: the sum of
// turns in radians times 180, divided by pi, in extended, then rounded half
// to even to a signed 64-bit integer and held as a single. The polygon makes
// one full turn exactly when the result's absolute value is 360.
float turndegrees(double sum);
// The rounding of that stage alone: degrees to the nearest signed 64-bit
// integer, half to even, held as a single; NaN when the value is no number
// or does not fit 64 bits (it then never equals 360).
float wholedegrees(long double degrees);

void shiftedge(edgerec& edge, bool toright);

// One validated, timed offset step; the window's only entry into the engine.
// A corner whose two moved edges are parallel (a corner on a straight run)
// meets them nowhere in particular; it moves with the line, to the start of
// its own moved edge: 0.025 straight out or in.
void offsetpolygon(bool expand);

// The timed stretch of offsetpolygon on its own: polystatus := 0, the
// validation sequence and, for a valid polygon, the offset. No counter
// readings, no text, no window operations (for benchmarks).
void offsetstep(bool expand);

// The offset step's last check, on its own (for benchmarks): true when the
// n moved corners `after` (the closing copy counted) keep the shape of the
// n corners `before` the step: their shoelace sum, in extended and in corner
// order, has the sign of the whole turn `total` (+360 or -360), not every
// edge runs the other way, and no NaN took part. A shrink past the
// polygon's collapse fails it; the step is then undone and refused with
// code 6.
bool keepsshape(const fpoint* before, const fpoint* after, int n, float total);

// The text the last offset step produced ("OK  time= 37 usecs", "wrong polygon" ...).
const std::string& resulttext();

// Where the last offset step was refused, in a short English phrase for the user
// (the message line's tooltip, the stepper's "  at: " line); empty after an OK step.
std::string refusalwhere();

// After a step refused as a collapse (polystatus 6): the pointcount corners
// as the step had moved them before it undid the move, and which way it
// moved; false, and nothing copied, after any other outcome.
bool collapsedcorners(fpoint* moved, bool& expand);

// The window's two operations the step ends with: the full redraw after a
// successful step, and setting the message line's text. Without them
// (nullptr, the default) the step's result is polystatus, resulttext() and pointlist.
using RedrawHook = void (*)();
using MessageHook = void (*)(const std::string& text);
void setwindowhooks(RedrawHook redraw, MessageHook message);

}  // namespace poly_unit
