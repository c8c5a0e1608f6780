// The engine against the straightforward reference on many thousands of
// random polygons, valid and invalid, in both orientations, over many
// steps each: the result code and every stored single must be identical.
// The generators aim at the cases that the engine's shortcuts must not
// change: corners touching other edges, near-parallel edges close
// together, parameters near the snapping tolerance, collinear corners,
// tiny, huge and far-off coordinates, and values that are no numbers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/generators.h"
#include "tests/engine/reference.h"
#include "tests/engine/support.h"

namespace enginetest {
namespace {

struct Tally {
  long polygons = 0, steps = 0, snaps = 0;
  long codes[7] = {};
};

// Runs the same steps on the engine and the reference, comparing after each.
void compare(const points& start, Random& r, Tally& tally) {
  setpolygon(start);
  reference::state ref;
  // The slots beyond the count keep what earlier polygons left; both alike.
  for (int i = 1; i <= poly_unit::maxpoints; ++i) ref.pointlist[i] = poly_unit::pointlist[i];
  ref.pointcount = static_cast<int>(start.size());
  const bool alternate = r.chance(0.15);
  bool expand = r.chance(0.5);
  const int maxsteps = 1 + r.below(40);
  int refused = 0;
  for (int step = 1; step <= maxsteps && refused < 2; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step << (expand ? " expand " : " shrink ")
                                    << show(start));
    poly_unit::offsetpolygon(expand);
    reference::offsetpolygon(ref, expand);
    ++tally.steps;
    ++tally.codes[ref.polystatus];
    ASSERT_EQ(poly_unit::polystatus, ref.polystatus);
    ASSERT_EQ(poly_unit::pointcount, ref.pointcount);
    for (int i = 1; i <= poly_unit::maxpoints; ++i) {
      ASSERT_TRUE(samebits(poly_unit::pointlist[i].x, ref.pointlist[i].x) &&
                  samebits(poly_unit::pointlist[i].y, ref.pointlist[i].y))
          << "vertex " << i;
    }
    if (ref.polystatus != 1 && ref.polystatus != 2) {
      ASSERT_EQ(poly_unit::edgecount, ref.edgecount);
      for (int i = 1; i <= ref.edgecount; ++i) {
        const edgerec& a = poly_unit::edgelist[i];
        const edgerec& b = ref.edgelist[i];
        ASSERT_TRUE(samebits(a.x, b.x) && samebits(a.y, b.y) && samebits(a.dx, b.dx) &&
                    samebits(a.dy, b.dy) && samebits(a.angle, b.angle) &&
                    samebits(a.len, b.len))
            << "edge " << i;
      }
    }
    // The same pair of corners or edges, the first in the checks' order.
    const std::string i = std::to_string(ref.first), j = std::to_string(ref.second);
    const std::string where = poly_unit::refusalwhere();
    if (ref.polystatus == 4) {
      ASSERT_EQ(where.rfind("corners " + i + " and " + j + " are the same point (", 0), 0u)
          << where;
    }
    if (ref.polystatus == 5) {
      ASSERT_EQ(where, "edge " + i + " (corner " + i + " to " + std::to_string(ref.first + 1) +
                           ") meets edge " + j + " (corner " + j + " to " +
                           std::to_string(ref.second + 1) + ")");
    }
    if (ref.polystatus == 0) {
      ASSERT_EQ(where, "");
    }
    if (ref.polystatus != 0) ++refused;
    if (alternate) expand = !expand;
  }
  tally.snaps += ref.snaps;
  ++tally.polygons;
}

class equivalence : public EngineTest {};

TEST_F(equivalence, random_polygons_match_the_reference_bit_for_bit) {
  Random r(20240611);
  Tally tally;
  for (int n = 0; n < 12000; ++n) {
    SCOPED_TRACE(n);
    compare(generate(r), r, tally);
    if (HasFatalFailure()) return;
  }
  RecordProperty("steps", static_cast<int>(tally.steps));
  std::printf("polygons %ld, steps %ld, snaps %ld, codes 0..6: %ld %ld %ld %ld %ld %ld %ld\n",
              tally.polygons, tally.steps, tally.snaps, tally.codes[0], tally.codes[1],
              tally.codes[2], tally.codes[3], tally.codes[4], tally.codes[5], tally.codes[6]);
  // The mix the generators are meant to give: every outcome, and many cases
  // that the tolerance decided.
  EXPECT_GT(tally.codes[0], 50000);
  for (int code = 1; code <= 6; ++code) EXPECT_GT(tally.codes[code], 80) << code;
  EXPECT_GT(tally.snaps, 1000);
}

TEST_F(equivalence, rounding_artefacts_of_extreme_edges_are_kept) {
  // d = 2^-149, the smallest subnormal single.
  const float d = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* name;
    points pts;
    int status;
  };
  const Case cases[] = {
      // Edge 1 runs from (-1, -4d) by (1, 3d), edge 3 from (0.25, 0) by (0.5, 0):
      // their boxes are 0.25 apart, but det = 1.5 d rounds to 2 d and the
      // parameters shrink to 0.125 and 1, so the crossing test reports them.
      {"det rounded in the subnormal range",
       {{-1, -4 * d}, {0, -d}, {0.25f, 0}, {0.75f, 0}, {0.75f, 1}, {-1, 1}, {-1, -4 * d}}, 5},
      // Products of edges of 1e20 overflow det to infinity; both parameters
      // then come out 0, and the bottom edge and the slanted one, far apart,
      // are reported.
      {"det overflowing to infinity",
       {{0, 0}, {2e20f, 0}, {2e20f, 1e20f}, {1e20f, 2e20f}, {0, 1e20f}, {0, 0}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reference::state ref;
    for (std::size_t i = 0; i < c.pts.size(); ++i) ref.pointlist[i + 1] = c.pts[i];
    ref.pointcount = static_cast<int>(c.pts.size());
    reference::offsetpolygon(ref, true);
    EXPECT_EQ(ref.polystatus, c.status);
    EXPECT_EQ(validationcode(c.pts), c.status);
  }
}

TEST_F(equivalence, benchmark_shapes_match_over_long_runs) {
  struct Case {
    const char* name;
    points pts;
  };
  const Case cases[] = {
      {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {"triangle", {{0, 0}, {2, 0}, {0, 2}, {0, 0}}},
      {"star of 19 spikes", regular(38, 10, 5)},
      {"39-gon", regular(39, 10, 0)},
  };
  Random r(7);
  for (const Case& c : cases) {
    for (int orientation = 0; orientation < 2; ++orientation) {
      SCOPED_TRACE(testing::Message() << c.name << (orientation ? " clockwise" : ""));
      points p = c.pts;
      if (orientation == 1) reverse(p);
      for (int direction = 0; direction < 2; ++direction) {
        setpolygon(p);
        reference::state ref;
        for (std::size_t i = 0; i < p.size(); ++i) ref.pointlist[i + 1] = p[i];
        ref.pointcount = static_cast<int>(p.size());
        for (int step = 0; step < 250; ++step) {
          poly_unit::offsetpolygon(direction == 0);
          reference::offsetpolygon(ref, direction == 0);
          ASSERT_EQ(poly_unit::polystatus, ref.polystatus) << step;
          for (int i = 1; i <= ref.pointcount; ++i)
            ASSERT_TRUE(samebits(poly_unit::pointlist[i].x, ref.pointlist[i].x) &&
                        samebits(poly_unit::pointlist[i].y, ref.pointlist[i].y))
                << step << " vertex " << i;
          if (ref.polystatus != 0) break;
        }
      }
    }
  }
}

}  // namespace
}  // namespace enginetest
