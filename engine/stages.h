// The offset step's stages over storage the caller owns, for the engine's
// own use: the window's engine runs them on its 40 slots, a sized engine on
// its buffers. One body of arithmetic for both, so a ring of up to 40
// corners gives the same bits in either. Nothing here touches a variable of
// the module: every stage reads and writes only what it is handed.
#pragma once

#include <cstdint>

#include "engine/poly_unit.h"

namespace poly_unit::stages {

// Where the last call of the meeting rule left its answer: the window keeps
// it in isect_ok, isect_s and isect_t, a sized engine in its own fields.
struct meetrefs {
  std::uint8_t& ok;
  float& s;
  float& t;
};

// The meeting rule with its answer kept: ok := 1 and the parameters, or
// ok := 0 for parallel lines (the parameters keep the last meeting point).
inline void intersect(meetrefs m, const edgerec& a, const edgerec& b) {
  m.ok = linesmeet(a, b, m.s, m.t) ? 1 : 0;
}

// Four-wide loads may read three entries past the last one: every scratch
// row has room for that many more than the ring's corners.
constexpr std::uint32_t lanes = 4;

// Room the checks work in, each row at least count + lanes - 1 entries long
// (count the ring's corners with the closing copy).
struct scratch {
  float* px;
  float* py;
  float* lox;
  float* hix;
  float* loy;
  float* hiy;
  std::uint32_t* order;  // count entries; for the sorted repeated-corner check
};

// The ring the step works on.
struct work {
  fpoint* points;          // count corners, the closing copy counted
  std::uint32_t count;
  std::uint32_t capacity;  // the most corners the storage holds
  edgerec* edges;          // room for count - 1
  std::uint32_t edgecount; // set by the edge table
  fpoint* before;          // room for count: the corners before the move
  fpoint* moved;           // room for count: a collapse's moved corners
  scratch room;
  meetrefs meet;
  refusalplace& refusal;
  long double distance;
  // Corners above this many are checked for repeats by sorting, not pairwise.
  std::uint32_t pairwiselimit;
  // The meeting-edges check over edges[0..edgecount-1]: the first pair of
  // edges (0-based, i < j) that meets by the rule, in the pairwise order.
  bool (*firstmeeting)(const work& w, std::uint32_t& first, std::uint32_t& second);
  void* owner;  // whose storage the check may use besides the rows
};

// The stages, in the order the step runs them. Each returns the code of its
// verdict (status_ok when it passes) and notes the refusal's place.
std::uint8_t checkshape(const work& w);
void buildedges(work& w);
std::uint8_t checkedges(const work& w);
// The whole turn of the edge table, in whole degrees.
float wholeturn(const work& w);

// Every pair of edges that are not neighbours, in the pairwise order, each
// pair whose boxes overlap tested by the meeting rule; true at the first
// that meets. (The boxes are a proven filter; see the proof in stages.cpp.)
bool pairwisemeeting(const edgerec* e, std::uint32_t count, const scratch& room, meetrefs meet,
                     std::uint32_t& first, std::uint32_t& second);
// The same over the work's edge table.
bool pairwisemeeting(const work& w, std::uint32_t& first, std::uint32_t& second);

// The moved corners keep the polygon's shape (see poly_unit::keepsshape);
// on false the refusal notes the area and why.
bool keepsshape(const fpoint* before, const fpoint* after, std::uint32_t n, float total,
                refusalplace& refusal);

// The timed stretch: the validation and, for a valid polygon, the offset.
// Returns the code; the corners are moved in place, or left as they were.
std::uint8_t offsetstep(work& w, bool expand);

// After a code 5, outside the timed stretch: where the two edges the
// refusal names meet, into refusal.a.
void notemeetingpoint(const edgerec* e, refusalplace& refusal);

}  // namespace poly_unit::stages
