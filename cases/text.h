// What the text functions of module cases share: the limits of a text and
// the one number rule both directions keep. No Qt, no display.
#pragma once

#include <cstddef>
#include <cstring>

#include "engine/poly_unit.h"

namespace cases {

using poly_unit::fpoint;

// The most points a text may hold: the capacity of the engine's point list.
constexpr int maxpoints = poly_unit::maxpoints;

// The largest text the readers take, 1 MiB: forty points need about 1.2 kB,
// so anything near this size is not a point list; it is refused whole.
constexpr std::size_t maxtextbytes = 1024 * 1024;

// true iff the two stored singles have the same bits (so -0 differs from 0):
// a ring is closed, for the writer and the reader alike, only when its last
// point is its first bit for bit.
inline bool samebits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// true iff the list pts[0..n-1] is a closed ring: at least 4 points, the
// last the first bit for bit.
inline bool closedring(const fpoint* pts, std::size_t n) {
  return n >= 4 && samebits(pts[0].x, pts[n - 1].x) && samebits(pts[0].y, pts[n - 1].y);
}

}  // namespace cases
