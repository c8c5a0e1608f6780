// Small helpers shared by the random-input run and the error tests: the
// polygon helpers of the window tests, and comparisons of whole pictures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "tests/window/polygon.h"
#include "platform/graphics.h"
#include "window/Unit1.h"

namespace randomtest {

using testpolygon::current;
using testpolygon::enginesteps;
using testpolygon::fpoint;
using testpolygon::load;
using testpolygon::Polygon;
using testpolygon::samebits;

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
