// The smallest reproducer: a failing ring shrunk to a case with the same
// outcome, every candidate judged by a caller's judge (the real engine, on
// an instance of its own).
//
// A case is its ring of corners with the closing copy left out, so that
// removing corner 1 removes both its copies and the ring closes again on
// the new first corner. A case is smaller than another when, in this order,
// it has fewer corners, fewer significant decimal digits in total (each
// coordinate counted in its shortest single decimal), fewer significant
// mantissa bits in total, or less distance from the origin (the sum of
// |x| + |y| over its corners). Every pass accepts a change only when it keeps
// the outcome and makes the case smaller, so the reduction ends.
//
// The passes, repeated until none changes anything:
//   1. corners removed by ddmin (complements of ever smaller chunks, down to
//      single corners), keeping at least 3 corners;
//   2. coordinates rounded to nearest at fewer significant digits: first
//      batches of coordinates at once, halving the batch on failure, then
//      each coordinate on its own, one digit at a time;
//   3. the same with significant mantissa bits;
//   4. the ring moved by whole units towards the origin, halving the move.
// The result is 1-minimal: removing any one corner (while 3 remain) loses
// the outcome, and so does rounding any one coordinate of 2 or more digits
// to one digit fewer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "engine/primitives.h"

namespace reduce {

using poly_unit::fpoint;

// A ring's corners, the closing copy left out.
using corners = std::vector<fpoint>;

// true iff the closed list (the corners and the first again) keeps the outcome
using judge = std::function<bool(const std::vector<fpoint>& closed)>;

// The corners as the closed list the engine takes: the first corner again at the end.
std::vector<fpoint> closed(const corners& c);
// The corners of a closed list (its last point, the closing copy, left out).
corners opened(const std::vector<fpoint>& closedlist);

// The significant decimal digits of v's shortest single decimal ("0.25": 2,
// "4e+06": 1, "1200": 2); 0 for zero and for what is not a finite number.
int digitsof(float v);
// The significant bits of v's significand, from its highest to its lowest
// set bit (1.0: 1, 0.75: 2, 0.1f: 24); 0 for zero and non-finite values.
int bitsof(float v);
// v rounded to nearest at k significant decimal digits (k >= 1), held as the
// nearest single.
float rounddigits(float v, int k);
// v rounded to nearest, ties to even, at k significant bits (k >= 1).
float roundbits(float v, int k);

struct measure {
  std::uint32_t corners = 0;
  std::uint64_t digits = 0;
  std::uint64_t bits = 0;
  long double distance = 0;
};
measure measureof(const corners& c);
// true iff a is smaller than b in the order above
bool smaller(const measure& a, const measure& b);

struct result {
  corners best;        // the smallest case found; the start when nothing kept the outcome
  std::uint64_t judged = 0;  // candidates the judge was asked about
  bool kept = false;   // the start itself kept the outcome
};

// Shrinks start. When the start does not keep the outcome itself, nothing
// is changed (kept is false).
result shrink(const corners& start, const judge& keeps);

// What the reduction of a refused ring keeps, by its refusal:
//   code 3, 4 or 5 at step K > 1: it starts from the input of step K - 1
//     (valid): one step is OK, and the next refuses with the code;
//   code 6 at step K: from the input of step K: one step refuses with 6;
//   code 3, 4 or 5 at step 1: from the input: step 1 refuses with the code;
//   code 1 or 2: nothing; the case is its own smallest.
struct outcome {
  std::uint8_t code = 0;
  bool okfirst = false;  // one OK step comes before the refusing one
  bool expand = false;
  long double distance = poly_unit::defaultdistance;
};

// true iff a refusal with this code is reduced (3 to 6)
bool reducible(std::uint8_t code);
// The outcome of a refusal with code at step (1-based) of a run that steps
// with expand and distance; its start is the input of step - 1 when okfirst.
outcome outcomeof(std::uint8_t code, long long step, bool expand,
                  long double distance = poly_unit::defaultdistance);
// The judge of an outcome: the real engine, on a sized engine of its own.
judge enginejudge(const outcome& o);
// The outcome in words: "OK, then intersecting edges", "polygon collapsed".
std::string outcometext(const outcome& o);

}  // namespace reduce
