// Whether a step can reach a corner at all: a corner whose coordinates are
// so large that a single's spacing there is more than twice the step stays
// where it is, however exactly the step is computed, because the moved
// position rounds back to the corner. A run over such data steps on without
// moving that corner, and the bench says so once instead of letting every
// OK step look like progress. Pure: nothing here reads the engine.
#pragma once

#include <cstdint>
#include <string>

#include "engine/poly_unit.h"

namespace exact {

// The spacing of singles at a coordinate: the smaller of its two gaps, to
// the next single away from zero and to the next towards it (they differ at
// a power of two). For 0 and subnormals, the smallest subnormal; for a value
// that is not finite, infinity.
float singlespacing(float v);

// The spacing of singles at a corner: the smaller of its coordinates'
// spacings. A move of each coordinate by less than half of it rounds back.
float cornerspacing(const poly_unit::fpoint& p);

struct stuckcorner {
  std::uint32_t corner = 0;  // 1-based; 0 when there is none
  float spacing = 0;         // the spacing of singles there
};

// The first corner of before[0..count-1] that an OK step by distance left
// where it was (after[i] the same bits as before[i]) while the distance is
// under half the spacing of singles at it; corner 0 when there is none. A
// corner that moved all the same (the mitre of a sharp corner moves it by
// more than the distance) is not named.
stuckcorner firststuckcorner(const poly_unit::fpoint* before, const poly_unit::fpoint* after,
                             std::uint32_t count, long double distance);

// "  exact: the step (0.025) is under half the single spacing at corner 1
// (0.25); that corner cannot move", distancetext being the step as given.
std::string stucktext(const std::string& distancetext, const stuckcorner& stuck);

}  // namespace exact
