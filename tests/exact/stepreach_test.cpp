// Steps that cannot move a corner: the spacing of singles, the first stuck
// corner by hand, and on the real engine's steps.
#include "exact/stepreach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/exact/support.h"

namespace {

using poly_unit::fpoint;

TEST(stepreach, the_spacing_of_singles_is_the_smaller_gap) {
  const float big = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    float v;
    float spacing;
  };
  const Case cases[] = {
      {1.5f, std::ldexp(1.0f, -23)},
      {1.0f, std::ldexp(1.0f, -24)},  // below a power of two the gap halves
      {-1.0f, std::ldexp(1.0f, -24)},
      {4000000.25f, 0.25f},
      {4194304.0f, 0.25f},            // 2^22: 0.5 above, 0.25 below
      {4194304.5f, 0.5f},
      {500000.5f, 0.03125f},
      {0.0f, tiny},
      {-0.0f, tiny},
      {3 * tiny, tiny},
      {big, std::ldexp(1.0f, 104)},   // above it only infinity
      {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(exact::singlespacing(c.v), c.spacing);
  }
  EXPECT_EQ(exact::cornerspacing(fpoint{500000.5f, 4000000.25f}), 0.03125f);
  EXPECT_EQ(exact::cornerspacing(fpoint{4000000.25f, 4000000.5f}), 0.25f);
}

TEST(stepreach, the_first_corner_the_step_left_for_want_of_precision) {
  const std::vector<fpoint> before = {{1, 1}, {3000000, 3000000}, {4000000.5f, 2}, {5000000, 6000000}};
  struct Case {
    const char* name;
    std::vector<fpoint> after;
    long double distance;
    std::uint32_t corner;
    float spacing;
  };
  const Case cases[] = {
      // Corner 3's x spacing is 0.5 but its y is fine: it can move.
      {"every corner stayed", before, 0.025L, 2, 0.25f},
      {"the first stuck one is named", before, -0.025L, 2, 0.25f},
      {"a corner that moved all the same is passed over",
       {{1, 1}, {3000000.25f, 3000000}, {4000000.5f, 2}, {5000000, 6000000}}, 0.025L, 4, 0.5f},
      {"exactly half the spacing can move", before, 0.125L, 4, 0.5f},
      {"a step larger than half every spacing", before, 0.25L, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const exact::stuckcorner s =
        exact::firststuckcorner(before.data(), c.after.data(), static_cast<std::uint32_t>(before.size()), c.distance);
    EXPECT_EQ(s.corner, c.corner);
    EXPECT_EQ(s.spacing, c.spacing);
  }
  EXPECT_EQ(exact::stucktext("0.025", exact::stuckcorner{1, 0.25f}),
            "  exact: the step (0.025) is under half the single spacing at corner 1 (0.25); that "
            "corner cannot move");
}

// On the engine: a square far out (spacing 0.5 at 5e6, 0.0625 at 1e6) takes
// OK steps that leave its corners; nearer the origin every corner moves.
TEST(stepreach, on_the_engines_steps) {
  struct Case {
    float at;
    std::uint32_t corner;
  };
  for (const Case c : {Case{5000000, 1}, Case{1000000, 1}, Case{100000, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.at);
    const exacttest::points square = {{c.at, c.at}, {c.at + 4, c.at}, {c.at + 4, c.at + 4}, {c.at, c.at + 4},
                                      {c.at, c.at}};
    exacttest::load(square);
    ASSERT_EQ(exacttest::step(true), 0);
    const exacttest::points after = exacttest::current();
    ASSERT_EQ(after.size(), square.size());
    const exact::stuckcorner s = exact::firststuckcorner(square.data(), after.data(), 5, 0.025L);
    EXPECT_EQ(s.corner, c.corner);
  }
}

}  // namespace
