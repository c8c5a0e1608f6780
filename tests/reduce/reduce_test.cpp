// The reducer: its number measures, and shrinking failing rings judged by
// a made-up rule and by the real engine, down to a 1-minimal case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/poly_unit.h"
#include "engine/reduce.h"

namespace {

using poly_unit::fpoint;
using reduce::corners;

TEST(reduce_numbers, digits_and_bits_of_singles) {
  struct Case {
    float v;
    int digits;
    int bits;
  };
  const Case cases[] = {
      {0.25f, 2, 1},   {1.0f, 1, 1},        {0.75f, 2, 2},       {0.1f, 1, 24},
      {4e6f, 1, 14},   {1200.0f, 2, 7},     {-2.5f, 2, 3},       {0.0f, 0, 0},
      {-0.0f, 0, 0},   {4000000.25f, 8, 24}, {1e-45f, 1, 1},     {78.85628f, 7, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(reduce::digitsof(c.v), c.digits);
    EXPECT_EQ(reduce::bitsof(c.v), c.bits);
  }
  EXPECT_EQ(reduce::digitsof(NAN), 0);
  EXPECT_EQ(reduce::bitsof(INFINITY), 0);
}

TEST(reduce_numbers, rounding_to_fewer_digits_and_bits_is_to_nearest) {
  EXPECT_EQ(reduce::rounddigits(78.85628f, 3), 78.9f);
  EXPECT_EQ(reduce::rounddigits(78.85628f, 1), 80.0f);
  EXPECT_EQ(reduce::rounddigits(-0.0375f, 1), -0.04f);
  EXPECT_EQ(reduce::rounddigits(4000000.25f, 8), 4000000.2f);  // the nearest single to 4000000.2
  EXPECT_EQ(reduce::roundbits(0.75f, 1), 1.0f);    // 0.11b: the tie goes to the even 1.0
  EXPECT_EQ(reduce::roundbits(0.625f, 2), 0.5f);   // 0.101b: the tie goes to 0.10b
  EXPECT_EQ(reduce::roundbits(-5.0f, 2), -4.0f);   // 101b: tie, to even 100b
  EXPECT_EQ(reduce::roundbits(7.0f, 2), 8.0f);     // 111b rounds up
  for (float v : {0.1f, 78.85628f, -3.3f}) {
    SCOPED_TRACE(v);
    EXPECT_LT(reduce::bitsof(reduce::roundbits(v, 5)), 6);
    EXPECT_LT(reduce::digitsof(reduce::rounddigits(v, 2)), 3);
  }
}

TEST(reduce_numbers, the_order_counts_corners_then_digits_bits_and_distance) {
  const corners three = {{0, 0}, {1, 0}, {0, 1}};
  const corners four = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const corners digits = {{0, 0}, {1.5f, 0}, {0, 1}};
  const corners far = {{10, 10}, {11, 10}, {10, 11}};
  const corners bits = {{0, 0}, {3, 0}, {0, 1}};  // 3 has two bits, one digit
  EXPECT_TRUE(reduce::smaller(reduce::measureof(three), reduce::measureof(four)));
  EXPECT_TRUE(reduce::smaller(reduce::measureof(three), reduce::measureof(digits)));
  EXPECT_TRUE(reduce::smaller(reduce::measureof(three), reduce::measureof(bits)));
  EXPECT_TRUE(reduce::smaller(reduce::measureof(three), reduce::measureof(far)));
  EXPECT_FALSE(reduce::smaller(reduce::measureof(three), reduce::measureof(three)));
}

// Removing any one corner (while 3 remain) or rounding any one coordinate of
// 2 or more digits to one digit fewer loses the outcome.
void expectoneminimal(const corners& c, const reduce::judge& keeps) {
  ASSERT_TRUE(keeps(reduce::closed(c)));
  if (c.size() > 3) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      corners less = c;
      less.erase(less.begin() + static_cast<long>(i));
      EXPECT_FALSE(keeps(reduce::closed(less))) << "corner " << i + 1 << " can go";
    }
  }
  for (std::size_t i = 0; i < c.size(); ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      corners other = c;
      float& v = axis == 0 ? other[i].x : other[i].y;
      const int d = reduce::digitsof(v);
      if (d < 2) continue;
      v = reduce::rounddigits(v, d - 1);
      EXPECT_FALSE(keeps(reduce::closed(other))) << "corner " << i + 1 << " axis " << axis;
    }
  }
}

TEST(reduce_shrink, a_start_without_the_outcome_is_left_as_it_is) {
  const corners start = {{0, 0}, {1, 0}, {0, 1}, {-1, 0.5f}};
  const auto never = [](const std::vector<fpoint>&) { return false; };
  const reduce::result r = reduce::shrink(start, never);
  EXPECT_FALSE(r.kept);
  ASSERT_EQ(r.best.size(), start.size());
  EXPECT_EQ(r.judged, 1u);
}

