// Exact predicates on the stored singles of a polygon, and where their
// answers differ from the engine's check.
//
// The check decides with rounded arithmetic: it builds each edge from the
// rounded difference of its corners, counts a meeting point within 1e-6 of
// an edge's end as on it, passes over every pair of lines it finds parallel
// (so a collinear overlap is never reported), and takes the orientation from
// a sum of rounded angles. The predicates here decide the same questions on
// the segments between the stored corners themselves, exactly: a sign is
// first taken from double arithmetic where an error bound proves it right,
// and otherwise from MPFR at the precision the exact value needs (a
// difference of two singles needs up to 277 bits, a product of two
// differences about 560). Repeated corners are compared exactly by the check
// already and never differ, so they are not looked at again.
//
// Nothing here reads or changes the engine's variables except
// engineverdict(), which only reads the last step's code and place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "engine/polygon.h"

namespace exact {

using poly_unit::cornerspan;
using poly_unit::fpoint;

// The sign of (b - a) x (c - a), exactly: +1 when c lies left of the line
// from a to b, -1 right of it, 0 on it.
int orientation(fpoint a, fpoint b, fpoint c);

// How two closed segments share points.
struct meeting {
  enum kind { apart, point, overlap };
  kind what = apart;
  fpoint a{};  // point: the meeting point; overlap: one end of the shared stretch
  fpoint b{};  // overlap: its other end (a before b in x, then in y)
  // point: true when a is the meeting point exactly (a corner on the other
  // segment); false for a crossing, whose point is a rounded to singles.
  bool exactpoint = false;
};

// Whether the segments a0-a1 and b0-b1 share a point, exactly; touching
// counts, and so does a collinear overlap.
meeting segmentsmeet(fpoint a0, fpoint a1, fpoint b0, fpoint b1);

// The sign of the exact signed area of the closed list pts[0..n-1] (n counts
// the closing copy): +1 counter-clockwise, -1 clockwise, 0 none.
int areasign(const fpoint* pts, int n);
// The exact signed area (half the shoelace sum), rounded to the nearest
// double; its sign is the exact one.
double signedarea(const fpoint* pts, int n);
// The same for a list of any length.
int areasign(cornerspan pts);
double signedarea(cornerspan pts);

// What the engine's check decided about a polygon.
struct verdict {
  int status = poly_unit::status_ok;  // the step's code, 0 to 6 (0 and 6: the validation passed)
  int first = 0;   // code 5: the two edges (1-based) the check found meeting
  int second = 0;
};

// The verdict of the engine's last offset step: polystatus, and for code 5
// the two edges its refusal place names.
verdict engineverdict();
// The verdict of a step's code and its refusal place (a sized engine's
// polystatus() and refusal()).
verdict verdictof(std::uint8_t code, const poly_unit::refusalplace& place);

// Every way the exact answers differ from the check's verdict on the closed
// list pts[0..n-1], as short sentences in the check's order of pairs:
//  - codes 0, 3 and 6 (the check found no meeting edges): each pair of
//    edges that are not neighbours and meet exactly, at a point ("the check
//    found no meeting edges; exactly, edge 3 meets edge 7 at 1 2") or along
//    a stretch ("...; exactly, edges 1 and 3 overlap from 1 0 to 2 0");
//  - code 5: the check's pair when it does not meet exactly ("the check
//    found edge 1 meets edge 3; exactly, they do not meet"), and each pair
//    before it in the check's order that meets exactly ("the check found
//    edges 1 and 3 apart; exactly, ...");
//  - codes 0, 3 and 6, when exactly no two edges meet (the polygon is
//    simple, or a triangle folded onto one line): the check's whole turn
//    against the exact signed area: a turn of one sign and an area of the
//    other, a full turn with no area, or a turn other than +-360 for a
//    polygon that exactly turns once.
// Codes 1, 2 and 4 give nothing: those checks are exact already.
std::vector<std::string> disagreements(const fpoint* pts, int n, const verdict& v);

// The lines the stepper prints: "  exact: TEXT\n" for each disagreement.
std::string exactlines(const std::vector<std::string>& texts);

// The first disagreements, in their order, and how many more there are.
struct disagreementlist {
  std::vector<std::string> listed;
  std::uint64_t more = 0;
};

// The same disagreements for a closed list of any length, at most cap of
// them listed and the rest counted. The pairs of edges come through an
// index of the segments' exact boxes, which holds every pair that shares a
// point; the exact predicates decide each of them, in the check's order.
// On a ring whose edges are short against it (an outline, a spiral, a comb)
// the cost grows as n log n: 2 to 3 ms at 10^4 corners, 18 to 29 ms at 10^5
// (bench/exact, exact_scale_bench), where comparing every pair takes 157 ms
// at 10^4. For up to maxpoints points the listed lines are those above.
disagreementlist disagreements(cornerspan pts, const verdict& v, std::uint64_t cap);

// exactlines of the listed ones, then "  exact: K more\n" when K > 0.
std::string exactlistlines(const disagreementlist& all);

}  // namespace exact
