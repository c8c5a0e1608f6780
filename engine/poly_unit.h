// Module poly_unit: the window's working polygon, its validation and the
// timed offset step. No Qt, no window: the step reaches the window only
// through the two hooks below. The variables are references into one
// enginestate, the window's instance of the engine; the stepper runs the
// same stages on sized engines of its own (engine/sized.h).
#pragma once

#include <cstdint>
#include <string>

#include "engine/primitives.h"
#include "platform/runtime.h"

namespace poly_unit {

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

// Where the last offset step was refused, as a value: the code and what the
// check that refused noted (a few plain stores inside the timed stretch;
// the meeting point of code 5 is computed after it). Every field the code
// does not use is zero; an OK step leaves the whole record zero.
//   1: first = the point count
//   2: first = the point count; a = the first point, b = the last
//   3: turn = the whole turn in whole degrees (NaN: no number)
//   4: first < second = the two corners (1-based); a = their point
//   5: first < second = the two edges (1-based); a = where they meet
//   6: area = the moved corners' shoelace sum; everyedge = every moved edge
//      runs the other way; nan = a moved corner is no number; expand
struct refusalplace {
  std::uint8_t code = 0;
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  fpoint a{};
  fpoint b{};
  float turn = 0;
  long double area = 0;
  bool everyedge = false;
  bool nan = false;
  bool expand = false;
};

// Everything the engine keeps from one step to the next, as one value: the
// lists, the intersection state, the refusal's place, a collapse's moved
// corners, the last step's ticks and the last result's text. A default
// enginestate is the engine as the program starts it (every slot zero, no
// result). The window hooks are not part of it: they are the window's
// wiring, not the engine's state.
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
  fpoint moved[maxpoints]{};  // a collapse: the corners as moved, before the undo
  std::uint64_t ticks = 0;    // the last offsetpolygon's timed stretch
  std::string lastresult;
};

// The window's instance, and its variables by the names the window knows.
extern enginestate windowengine;
extern platform::Array1<fpoint, maxpoints>& pointlist;
extern std::uint8_t& pointcount;
extern platform::Array1<edgerec, maxpoints>& edgelist;
extern std::uint8_t& edgecount;
extern std::uint8_t& polystatus;
extern const platform::ArrayRange<const char*, status_ok, status_collapsed> polymessages;
extern std::uint8_t& isect_ok;
extern float& isect_s;
extern float& isect_t;

// The engine's state now; puts a saved state back; and back to the start.
enginestate savestate();
void restorestate(const enginestate& s);
void resetstate();

// The window's forms of the primitives: intersectlines keeps its answer in
// isect_ok, isect_s and isect_t; edgesadjacent numbers edges from 1 and
// takes the ring's size from edgecount.
void intersectlines(const edgerec& first, const edgerec& second);
bool edgesadjacent(std::uint16_t i, std::uint16_t j);

// Validation stages on the window's lists.
void checkshape();
void buildedges();
void checkedges();
double totalturn();

// The step's move of one edge, by the default distance.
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
// The same words for any code and record.
std::string refusalwhere(std::uint8_t code, const refusalplace& r);

// The message line's text of a step: the code's message, and for an OK step
// the time of its timed stretch, ticks of the counter ("OK  time= 37 usecs").
std::string resulttext(std::uint8_t code, std::int64_t ticks);

// The last offset step's refusal record, and the ticks of its timed stretch.
const refusalplace& lastrefusal();
std::uint64_t lastticks();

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
