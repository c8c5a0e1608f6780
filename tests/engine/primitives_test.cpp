// The four geometric primitives, with the exact bit patterns of their results.
#include <cstdint>

#include "tests/engine/support.h"

namespace enginetest {
namespace {

using poly_unit::edgeangle;
using poly_unit::edgesadjacent;
using poly_unit::intersectlines;
using poly_unit::turnangle;

// S(pi/2), S(pi), S(3pi/2), S(2pi) as bit patterns (checked against a
// double-precision computation of the same roundings).
constexpr std::uint32_t up = 0x3FC90FDB;
// Doubling a single adds one to its exponent and keeps its fraction bits, so this is up plus
// 0x00800000, and fullturn is one such step further.
constexpr std::uint32_t halfturn = 0x40490FDB;
constexpr std::uint32_t down = 0x4096CBE4;
constexpr std::uint32_t fullturn = 0x40C90FDB;

TEST(edge_angle, directions_have_their_exact_singles) {
  struct Case {
    const char* name;
    float dx, dy;
    std::uint32_t angle;
  };
  // Angles run from 0 up to and including S(2pi). For the tiny negative case, 2pi - 1e-10 rounds
  // to S(2pi) and is not brought back to 0, so callers can meet two values for nearly the same
  // direction.
  const Case cases[] = {
      {"along +x", 1, 0, 0x00000000},
      {"along +y", 0, 1, up},
      {"along -x", -1, 0, halfturn},
      {"along -y", 0, -1, down},
      {"zero vector points down", 0, 0, down},
      {"negative zero dx counts as zero, up", -0.0f, 1, up},
      {"negative zero dx counts as zero, down", -0.0f, -1, down},
      {"first quadrant diagonal", 1, 1, 0x3F490FDB},     // 0.78539819
      {"second quadrant diagonal", -1, 1, 0x4016CBE4},   // 2.3561945
      {"third quadrant diagonal", -1, -1, 0x407B53D1},   // 3.9269907
      {"fourth quadrant diagonal", 1, -1, 0x40AFEDDF},   // 5.497787
      {"tiny negative angle lifts to S(2pi)", 1, -1e-10f, fullturn},
      {"long vertical edge", 0, 1e30f, up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bits(edgeangle(c.dx, c.dy)), c.angle);
  }
}

TEST(edge_angle, constants_of_the_vertical_directions) {
  // The decimals are the exact values of these singles, which ties the bit patterns used in the
  // tables to readable numbers.
  EXPECT_EQ(frombits(down), 4.7123889923095703125f);
  EXPECT_EQ(frombits(up), 1.57079637050628662109375f);
}

TEST(turn_angle, folds_against_the_extended_pi) {
  struct Case {
    const char* name;
    std::uint32_t from, to;
    std::uint32_t turn;
  };
  // The turn is to minus from, brought back by a full turn when it passes half a turn. From down
  // to 0 the raw value is -4.712, and adding 6.283 gives 1.571, a quarter left. The last case ends
  // six units in the last place below S(pi/4), so the rounding of the fold is part of the expected
  // result.
  const Case cases[] = {
      {"quarter left", 0, up, up},
      {"quarter right", up, 0, 0xBFC90FDB},
      {"three quarters right folds to a quarter left", down, 0, up},
      {"three quarters left folds to a quarter right", 0, down, 0xBFC90FDB},
      // S(pi) lies above the extended pi, so a raw +S(pi) folds to -3.1415925
      // and a raw -S(pi) to +3.1415925.
      {"reversal +S(pi) folds negative", 0, halfturn, 0xC0490FDA},
      {"reversal -S(pi) folds positive", halfturn, 0, 0x40490FDA},
      {"no turn", up, up, 0x00000000},
      {"across the zero direction", fullturn, 0x3F490FDB, 0x3F490FD5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bits(turnangle(frombits(c.from), frombits(c.to))), c.turn);
  }
}

// The meeting point comes back through isect_ok, isect_s and isect_t in poly_unit and not as a
// return value, so these tests share engine state.
class intersect_lines : public EngineTest {};

TEST_F(intersect_lines, meeting_points_and_snapping) {
  struct Case {
    const char* name;
    edgerec a, b;
    float s, t;
  };
  // s is the fraction along the first edge and t along the second. Values within 1e-6 of 0 or 1
  // snap from either side, but nothing is clamped: the last case meets at three lengths along the
  // first edge and two lengths before the start of the second.
  const Case cases[] = {
      {"middle of both", edge(0, 0, 2, 0), edge(1, -1, 0, 2), 0.5f, 0.5f},
      {"at the end of the first", edge(0, 0, 1, 0), edge(1, -1, 0, 2), 1.0f, 0.5f},
      {"within 1e-6 of the end snaps to 1", edge(0, 0, 1, 0), edge(0.9999995f, -1, 0, 2), 1.0f,
       0.5f},
      {"2e-6 from the end stays", edge(0, 0, 1, 0), edge(0.999998f, -1, 0, 2), 0.999998f, 0.5f},
      {"within 1e-6 of the start snaps to 0", edge(0, 0, 1, 0), edge(5e-7f, -1, 0, 2), 0.0f,
       0.5f},
      {"just before the start snaps to 0", edge(0, 0, 1, 0), edge(-5e-7f, -1, 0, 2), 0.0f, 0.5f},
      {"2e-6 before the start stays", edge(0, 0, 1, 0), edge(-2e-6f, -1, 0, 2), -2e-6f, 0.5f},
      {"second parameter snaps to 0", edge(-1, 0, 2, 0), edge(0, -5e-7f, 0, 1), 0.5f, 0.0f},
      {"second parameter snaps to 1", edge(-1, 0, 2, 0), edge(0, -0.9999995f, 0, 1), 0.5f,
       1.0f},
      {"lines meeting beyond both edges", edge(0, 0, 1, 0), edge(3, 2, 0, 1), 3.0f, -2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    intersectlines(c.a, c.b);
    EXPECT_EQ(poly_unit::isect_ok, 1);
    // Comparing bits means that a value snapped to zero must be positive zero, even when it came
    // from just below.
    EXPECT_EQ(bits(poly_unit::isect_s), bits(c.s));
    EXPECT_EQ(bits(poly_unit::isect_t), bits(c.t));
  }
}

TEST_F(intersect_lines, parallel_lines_keep_the_last_meeting_point) {
  struct Case {
    const char* name;
    edgerec a, b;
  };
  // An edge of length 0 has no direction and is treated like a parallel one. Lines that overlap
  // also report no meeting point, although they share many.
  const Case cases[] = {
      {"parallel", edge(0, 0, 1, 0), edge(0, 1, 2, 0)},
      {"opposite directions", edge(0, 0, 1, 1), edge(5, 0, -2, -2)},
      {"overlapping on one line", edge(0, 0, 2, 0), edge(1, 0, 2, 0)},
      {"edge of length 0", edge(0, 0, 1, 0), edge(0.5f, -1, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets known values before each case, so the checks below can tell parameters left alone from
    // ones cleared or recomputed. Callers must test isect_ok before using s or t.
    intersectlines(edge(0, 0, 4, 0), edge(1, -1, 0, 2));  // meets at s = 0.25, t = 0.5
    ASSERT_EQ(poly_unit::isect_ok, 1);
    intersectlines(c.a, c.b);
    EXPECT_EQ(poly_unit::isect_ok, 0);
    EXPECT_EQ(poly_unit::isect_s, 0.25f);
    EXPECT_EQ(poly_unit::isect_t, 0.5f);
  }
}

class edges_adjacent : public EngineTest {};

TEST_F(edges_adjacent, neighbours_include_first_and_last) {
  // edgesadjacent depends on this count: with five edges, 1 and 5 are neighbours across the
  // closing vertex, while 1 and 4 are not.
  poly_unit::edgecount = 5;
  struct Case {
    std::uint16_t i, j;
    bool adjacent;
  };
  // The order of the two indexes does not matter, and an edge counts as adjacent to itself.
  const Case cases[] = {{1, 5, true},  {5, 1, true},  {2, 3, true},  {3, 2, true},
                        {3, 3, true},  {2, 4, false}, {1, 4, false}, {2, 5, false},
                        {4, 1, false}, {1, 3, false}, {5, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.i << "," << c.j);
    EXPECT_EQ(edgesadjacent(c.i, c.j), c.adjacent);
  }
}

}  // namespace
}  // namespace enginetest
