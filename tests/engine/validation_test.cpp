// The validation sequence: each refusal code, the order in which they win,
// the turn test's rounding, and the stages' range errors.
#include <cmath>
#include <limits>

#include "platform/runtime.h"
#include "tests/engine/support.h"

namespace enginetest {
namespace {

class validation : public EngineTest {};

// Runs each list through a whole shrink step. Lists with two faults fix the order of the checks: 2
// beats 4 and 5, 4 beats 5 and 3, and 5 beats 3, so the turn is judged after the crossings
// although its code is lower.
TEST_F(validation, each_check_and_the_order_codes_win) {
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    int status;
  };
  const Case cases[] = {
      {"no vertex", {}, 1},
      {"one vertex", {{3, 4}}, 1},
      {"two equal vertices", {{1, 1}, {1, 1}}, 1},
      {"two vertices, open", {{0, 0}, {5, 7}}, 1},
      {"square without the closing vertex", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2},
      {"closing vertex differs in y only", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1e-7f}}, 2},
      {"open and with a repeated corner: not closed wins",
       {{0, 0}, {1, 0}, {1, 1}, {1, 0}, {0, 2}}, 2},
      {"open bow-tie: not closed wins", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 2},
      {"unit square counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 0},
      {"unit square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 0},
      {"there and back: turns cancel", {{0, 0}, {1, 0}, {0, 0}}, 3},
      {"all corners on one line", {{0, 0}, {1, 0}, {2, 0}, {0, 0}}, 3},
      {"repeated corner with crossing edges: duplicate wins",
       {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}, {0, 0}}, 4},
      {"repeated corner with turns that cancel: duplicate wins",
       {{0, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 0}}, 4},
      {"minus zero repeats zero", {{0, 0}, {1, 0}, {-0.0f, 0}, {0, 1}, {0, 0}}, 4},
      {"bow-tie, whose turns also cancel: crossing wins", {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}},
       5},
      {"corner lying on the first edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}, {0, 0}}, 5},
      {"corner touching the last edge", {{0, 0}, {4, 0}, {0, 2}, {4, 4}, {0, 4}, {0, 0}}, 5},
      {"square with a corner on a straight run", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
       0},
      {"figure of eight crossing in the middle",
       {{0, 0}, {2, 0}, {2, 1}, {-1, 1}, {-1, 2}, {1, 2}, {1, -1}, {0, -1}, {0, 0}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validationcode(c.pts), c.status);
    EXPECT_EQ(poly_unit::resulttext().substr(0, 2) == "OK", c.status == 0);
  }
}

// Calls buildedges and totalturn directly, so that there and back, which a full step refuses, can
// be measured too. The triangle's edges point at 0, 135 and 270 degrees, and its turns 135 + 135 +
// 90 make 360.
TEST_F(validation, total_turn_sign_follows_the_orientation) {
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    float degrees;
  };
  const Case cases[] = {
      {"counter-clockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 360},
      {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, -360},
      {"counter-clockwise triangle", {{0, 0}, {2, 0}, {0, 2}, {0, 0}}, 360},
      {"there and back", {{0, 0}, {1, 0}, {0, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setpolygon(c.pts);
    poly_unit::buildedges();
    EXPECT_EQ(poly_unit::turndegrees(poly_unit::totalturn()), c.degrees);
  }
}

// The edges point at 0 and at the single nearest pi, 0x40490FDB, which lies just above pi. Both
// differences therefore pass a half turn and are folded by two pi, landing one single nearer zero
// with opposite signs, so the sum is exactly 0.
TEST_F(validation, there_and_back_turns_are_the_folded_half_turns) {
  setpolygon({{0, 0}, {1, 0}, {0, 0}});
  poly_unit::buildedges();
  ASSERT_EQ(poly_unit::edgecount, 2);
  const float first = poly_unit::turnangle(poly_unit::edgelist[1].angle,
                                           poly_unit::edgelist[2].angle);
  const float closing = poly_unit::turnangle(poly_unit::edgelist[2].angle,
                                             poly_unit::edgelist[1].angle);
  EXPECT_EQ(bits(first), 0xC0490FDAu);    // -3.1415925
  EXPECT_EQ(bits(closing), 0x40490FDAu);  // +3.1415925
  EXPECT_EQ(poly_unit::totalturn(), 0.0);
}

// A half goes to the even neighbour: 359.5 and 360.5 both give 360, while 361.5 gives 362. A full
// turn thus includes both ends of its range.
TEST(turn_test, whole_degrees_round_half_to_even) {
  struct Case {
    long double degrees;
    float whole;
  };
  const Case cases[] = {
      {359.5L, 360},           {360.5L, 360},  {358.5L, 358},   {361.5L, 362},
      {-359.5L, -360},         {-360.5L, -360}, {359.4999999L, 359}, {360.5000001L, 361},
      {-360.5000001L, -361},   {0.5L, 0},      {-0.5L, 0},      {1e18L, 1e18f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.degrees));
    EXPECT_EQ(poly_unit::wholedegrees(c.degrees), c.whole);
  }
}

// NaN compares unequal to both 360 and -360, so such a turn cannot pass as a full one. -2^63 fits
// a 64-bit integer and is still expected to give NaN.
TEST(turn_test, no_number_and_out_of_range_never_make_a_full_turn) {
  EXPECT_TRUE(std::isnan(poly_unit::wholedegrees(std::numeric_limits<long double>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(poly_unit::wholedegrees(1e30L)));
  EXPECT_TRUE(std::isnan(poly_unit::wholedegrees(-0x1p63L)));
  EXPECT_TRUE(std::isnan(poly_unit::turndegrees(std::numeric_limits<double>::infinity())));
}

// Goes through radians, where the half degrees are not exact, so the ends are approached to 1e-9
// degree instead of hit. Doubles near 360 are about 6e-14 apart, which keeps the margin far above
// the rounding of the conversion.
TEST(turn_test, sums_from_359_5_to_360_5_degrees_pass) {
  const double radiansperdegree = 3.14159265358979323846 / 180;
  struct Case {
    double degrees;
    float whole;
  };
  // Just inside and just outside both ends, in both orientations.
  const Case cases[] = {
      {360, 360},         {359.5 + 1e-9, 360}, {360.5 - 1e-9, 360},
      {359.5 - 1e-9, 359}, {360.5 + 1e-9, 361}, {-359.5 - 1e-9, -360},
      {-360.5 + 1e-9, -360}, {-359.5 + 1e-9, -359}, {-360.5 - 1e-9, -361},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(poly_unit::turndegrees(c.degrees * radiansperdegree), c.whole);
  }
  EXPECT_EQ(poly_unit::turndegrees(2 * 3.14159265358979323846), 360);
  EXPECT_EQ(poly_unit::turndegrees(-2 * 3.14159265358979323846), -360);
}

// Sets the counts by hand, since a full step refuses 0 or 1 points with code 1 instead of
// throwing. In the reference's loops the upper bounds for these counts would be 0 - 1, 1 - 2 and 0
// - 1, all of them -1.
TEST_F(validation, stages_refuse_impossible_loop_bounds) {
  poly_unit::pointcount = 0;
  EXPECT_THROW(poly_unit::buildedges(), platform::ERangeError);
  poly_unit::pointcount = 1;
  EXPECT_THROW(poly_unit::checkedges(), platform::ERangeError);
  poly_unit::edgecount = 0;
  EXPECT_THROW(poly_unit::totalturn(), platform::ERangeError);
  // The other end: 41 corners, one more than the reference's arrays have room for.
  poly_unit::pointcount = 41;
  EXPECT_THROW(poly_unit::checkshape(), platform::ERangeError);
  EXPECT_THROW(poly_unit::buildedges(), platform::ERangeError);
}

// One point means a loop bound of 0: an empty loop and no error, unlike 0 points. The sevens show
// that the table was not written.
TEST_F(validation, one_vertex_builds_no_edge) {
  setpolygon({{1, 2}});
  poly_unit::edgelist[1] = edge(7, 7, 7, 7);
  poly_unit::buildedges();
  EXPECT_EQ(poly_unit::edgecount, 0);
  EXPECT_EQ(poly_unit::edgelist[1].x, 7);
}

TEST_F(validation, edges_are_built_with_their_roundings) {
  setpolygon({{0.1f, 0.2f}, {3.7f, -1.3f}, {0.1f, 0.2f}});
  poly_unit::buildedges();
  ASSERT_EQ(poly_unit::edgecount, 2);
  const edgerec& e = poly_unit::edgelist[1];
  EXPECT_TRUE(samebits(e.x, 0.1f));
  EXPECT_TRUE(samebits(e.y, 0.2f));
  // Differences of singles, rounded once; checked with double arithmetic.
  EXPECT_EQ(e.dx, static_cast<float>(static_cast<double>(3.7f) - static_cast<double>(0.1f)));
  EXPECT_EQ(e.dy, static_cast<float>(static_cast<double>(-1.3f) - static_cast<double>(0.2f)));
  // Squares of singles are exact in double, so only the sum and the root round before the cast.
  EXPECT_EQ(e.len, static_cast<float>(std::sqrt(static_cast<double>(e.dx) * e.dx +
                                                static_cast<double>(e.dy) * e.dy)));
  EXPECT_EQ(e.angle, poly_unit::edgeangle(e.dx, e.dy));
}

// The second list is open, so the step ends with code 2 before the edges are rebuilt: edgecount
// stays 4 instead of becoming 2, and edge 2 still starts near (1, 0), not at (6, 5).
TEST_F(validation, refusal_by_shape_leaves_the_edge_table) {
  setpolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  poly_unit::offsetpolygon(true);
  ASSERT_EQ(poly_unit::polystatus, 0);
  const edgerec kept = poly_unit::edgelist[2];
  setpolygon({{5, 5}, {6, 5}, {6, 6}});
  poly_unit::offsetpolygon(true);
  EXPECT_EQ(poly_unit::polystatus, 2);
  EXPECT_EQ(poly_unit::edgecount, 4);
  EXPECT_TRUE(samebits(poly_unit::edgelist[2].x, kept.x));
  EXPECT_TRUE(samebits(poly_unit::edgelist[2].y, kept.y));
}

}  // namespace
}  // namespace enginetest
