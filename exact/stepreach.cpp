/*
 * Finds the first corner that a step left in place because its distance is too short against the
 * gaps between neighbouring singles there, and words the message naming it.
 */
#include "exact/stepreach.h"

#include <cmath>
#include <limits>

#include "engine/polygon.h"
#include "platform/runtime.h"

namespace exact {

float singlespacing(float v) {
  if (!std::isfinite(v)) return std::numeric_limits<float>::infinity();
  const float a = std::fabs(v);
  const float up = std::nextafter(a, std::numeric_limits<float>::infinity()) - a;
  // At 0 the gap down would come out as 0 and win the comparison below.
  if (a == 0) return up;
  const float down = a - std::nextafter(a, 0.0f);
  // At 1 the gaps are 2^-23 up and 2^-24 down, giving 2^-24; at the largest finite single the gap
  // up is infinite, so down wins.
  return down < up ? down : up;
}

float cornerspacing(const poly_unit::fpoint& p) {
  const float sx = singlespacing(p.x);
  const float sy = singlespacing(p.y);
  return sx < sy ? sx : sy;
}

stuckcorner firststuckcorner(const poly_unit::fpoint* before, const poly_unit::fpoint* after,
                             std::uint32_t count, long double distance) {
  const long double d = std::fabs(distance);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!poly_unit::samecorner(before[i], after[i])) continue;
    // Infinite only when neither coordinate is finite; unfiltered, every finite distance would
    // then count as too short.
    const float s = cornerspacing(before[i]);
    // Halving a spacing of singles is exact in extended.
    if (std::isfinite(s) && d < static_cast<long double>(s) / 2) return stuckcorner{i + 1, s};
  }
  return stuckcorner{};
}

std::string stucktext(const std::string& distancetext, const stuckcorner& stuck) {
  return "  exact: the step (" + distancetext + ") is under half the single spacing at corner " +
         std::to_string(stuck.corner) + " (" + platform::shortesttext(stuck.spacing) +
         "); that corner cannot move";
}

}  // namespace exact
