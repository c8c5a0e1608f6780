// The exact error of offset steps: each step's corners against the true
// offset of the polygon before it, and a run's final polygon against the
// start polygon moved by the whole distance. Computed with MPFR at 256 bits,
// outside any timed stretch; nothing here reads or changes the engine's
// variables (it calls only the engine's pure primitives).
//
// The true offset of a closed list of corners: each edge's line, through its
// two stored corners, moved by exactly K/40 world units (or K times the
// distance the user gave, as the decimal it was written in) along its unit
// normal (to the side the step moves), and each corner the meeting point of
// the moved lines of the edge that ends there and the edge that starts
// there. Where those two edges are exactly parallel (their exact cross
// product is 0) the corner is the exactly moved start point of its own edge,
// the rule the engine follows for the edges it finds parallel.
//
// Errors are in ulps of the polygon's scale: m is the largest magnitude of
// any exact coordinate of the true corners, u the spacing of singles at m
// (2^(e-23) for 2^e <= m < 2^(e+1); 2^-149 when m < 2^-126), and the error of
// a coordinate is |engine's single - exact value| / u. So 0.5 is as good as
// rounding the exact corner to singles.
#pragma once

#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "engine/polygon.h"

namespace exact {

using poly_unit::cornerspan;
using poly_unit::fpoint;

// The whole turn the engine's check finds for the closed list pts[0..n-1]
// (n counts the closing copy), in whole degrees: the same primitives, the
// same roundings and the same order of sums as the validation, so it equals
// the engine's own value bit for bit. Needs 2 <= n <= maxpoints.
float checkturn(const fpoint* pts, int n);
// The same for a list of any length (at least 2 points).
float checkturn(cornerspan pts);

// The step's distance: empty for 1/40 world unit (the window's pixel), or a
// decimal as the user wrote it, used exactly: digits with at most one point,
// then optionally e or E, a sign and up to 6 digits ("0.025", "1", "2.5e-3"),
// above zero. true iff distance is such a decimal.
bool exactdecimal(const std::string& distance);

// The side a step moves every edge: true to the right of travel, exactly
// when expand equals a counter-clockwise turn (turn > 0).
inline bool movesright(bool expand, float turn) { return expand == (turn > 0); }

// One true corner, rounded to the nearest extended (for tests and pictures).
struct exactpoint {
  long double x;
  long double y;
};

// The true offset of pts[0..n-1] by steps/40 (or steps times the distance)
// to the given side: n - 1
// corners (the closing copy is corner 1 and is not repeated). Empty when
// n < 3, n > maxpoints or an edge has length 0 (never so for a polygon the check
// passed).
std::vector<exactpoint> trueoffset(const fpoint* pts, int n, bool toright, long long steps,
                                   const std::string& distance = "");
// The same for a list of any length; each step moves by distance instead of
// 1/40 when it is given (empty again when it is not an exact decimal).
std::vector<exactpoint> trueoffset(cornerspan pts, bool toright, long long steps,
                                   const std::string& distance = "");

// The largest error of a step or a run.
struct measure {
  double ulps = 0;    // the largest error, rounded up to a double
  std::string text;   // the same with exactly two decimals, rounded up ("0.50")
  int corner = 0;     // the first corner (1-based) that has the largest error
};

// The error of one OK step (call it only after a step whose code is 0;
// refused steps carry no figure): before and after are the polygon before
// the step and the engine's result, n points each (the closing copy
// counted). The side comes from expand and the check's turn of before.
// False, and out untouched, when there is nothing to measure: n outside
// 3..maxpoints, a turn other than +-360 or an edge of length 0.
// Cost: about 0.05 ms for the 39-gon (bench/exact, exact_bench).
bool steperror(const fpoint* before, const fpoint* after, int n, bool expand, measure& out,
               const std::string& distance = "");
// The same for lists of any length (before and after of one count), by
// distance when it is given; false too for a distance that is not an exact
// decimal. The time grows as the corner count: about 12 ms for 10^4
// corners, 0.09 to 0.13 s for 10^5 (bench/exact, exact_scale_bench). The
// memory does not: each true corner is computed from its two edges and
// compared at once, and only those two edges' numbers are held (beside the
// check's turn, which needs the rows of edges the engine's check makes).
// Measured on the comb of 10^6 corners stepped three times by marendo-step
// --expand --steps 3 --exact: 541 MB at most resident when every true
// corner was held at once (366 bytes a corner, exact_scale_bench), 148 MB
// now, against 125 MB without --exact (the rest: the disagreements' index
// of boxes, which keeps them in its tree alone, and the stepper's copies of
// the rings). No time is lost:
// exact_scale_bench's step error at 10^5 corners takes 5 to 20 % less than
// before (0.09 to 0.13 s against 0.10 to 0.14 s on the four shapes).
bool steperror(cornerspan before, cornerspan after, bool expand, measure& out,
               const std::string& distance = "");

// The drift of a run of K >= 1 OK steps: the final polygon against the start
// polygon's edges moved by exactly K/40 each (what K exact steps give while
// every edge keeps its direction). False as for steperror, and for K < 1.
bool drift(const fpoint* start, const fpoint* final, int n, bool expand, long long steps,
           measure& out, const std::string& distance = "");
bool drift(cornerspan start, cornerspan final, bool expand, long long steps, measure& out,
           const std::string& distance = "");

// The text a measured step's line ends with: " exact=0.50@3".
std::string steptext(const measure& m);
// The line after the last step of a run, newline included:
// "  drift: 1.25@7 after 1000 steps\n" ("after 1 step" for one).
std::string drifttext(const measure& m, long long steps);

// MPFR keeps constants it has computed in caches of the thread that asked
// for them; a thread of its own that ran the exact check gives them back
// with this before it ends (the process's own thread need not).
void releasethreadcaches();

}  // namespace exact
