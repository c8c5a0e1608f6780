// The validation's and the offset's primitives, each written once as a pure
// function: a polygon's edges, the meeting rule with its tolerance, the
// neighbour rule of a ring, the turn sum and the move of an edge. They read
// only their arguments and write only their results, so the window's engine,
// the stepper's engines (one per thread), the findings and the exact check
// all run the same arithmetic on polygons of any size. Counts are 32-bit.
//
// Every value is computed in extended (long double, the 80-bit format) and
// rounded to single only where it is stored.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace poly_unit {

static_assert(std::numeric_limits<long double>::digits == 64, "extended is the 80-bit format");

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

// The direction of the vector (dx, dy) in [0, 2 pi), as a single.
float edgeangle(float dx, float dy);
// The turn from one direction to the next, folded into [-pi, pi].
float turnangle(float from, float to);

// The count - 1 edges of the corners pts[0..count-1], edge i from corner i to
// corner i + 1 (nothing for a count below 2).
void makeedges(const fpoint* pts, std::uint32_t count, edgerec* edges);

// The meeting rule. Where the lines of a and b meet: true, with s and t the
// parameters along a and b, each snapped to 0 or 1 when it lies within the
// tolerance 1e-6 of that end; false for lines found parallel (s and t are
// then left as they were).
// (Inline, with the move of an edge and the point along one: the check's
// and the offset's inner loops call them; measured in bench/engine, out of
// line they cost the square's step a fifth more.)
inline bool linesmeet(const edgerec& a, const edgerec& b, float& s, float& t) {
  using extended = long double;
  constexpr extended snaptolerance = 1e-6L;
  const float det =
      static_cast<float>(static_cast<extended>(a.dx) * b.dy - static_cast<extended>(a.dy) * b.dx);
  if (det == 0) return false;  // parallel
  const float ex = static_cast<float>(static_cast<extended>(b.x) - static_cast<extended>(a.x));
  const float ey = static_cast<float>(static_cast<extended>(b.y) - static_cast<extended>(a.y));
  // Worked on in locals, stored once: s and t might be fields of a or b.
  float ps = static_cast<float>(
      (static_cast<extended>(ex) * b.dy - static_cast<extended>(ey) * b.dx) / det);
  float pt = static_cast<float>(
      (static_cast<extended>(ex) * a.dy - static_cast<extended>(ey) * a.dx) / det);
  if (std::fabs(static_cast<extended>(ps)) < snaptolerance) ps = 0;
  if (std::fabs(static_cast<extended>(pt)) < snaptolerance) pt = 0;
  if (std::fabs(static_cast<extended>(ps) - 1) < snaptolerance) ps = 1;
  if (std::fabs(static_cast<extended>(pt) - 1) < snaptolerance) pt = 1;
  s = ps;
  t = pt;
  return true;
}

// Both parameters on their edges, the ends included.
inline bool onbothedges(float s, float t) { return s >= 0 && s <= 1 && t >= 0 && t <= 1; }
// The two edges meet by the check's rule: their lines meet on both edges.
inline bool edgesmeet(const edgerec& a, const edgerec& b, float& s, float& t) {
  return linesmeet(a, b, s, t) && onbothedges(s, t);
}
// The point at parameter s along the edge.
inline fpoint pointalong(const edgerec& e, float s) {
  using extended = long double;
  return fpoint{static_cast<float>(static_cast<extended>(s) * e.dx + e.x),
                static_cast<float>(static_cast<extended>(s) * e.dy + e.y)};
}

// The neighbour rule of a ring of count edges, 0-based: edge i's neighbours
// are i - 1 and i + 1, and the first and the last edge are neighbours too.
// The later edges that are not neighbours of edge i are laterfirst(i) up to
// and including laterlast(i, count); the meeting-edges check tests the pairs
// (i, j) in that order, i ascending, then j ascending.
inline std::uint32_t laterfirst(std::uint32_t i) { return i + 2; }
inline std::uint32_t laterlast(std::uint32_t i, std::uint32_t count) {
  if (i == 0) return count >= 2 ? count - 2 : 0;  // below laterfirst when none is left
  return count - 1;
}
// Edges i and j of a ring of count edges are neighbours (an edge is its own).
inline bool neighbours(std::uint32_t i, std::uint32_t j, std::uint32_t count) {
  const std::uint32_t lo = i < j ? i : j;
  const std::uint32_t hi = i < j ? j : i;
  return hi < laterfirst(lo) || hi > laterlast(lo, count);
}

// The turn sum of a ring of count >= 1 edges, in radians: the turns from each
// edge to the next and from the last to the first, added in that order in
// extended and held as a double after each addition.
double turnsum(const edgerec* edges, std::uint32_t count);
// The whole turn in degrees: sum * 180 / pi in extended, rounded half to
// even to a signed 64-bit integer and held as a single. The polygon makes
// one full turn exactly when the result's absolute value is 360.
float turndegrees(double sum);
// The rounding of that stage alone: degrees to the nearest signed 64-bit
// integer, half to even, held as a single; NaN when the value is no number
// or does not fit 64 bits (it then never equals 360).
float wholedegrees(long double degrees);

// One pixel at 40 pixels per world unit: the step's distance unless told otherwise.
constexpr long double defaultdistance = 0.025L;
// Moves the edge's start point by distance along its normal, to the right of
// travel or to the left.
inline void shiftedge(edgerec& edge, bool toright, long double distance) {
  using extended = long double;
  const float m = toright ? 1.0f : -1.0f;
  const float k = static_cast<float>(distance / static_cast<extended>(edge.len));
  edge.x = static_cast<float>(static_cast<extended>(k) * edge.dy * m + edge.x);
  edge.y =
      static_cast<float>(static_cast<extended>(edge.y) - static_cast<extended>(k) * edge.dx * m);
}

}  // namespace poly_unit