TEST(reduce_shrink, a_made_up_rule_ends_one_minimal) {
  // The outcome: some corner lies right of x = 7.3 and some other corner
  // below y = -2.15, in a list of at least 3 corners.
  const auto keeps = [](const std::vector<fpoint>& list) {
    bool right = false;
    bool below = false;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
      right = right || list[i].x > 7.3f;
      below = below || list[i].y < -2.15f;
    }
    return list.size() >= 4 && right && below;
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-20, 20);
  corners start;
  for (int i = 0; i < 200; ++i) start.push_back({coord(rng), coord(rng)});
  const reduce::result r = reduce::shrink(start, keeps);
  ASSERT_TRUE(r.kept);
  EXPECT_EQ(r.best.size(), 3u);
  expectoneminimal(r.best, keeps);
  EXPECT_FALSE(reduce::smaller(reduce::measureof(start), reduce::measureof(r.best)));
}

TEST(reduce_outcome, the_refusal_decides_where_the_reduction_starts_and_what_it_keeps) {
  struct Case {
    std::uint8_t code;
    long long step;
    bool reducible;
    bool okfirst;
    const char* text;
  };
  const Case cases[] = {
      {1, 1, false, false, "insufficient points"},
      {2, 3, false, false, "polygon not closed"},
      {3, 1, true, false, "wrong polygon"},
      {4, 2, true, true, "OK, then duplicate point"},
      {5, 37, true, true, "OK, then intersecting edges"},
      {5, 1, true, false, "intersecting edges"},
      {6, 9, true, false, "polygon collapsed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(reduce::reducible(c.code), c.reducible);
    const reduce::outcome o = reduce::outcomeof(c.code, c.step, true);
    EXPECT_EQ(o.okfirst, c.okfirst);
    EXPECT_EQ(reduce::outcometext(o), c.text);
  }
}

TEST(reduce_shrink, a_crossing_in_a_long_ring_comes_down_to_a_bow_tie) {
  // A 30-corner ring round a circle whose corners 10 and 11 are swapped, so
  // that two of its edges cross.
  corners start;
  for (int i = 0; i < 30; ++i) {
    const double a = 2 * M_PI * i / 30;
    start.push_back({static_cast<float>(7.3 * std::cos(a)), static_cast<float>(7.3 * std::sin(a))});
  }
  std::swap(start[9], start[10]);
  const auto keeps = reduce::enginejudge(reduce::outcomeof(poly_unit::status_intersectingedges, 1, false));
  const reduce::result r = reduce::shrink(start, keeps);
  ASSERT_TRUE(r.kept);
  EXPECT_EQ(r.best.size(), 4u);  // two edges that are not neighbours need four corners
  EXPECT_LT(reduce::measureof(r.best).digits, 8u);
  expectoneminimal(r.best, keeps);
}

TEST(reduce_shrink, a_shrink_that_refuses_at_its_second_step_keeps_one_ok_step_first) {
  // A slot 0.04 wide cut into a block: the first expand step is fine, and
  // moves the slot's walls past each other, so the second step refuses.
  const corners start = {{0, 0},        {4, 0},       {4, 3},    {2.02f, 3}, {2.02f, 1.2f},
                         {1.98f, 1.2f}, {1.98f, 3},   {0, 3}};
  const auto keeps = reduce::enginejudge(reduce::outcomeof(poly_unit::status_intersectingedges, 2, true));
  ASSERT_TRUE(keeps(reduce::closed(start)));
  const reduce::result r = reduce::shrink(start, keeps);
  ASSERT_TRUE(r.kept);
  EXPECT_LE(r.best.size(), start.size());
  expectoneminimal(r.best, keeps);
}

}  // namespace

namespace {

TEST(reduce_shrink, a_ring_beyond_the_window_reduces_on_the_sized_engine) {
  // 1,000 corners round a circle far from the origin, two neighbours swapped
  // near the end: one crossing, found at step 1 by a shrink.
  corners start;
  for (int i = 0; i < 1000; ++i) {
    const double a = 2 * M_PI * i / 1000;
    start.push_back({static_cast<float>(5000.37 + 40.1 * std::cos(a)),
                     static_cast<float>(-230.11 + 40.1 * std::sin(a))});
  }
  std::swap(start[900], start[901]);
  const reduce::outcome o = reduce::outcomeof(poly_unit::status_intersectingedges, 1, false);
  const auto keeps = reduce::enginejudge(o);
  const reduce::result r = reduce::shrink(start, keeps);
  ASSERT_TRUE(r.kept);
  EXPECT_EQ(r.best.size(), 4u);
  expectoneminimal(r.best, keeps);
  // Moved towards the origin as far as the outcome allows: no corner far out.
  EXPECT_LT(reduce::measureof(r.best).distance, reduce::measureof(start).distance / 1000);
}

}  // namespace
