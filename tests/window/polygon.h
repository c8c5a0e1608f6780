// The working polygon as a list, for tests of the window: its copy in and
// out, comparison bit for bit, and a side computation of offset steps.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/poly_unit.h"

namespace testpolygon {

using poly_unit::fpoint;
using Polygon = std::vector<fpoint>;

inline Polygon current() {
  Polygon p;
  for (int i = 1; i <= poly_unit::pointcount; ++i) p.push_back(poly_unit::pointlist[i]);
  return p;
}

// Puts p into the working polygon, as a long offset run would have left it.
inline void load(const Polygon& p) {
  for (std::size_t i = 0; i < p.size(); ++i) poly_unit::pointlist[static_cast<int>(i) + 1] = p[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(p.size());
}

// true iff both lists hold the same stored singles, bit for bit.
inline bool samebits(const Polygon& a, const Polygon& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(fpoint)) == 0);
}

// What k offset steps of the engine make of p, worked out with the window's
// hooks taken out; the working polygon and the given hooks are put back.
inline Polygon enginesteps(const Polygon& p, bool expand, int k, poly_unit::RedrawHook redraw,
                           poly_unit::MessageHook message) {
  const Polygon keep = current();
  poly_unit::setwindowhooks(nullptr, nullptr);
  load(p);
  for (int i = 0; i < k; ++i) poly_unit::offsetpolygon(expand);
  const Polygon out = current();
  load(keep);
  poly_unit::setwindowhooks(redraw, message);
  return out;
}

}  // namespace testpolygon
