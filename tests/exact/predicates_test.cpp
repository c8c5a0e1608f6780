// The exact predicates against a plain MPFR computation, and every kind of
// disagreement with the check, each shown by a polygon the real engine
// judges.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "exact/predicates.h"
#include "platform/runtime.h"
#include "tests/exact/support.h"

namespace {

using exact::meeting;
using exacttest::fpoint;
using exacttest::points;

// The sign of (b - a) x (c - a) at 2000 bits, where every difference,
// product and sum of singles is exact: no filter, no fused operation. Not
// inlined: the points reach it as stored singles.
__attribute__((noinline)) int plainorientation(fpoint a, fpoint b, fpoint c) {
  mpfr_t d1, d2, d3, d4;
  mpfr_inits2(2000, d1, d2, d3, d4, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_flt(d1, b.x, MPFR_RNDN);
  mpfr_sub_d(d1, d1, a.x, MPFR_RNDN);
  mpfr_set_flt(d2, b.y, MPFR_RNDN);
  mpfr_sub_d(d2, d2, a.y, MPFR_RNDN);
  mpfr_set_flt(d3, c.x, MPFR_RNDN);
  mpfr_sub_d(d3, d3, a.x, MPFR_RNDN);
  mpfr_set_flt(d4, c.y, MPFR_RNDN);
  mpfr_sub_d(d4, d4, a.y, MPFR_RNDN);
  mpfr_mul(d1, d1, d4, MPFR_RNDN);
  mpfr_mul(d2, d2, d3, MPFR_RNDN);
  mpfr_sub(d1, d1, d2, MPFR_RNDN);
  const int s = mpfr_sgn(d1);
  mpfr_clears(d1, d2, d3, d4, static_cast<mpfr_ptr>(nullptr));
  return s;
}

std::string text(float v) { return platform::shortesttext(v); }

TEST(orientation, decides_where_doubles_do_not) {
  struct Case {
    const char* name;
    fpoint a, b, c;
    int sign;
  };
  const std::vector<Case> cases = {
      {"left", {0, 0}, {1, 0}, {0, 1}, 1},
      {"right", {0, 0}, {1, 0}, {0, -1}, -1},
      {"on the line", {0, 0}, {1, 1}, {3, 3}, 0},
      // (2^30 - 2^-60) 2^31 - 2^30 (2^31 - 2^-60) = -2^-30; in double the
      // differences round to 2^30 and 2^31, and the plain formula says 0.
      {"doubles see no turn", {0x1p-60f, 0}, {0x1p30f, 0x1p30f}, {0x1p31f, 0x1p31f}, -1},
      // Differences that need 277 bits: 2^127 against 2^-149.
      {"extreme exponents", {0x1p-149f, 0}, {0x1p127f, 0x1p127f}, {0, 0x1p-149f}, 1},
      {"collinear far apart", {0x1p-100f, 0x1p-100f}, {0x1p100f, 0x1p100f}, {-0x1p50f, -0x1p50f},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plainorientation(c.a, c.b, c.c), c.sign);
    EXPECT_EQ(exact::orientation(c.a, c.b, c.c), c.sign);
  }
}

TEST(orientation, agrees_with_plain_arithmetic_on_nearly_collinear_points) {
  // Third points on or next to the line through the first two, at every
  // scale: most are decided by the filter, the closest by MPFR.
  std::mt19937 rng(15);
  std::uniform_real_distribution<double> unit(0, 1);
  int zeros = 0;
  for (int i = 0; i < 200000; ++i) {
    const int e = static_cast<int>(unit(rng) * 200) - 100;
    const double s = std::ldexp(1.0, e);
    const fpoint a{static_cast<float>(unit(rng) * s), static_cast<float>(unit(rng) * s)};
    const double far = s * std::ldexp(1.0, static_cast<int>(unit(rng) * 40));
    const fpoint b{static_cast<float>(unit(rng) * far), static_cast<float>(unit(rng) * far)};
    const double t = unit(rng) * 4 - 2;
    fpoint c{static_cast<float>(a.x + t * (b.x - a.x)), static_cast<float>(a.y + t * (b.y - a.y))};
    if (i % 3 == 0) c = {a.x + (b.x - a.x) * 2, a.y + (b.y - a.y) * 2};
    const int want = plainorientation(a, b, c);
    zeros += want == 0;
    ASSERT_EQ(exact::orientation(a, b, c), want) << i;
  }
  EXPECT_GT(zeros, 1000);  // the exactly collinear ones are in the sample
}

TEST(segments_meet, every_way_two_segments_can_lie) {
  struct Case {
    const char* name;
    fpoint a0, a1, b0, b1;
    meeting::kind what;
    fpoint a, b;
    bool exactpoint;
  };
  const std::vector<Case> cases = {
      {"crossing", {0, 0}, {2, 2}, {2, 0}, {0, 2}, meeting::point, {1, 1}, {}, false},
      {"crossing off the grid", {0, 0}, {3, 1}, {0, 1}, {3, 0}, meeting::point, {1.5f, 0.5f}, {},
       false},
      {"end on an edge", {0, 0}, {4, 0}, {2, 0}, {0, 4}, meeting::point, {2, 0}, {}, true},
      {"ends touch", {0, 0}, {1, 0}, {1, 0}, {2, 5}, meeting::point, {1, 0}, {}, true},
      {"apart", {0, 0}, {1, 0}, {0, 1}, {1, 2}, meeting::apart, {}, {}, false},
      {"boxes overlap, apart", {0, 0}, {2, 2}, {1.5f, 0}, {2, 0.5f}, meeting::apart, {}, {},
       false},
      {"a hair away", {0, 0}, {4, 0}, {2, 1e-30f}, {0, 4}, meeting::apart, {}, {}, false},
      {"collinear overlap", {0, 0}, {2, 0}, {3, 0}, {1, 0}, meeting::overlap, {1, 0}, {2, 0},
       true},
      {"collinear, one inside", {0, 0}, {4, 4}, {1, 1}, {2, 2}, meeting::overlap, {1, 1}, {2, 2},
       true},
      {"vertical overlap", {0, 3}, {0, 0}, {0, 1}, {0, 5}, meeting::overlap, {0, 1}, {0, 3}, true},
      {"collinear ends touch", {0, 0}, {1, 0}, {1, 0}, {2, 0}, meeting::point, {1, 0}, {}, true},
      {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, meeting::apart, {}, {}, false},
      {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, meeting::apart, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int swap = 0; swap < 2; ++swap) {
      SCOPED_TRACE(swap ? "b first" : "a first");
      const meeting m = swap ? exact::segmentsmeet(c.b0, c.b1, c.a0, c.a1)
                             : exact::segmentsmeet(c.a0, c.a1, c.b0, c.b1);
      ASSERT_EQ(m.what, c.what);
      if (m.what == meeting::apart) continue;
      EXPECT_EQ(m.a.x, c.a.x);
      EXPECT_EQ(m.a.y, c.a.y);
      EXPECT_EQ(m.exactpoint, c.exactpoint);
      if (m.what == meeting::overlap) {
        EXPECT_EQ(m.b.x, c.b.x);
        EXPECT_EQ(m.b.y, c.b.y);
      }
    }
  }
}

TEST(area, sign_and_value) {
  const points ccw = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  const points cw = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  const points flat = {{0, 0}, {1, 3}, {2, 6}, {0, 0}};
  // Triangles one spacing of singles (1/8) wide at 2^20: the shoelace terms
  // near 2^40 cancel to 2^-6, too close for the double filter to decide.
  const float big = 0x1p20f;
  const float next = big + 0.125f;
  const points speck = {{big, big}, {next, big}, {big, next}, {big, big}};
  const points speckcw = {{big, big}, {big, next}, {next, big}, {big, big}};
  const points speckflat = {{big, big}, {next, big}, {next + 0.125f, big}, {big, big}};
  struct Case {
    const char* name;
    const points& in;
    int sign;
    double area;
  };
  const std::vector<Case> cases = {
      {"counter-clockwise", ccw, 1, 1},      {"clockwise", cw, -1, -1},
      {"flat", flat, 0, 0},                  {"speck", speck, 1, 0x1p-7},
      {"clockwise speck", speckcw, -1, -0x1p-7}, {"flat speck", speckflat, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.in.size());
    EXPECT_EQ(exact::areasign(c.in.data(), n), c.sign);
    EXPECT_EQ(exact::signedarea(c.in.data(), n), c.area);
  }
}

TEST(verdict, read_from_the_engines_last_step) {
  // Edges 5 and 7 cross at (4, 3).
  exacttest::load({{0, 0}, {3, 0}, {3, 2}, {5, 4}, {5, 2}, {3, 4}, {0, 4}, {0, 0}});
  ASSERT_EQ(exacttest::step(true), 5);
  const exact::verdict v = exact::engineverdict();
  EXPECT_EQ(v.status, 5);
  EXPECT_EQ(v.first, 3);
  EXPECT_EQ(v.second, 5);
  exacttest::load({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  ASSERT_EQ(exacttest::step(true), 0);
  EXPECT_EQ(exact::engineverdict().status, 0);
  EXPECT_EQ(exact::engineverdict().first, 0);
  // Edge numbers of two digits: a 20-gon with corners 12 and 13 swapped,
  // so that edges 11 and 13 cross.
  exacttest::points ring;
  for (int i = 0; i < 20; ++i)
    ring.push_back({static_cast<float>(10 * std::cos(0.3141592653589793 * i)),
                    static_cast<float>(10 * std::sin(0.3141592653589793 * i))});
  std::swap(ring[11], ring[12]);
  ring.push_back(ring.front());
  exacttest::load(ring);
  ASSERT_EQ(exacttest::step(true), 5);
  EXPECT_EQ(exact::engineverdict().first, 11);
  EXPECT_EQ(exact::engineverdict().second, 13);
}

// Coordinates 2^-80 apart: the products in the check's determinant are
// below the smallest single, so every pair of its edges looks parallel.
const float tiny = 0x1p-80f;

// Two thin spikes whose tips the check's turn folds the wrong way (found by
// search): each tip is a left turn of nearly 180 degrees that the rounded
// angles make a right turn.
const points twospikes = {{0, 0},
                          {1, 0},
                          {1, 1},
                          {0.75f, 1},
                          {0.750005364f, 60.9616203f},
                          {0.749997556f, 1},
                          {0.25f, 1},
                          {0.250005096f, 36.5164299f},
                          {0.249996662f, 1},
                          {0, 1},
                          {0, 0}};

TEST(disagreements, one_of_each_kind_with_the_real_engine) {
  struct Case {
    const char* name;
    points in;
    bool expand;
    int code;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a crossing the check cannot see",
       exacttest::scaled({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}, tiny),
       true, 3,
       {"the check found no meeting edges; exactly, edge 1 meets edge 3 at " + text(tiny) + " " +
        text(tiny)}},
      {"a touch the check cannot see, and the step taken",
       exacttest::scaled({{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}, {0, 0}}, tiny),
       true, 0,
       {"the check found no meeting edges; exactly, edge 1 meets edge 3 at " + text(2 * tiny) +
            " 0",
        "the check found no meeting edges; exactly, edge 1 meets edge 4 at " + text(2 * tiny) +
            " 0"}},
      {"collinear overlaps, which the check passes over",
       {{0, 0}, {2, 0}, {1, 0}, {3, 0}, {0, 0}},
       true, 3,
       {"the check found no meeting edges; exactly, edges 1 and 3 overlap from 1 0 to 2 0",
        "the check found no meeting edges; exactly, edges 2 and 4 overlap from 1 0 to 2 0"}},
      // Corner 4 lies 1e-6 above edge 1: within the snapping distance.
      {"a meeting the snapping makes",
       {{0, 0}, {4, 0}, {4, 4}, {2, 1e-6f}, {0, 4}, {0, 0}},
       true, 5,
       {"the check found edge 1 meets edge 3; exactly, they do not meet"}},
      {"an overlap before the crossing the check reports",
       {{0, 0}, {2, 0}, {1, 0}, {3, 0}, {3, 2}, {5, 4}, {5, 2}, {3, 4}, {0, 4}, {0, 0}},
       true, 5,
       {"the check found edges 1 and 3 apart; exactly, edges 1 and 3 overlap from 1 0 to 2 0"}},
      {"a turn of the wrong sign (the step then collapses)",
       twospikes,
       true, 6,
       {"the check's turn is -360 degrees, clockwise; exactly, the signed area is " +
        platform::shortesttext(exact::signedarea(twospikes.data(), 11)) +
        ", counter-clockwise"}},
      // Exactly on the line y = 0.4 x; the rounded edge vectors are not
      // quite parallel, and both reversals fold the same way.
      {"a full turn with no area (found by search)",
       {{39.0629578f, 15.6251831f},
        {-18.5915756f, -7.43663025f},
        {-0.017853938f, -0.00714157522f},
        {39.0629578f, 15.6251831f}},
       true, 0,
       {"the check's turn is -360 degrees; exactly, the polygon has no area"}},
      {"a simple polygon the check calls wrong",
       {{0, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0.500003755f, 60.887394f}, {0.499996126f, 1}, {0, 1},
        {0, 0}},
       true, 3,
       {"the check's turn is 0 degrees; exactly, the polygon is simple and turns once, "
        "counter-clockwise (signed area " +
        platform::shortesttext(1.0001160109223974) + ")"}},
      // Where the check is right, nothing is said.
      {"a square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true, 0, {}},
      {"a bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}, true, 5, {}},
      {"a corner on an edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}, {0, 0}}, true, 5, {}},
      {"a repeated corner", {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}, {0, 0}}, true, 4, {}},
      {"a line folded back", {{0, 0}, {2, 0}, {1, 0}, {0, 0}}, true, 3, {}},
      {"not closed", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 2, {}},
      {"shrunk past its collapse", {{0, 0}, {0.04f, 0}, {0.04f, 0.04f}, {0, 0.04f}, {0, 0}}, false,
       6, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exacttest::load(c.in);
    ASSERT_EQ(exacttest::step(c.expand), c.code);
    const std::vector<std::string> got =
        exact::disagreements(c.in.data(), static_cast<int>(c.in.size()), exact::engineverdict());
    EXPECT_EQ(got, c.lines);
  }
}

TEST(disagreements, lines_for_the_stepper) {
  EXPECT_EQ(exact::exactlines({}), "");
  EXPECT_EQ(exact::exactlines({"one", "two"}), "  exact: one\n  exact: two\n");
}

}  // namespace
