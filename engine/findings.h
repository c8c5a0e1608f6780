// Every fault of a polygon, for the user. The validation stops at the first
// fault it meets and names it (refusalwhere: the tooltip and the stepper's
// "  at:" line); the findings list them all, in the order the checks meet
// them:
//   1. too few points (fewer than 3; nothing else is looked at then);
//   2. the open ends (the last point differs from the first);
//   3. every pair of repeated corners, in the order of the check's pairs;
//   4. every pair of edges that are not neighbours and meet, by the check's
//      own rule and arithmetic, with their meeting point;
//   5. the whole turn, when the list is closed and the turn is not +-360;
//   6. after a step refused as a collapse: every edge that turned round
//      (or that the corners came out as no number), then the signed area.
// An open list gets 3 and 4 as the validation would find them if it went
// on: corners 1..n-1, edges 1..n-1, edge n-1 counted as neighbour of edge 1.
// So the finding that decided a refusal is always among them.
//
// They run outside the timed step, on copies, with the engine's own
// primitives (the edges, the meeting rule, the neighbour rule, the turn
// sum): they only read the engine's variables, never call intersectlines
// (which keeps its results in the engine) and never rebuild the edge table.
// Nothing they do changes a result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "engine/polygon.h"

namespace poly_unit {

enum class findingkind {
  toofewpoints,    // first: the point count
  notclosed,       // first: the last point's number; a: the first point, b: the last
  repeatedcorner,  // first < second: the two corners; a: their point
  meetingedges,    // first < second: the two edges; a: where they meet
  wrongturn,       // value: the whole turn in degrees (NaN: no number)
  turnedround,     // first: the edge, of the polygon before the step, that ran back
  nonumber,        // the moved corners came out as no number
  signedarea,      // value: the moved corners' signed area (half the shoelace sum)
};

struct finding {
  findingkind kind = findingkind::toofewpoints;
  int first = 0;
  int second = 0;
  fpoint a{};
  fpoint b{};
  double value = 0;
  bool expand = false;  // the collapse kinds: the step grew the polygon
};

// The edge table buildedges makes of pts[0..count-1] (count 1..maxpoints),
// written to edges[0..count-2], bit for bit: the same arithmetic on a copy.
void edgesof(const fpoint* pts, int count, edgerec* edges);

// The meeting rule itself is linesmeet (engine/primitives.h).

// The findings 1 to 5 of the list pts[0..count-1] (count 0..maxpoints), as
// if it were pointlist.
std::vector<finding> polygonfindings(const fpoint* pts, int count);

// The findings 6 of a step that collapsed: before and after the move, count
// points each (the closing copy included), with keepsshape's arithmetic.
std::vector<finding> collapsefindings(const fpoint* before, const fpoint* after, int count,
                                      bool expand);

// How many findings a step lists unless told otherwise.
constexpr std::uint64_t defaultmaxfindings = 1000;

// The first findings of a list, in their order, and how many more there are.
struct findinglist {
  std::vector<finding> listed;
  std::uint64_t more = 0;
};

// The same findings for a list of any length (the closing copy counted, up
// to 2^32 - 1 points): at most cap of them listed, the rest counted. The
// repeated corners are found by sorting and the meeting edges through the
// edge index (engine/edgeindex.h), which lists the same pairs in the same
// order as comparing every pair; the count of the rest is exact. For a list
// of up to maxpoints points the listed findings are those above. A ring of
// 10^5 corners takes 24 to 39 ms (bench/exact, exact_scale_bench).
findinglist polygonfindings(cornerspan pts, std::uint64_t cap);
// before and after hold the same count of points; the range error otherwise.
findinglist collapsefindings(cornerspan before, cornerspan after, bool expand, std::uint64_t cap);
// Appends more to all: listed while all has room under cap, counted after.
void appendfindings(findinglist& all, const findinglist& more, std::uint64_t cap);

// Every finding of the working polygon and, after a step refused as a
// collapse, of that step. Reads pointlist, pointcount and the last step's
// outcome; changes nothing.
std::vector<finding> findings();
// The same, at most cap of them listed.
findinglist findings(std::uint64_t cap);

// A finding in the words of the refusal places ("corners 2 and 5 are the
// same point (2, 0)", "edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)
// at (1, 1)").
std::string findingtext(const finding& f);

// One line "  finding: TEXT\n" per finding, in their order.
std::string findinglines(const std::vector<finding>& all);
// The same for the listed ones, then "  finding: K more\n" when K > 0.
std::string findinglistlines(const findinglist& all);

}  // namespace poly_unit
