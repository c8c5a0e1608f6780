// The straightforward polygon engine, kept as the yardstick for the real
// one: the validation and offset loops written out plainly, every pair of
// edges tested in full, 1-based arrays, its own state. The equivalence test
// runs both on the same polygons and compares every stored single.
#pragma once

#include <cstdint>

#include "engine/poly_unit.h"

namespace reference {

using poly_unit::edgerec;
using poly_unit::fpoint;

struct state {
  fpoint pointlist[41] = {};  // element 0 unused
  int pointcount = 0;
  edgerec edgelist[41] = {};  // element 0 unused
  int edgecount = 0;
  int polystatus = 0;
  std::uint8_t isect_ok = 0;
  float isect_s = 0;
  float isect_t = 0;
  // The two corners that coincide (code 4) or the two edges that meet (5).
  int first = 0;
  int second = 0;
  // Calls of intersectlines whose tolerance moved a parameter to 0 or 1:
  // shows how often the snapping took part.
  long snaps = 0;
};

float edgeangle(float dx, float dy);
float turnangle(float from, float to);
void intersectlines(state& st, const edgerec& a, const edgerec& b);
bool edgesadjacent(const state& st, int i, int j);
void checkshape(state& st);
void buildedges(state& st);
void checkedges(state& st);
double totalturn(const state& st);
void shiftedge(edgerec& edge, bool toright);

// One offset step without the timing and the window: validation, then the
// offset of a valid polygon; st.polystatus holds the outcome.
void offsetpolygon(state& st, bool expand);

}  // namespace reference
