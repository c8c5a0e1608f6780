// Shared helpers of the exact check's tests: the real engine's step on a
// fresh engine, and the regular convex 39-gon.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/poly_unit.h"

namespace exacttest {

using poly_unit::fpoint;
using points = std::vector<fpoint>;

// Loads pts into an engine as a fresh start leaves it (every slot and the
// intersection state zero).
inline void load(const points& pts) {
  for (int i = 1; i <= poly_unit::maxpoints; ++i) {
    poly_unit::pointlist[i] = fpoint{0, 0};
    poly_unit::edgelist[i] = poly_unit::edgerec{0, 0, 0, 0, 0, 0};
  }
  for (std::size_t i = 0; i < pts.size(); ++i) poly_unit::pointlist[i + 1] = pts[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(pts.size());
  poly_unit::edgecount = 0;
  poly_unit::polystatus = 0;
  poly_unit::isect_ok = 0;
  poly_unit::isect_s = 0;
  poly_unit::isect_t = 0;
  poly_unit::setwindowhooks(nullptr, nullptr);
}

// The engine's point list, pointcount points.
inline points current() {
  const fpoint* p = poly_unit::pointlist.data();
  return points(p, p + poly_unit::pointcount);
}

// One step of the real engine on what the last one left; returns the code.
inline int step(bool expand) {
  poly_unit::offsetpolygon(expand);
  return poly_unit::polystatus;
}

// The regular convex 39-gon of radius 6 about the origin, counter-clockwise
// from (6, 0), closed.
inline points gon39() {
  points p;
  for (int k = 0; k < 39; ++k)
    p.push_back({static_cast<float>(6 * std::cos(2 * M_PI * k / 39)),
                 static_cast<float>(6 * std::sin(2 * M_PI * k / 39))});
  p.push_back(p[0]);
  return p;
}

inline points scaled(points p, float factor) {
  for (fpoint& q : p) {
    q.x *= factor;
    q.y *= factor;
  }
  return p;
}

}  // namespace exacttest
