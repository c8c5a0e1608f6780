// Small helpers shared by the random-input run and the error tests: the
// working polygon as a list, its copy in and out, a side computation of
// offset steps, and comparisons of whole pictures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "platform/graphics.h"
#include "window/Unit1.h"

namespace randomtest {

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

// true iff both pictures have the same size and the same pixels.
inline bool samepixels(const graphics::TBitmap& a, const graphics::TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  const std::size_t n = static_cast<std::size_t>(a.Width()) * static_cast<std::size_t>(a.Height());
  return std::memcmp(a.Bits(), b.Bits(), n * sizeof(std::uint32_t)) == 0;
}

// A private copy of a picture, to compare with later.
inline std::vector<std::uint32_t> snapshot(const graphics::TBitmap& b) {
  const std::size_t n = static_cast<std::size_t>(b.Width()) * static_cast<std::size_t>(b.Height());
  return std::vector<std::uint32_t>(b.Bits(), b.Bits() + n);
}
inline bool unchanged(const graphics::TBitmap& b, const std::vector<std::uint32_t>& before) {
  const std::size_t n = static_cast<std::size_t>(b.Width()) * static_cast<std::size_t>(b.Height());
  return n == before.size() && std::memcmp(b.Bits(), before.data(), n * sizeof(std::uint32_t)) == 0;
}

}  // namespace randomtest
