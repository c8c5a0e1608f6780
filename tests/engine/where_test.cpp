// Where a step was refused, in words: the point count, the open ends, the
// turn, the two corners that coincide, the two edges that meet, the
// collapse; nothing after a step that went through.
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/support.h"

namespace enginetest {
namespace {

class refusal_where : public EngineTest {};

TEST_F(refusal_where, each_refusal_says_where) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float b = 3e38f;
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    bool expand;
    int steps;  // the last of them is the refused one
    int status;
    const char* where;
  };
  const Case cases[] = {
      {"no points", {}, false, 1, 1, "0 points; at least 3 are needed"},
      {"one point", {{1, 1}}, false, 1, 1, "1 point; at least 3 are needed"},
      {"two points", {{0, 0}, {1, 0}}, true, 1, 1, "2 points; at least 3 are needed"},
      {"open square",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
       false,
       1,
       2,
       "the first point (0, 0) and the last, point 4 (0, 1), differ"},
      // Shortest texts that read back to the same single; -0 keeps its sign.
      {"open, shortest texts",
       {{0.1f, -0.5f}, {1e-7f, 3}, {-0.0f, 2.5f}},
       false,
       1,
       2,
       "the first point (0.1, -0.5) and the last, point 3 (-0, 2.5), differ"},
      {"corners on a line",
       {{0, 0}, {1, 0}, {2, 0}, {0, 0}},
       true,
       1,
       3,
       "the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed"},
      {"a corner that is no number",
       {{0, 0}, {1, 0}, {nan, 1}, {0, 1}, {0, 0}},
       true,
       1,
       3,
       "the whole turn is not a number; one full turn, 360 or -360 degrees, is needed"},
      {"repeated corner",
       {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}, {0, 0}},
       false,
       1,
       4,
       "corners 2 and 5 are the same point (2, 0)"},
      {"bow-tie",
       {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}},
       false,
       1,
       5,
       "edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)"},
      // Edge 3 ends on edge 1; the pair (1, 3) comes before (1, 4) and (2, 4).
      {"corner on an edge",
       {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}, {0, 0}},
       false,
       1,
       5,
       "edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)"},
      // A bow-tie behind a first corner: edge 2 meets edge 4, and later 5.
      {"the first of two crossings",
       {{1, -1}, {0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, -1}},
       false,
       1,
       5,
       "edge 2 (corner 2 to 3) meets edge 4 (corner 4 to 5)"},
      // Past the collapse the square comes out mirrored through its centre:
      // the area keeps its sign, but every edge runs the other way.
      {"unit square, 21st shrink",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
       false,
       21,
       6,
       "the shrunk polygon collapsed: every edge turned round"},
      // Its long sides pass each other: about 1.95 wide and -0.05 high.
      {"6 x 4 rectangle, 81st shrink",
       {{-3, -2}, {3, -2}, {3, 2}, {-3, 2}, {-3, -2}},
       false,
       81,
       6,
       "the shrunk polygon collapsed: its signed area came out -0.09749449573053237"},
      {"huge square grown",
       {{-b, -b}, {b, -b}, {b, b}, {-b, b}, {-b, -b}},
       true,
       1,
       6,
       "the grown polygon collapsed: its corners came out as no number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setpolygon(c.pts);
    for (int step = 1; step < c.steps; ++step) {
      poly_unit::offsetpolygon(c.expand);
      ASSERT_EQ(poly_unit::polystatus, 0) << "step " << step;
      EXPECT_EQ(poly_unit::refusalwhere(), "");
    }
    poly_unit::offsetpolygon(c.expand);
    EXPECT_EQ(poly_unit::polystatus, c.status);
    EXPECT_EQ(poly_unit::refusalwhere(), c.where);
    // Asking again words the same refusal; the next good step clears it.
    EXPECT_EQ(poly_unit::refusalwhere(), c.where);
    setpolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    poly_unit::offsetpolygon(true);
    ASSERT_EQ(poly_unit::polystatus, 0);
    EXPECT_EQ(poly_unit::refusalwhere(), "");
  }
}

}  // namespace
}  // namespace enginetest
