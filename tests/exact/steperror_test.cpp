// The true offset and the error figures: corners known in closed form, the
// engine's own steps, crafted results one ulp off, and a long run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exact/steperror.h"
#include "platform/runtime.h"
#include "tests/exact/support.h"

namespace {

using exact::exactpoint;
using exact::measure;
using exacttest::fpoint;
using exacttest::points;

const points unitsquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
const points clockwisesquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};

// The offset corner in closed form, in extended: with the unit normals N and
// M of the edge that starts at the corner and of the one that ends there (to
// the side of the move), the corner moves by d (N + M) / (1 + N.M). An
// independent formula: no meeting of lines, no choice between two forms.
std::vector<exactpoint> closedform(const points& p, bool toright, long double d) {
  const int c = static_cast<int>(p.size()) - 1;
  std::vector<exactpoint> out;
  auto normal = [&](int i, long double& nx, long double& ny) {
    const long double dx = static_cast<long double>(p[i + 1].x) - p[i].x;
    const long double dy = static_cast<long double>(p[i + 1].y) - p[i].y;
    const long double len = std::sqrt(dx * dx + dy * dy);
    nx = (toright ? dy : -dy) / len;
    ny = (toright ? -dx : dx) / len;
  };
  for (int i = 0; i < c; ++i) {
    long double nx, ny, mx, my;
    normal(i, nx, ny);
    normal(i == 0 ? c - 1 : i - 1, mx, my);
    const long double f = d / (1 + nx * mx + ny * my);
    out.push_back({p[i].x + f * (nx + mx), p[i].y + f * (ny + my)});
  }
  return out;
}

TEST(check_turn, equals_the_turn_the_engine_steps_with) {
  struct Case {
    const char* name;
    points in;
    float turn;
  };
  const std::vector<Case> cases = {
      {"counter-clockwise square", unitsquare, 360},
      {"clockwise square", clockwisesquare, -360},
      {"triangle", {{0, 0}, {2, 0}, {0, 2}, {0, 0}}, 360},
      {"39-gon", exacttest::gon39(), 360},
      // Two thin spikes whose tip turns the check folds the wrong way.
      {"two misfolded spikes",
       {{0, 0}, {1, 0}, {1, 1}, {0.75f, 1}, {0.750005364f, 60.9616203f}, {0.749997556f, 1},
        {0.25f, 1}, {0.250005096f, 36.5164299f}, {0.249996662f, 1}, {0, 1}, {0, 0}},
       -360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exact::checkturn(c.in.data(), static_cast<int>(c.in.size())), c.turn);
    exacttest::load(c.in);
    exacttest::step(true);
    // The step keeps every edge's angle: the engine's turn is still there.
    EXPECT_EQ(poly_unit::turndegrees(poly_unit::totalturn()), c.turn);
  }
  // A refused turn is the one the refusal names.
  const points spike = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0.500003755f, 60.887394f},
                        {0.499996126f, 1}, {0, 1}, {0, 0}};
  exacttest::load(spike);
  ASSERT_EQ(exacttest::step(true), 3);
  EXPECT_EQ(exact::checkturn(spike.data(), static_cast<int>(spike.size())), 0);
  EXPECT_NE(poly_unit::refusalwhere().find("the whole turn is 0 degrees"), std::string::npos);
}

TEST(true_offset, corners_known_in_closed_form) {
  const long double d = 0.025L;  // only for the expected values
  const long double r2 = std::sqrt(2.0L);
  const long double r17 = std::sqrt(17.0L);
  struct Case {
    const char* name;
    points in;
    bool toright;
    std::vector<exactpoint> corners;
  };
  const std::vector<Case> cases = {
      {"unit square grown", unitsquare, true,
       {{-d, -d}, {1 + d, -d}, {1 + d, 1 + d}, {-d, 1 + d}}},
      {"unit square shrunk", unitsquare, false,
       {{d, d}, {1 - d, d}, {1 - d, 1 - d}, {d, 1 - d}}},
      {"clockwise square grown to the left", clockwisesquare, false,
       {{-d, -d}, {-d, 1 + d}, {1 + d, 1 + d}, {1 + d, -d}}},
      {"right triangle", {{0, 0}, {2, 0}, {0, 2}, {0, 0}}, true,
       {{-d, -d}, {2 + d * (1 + r2), -d}, {-d, 2 + d * (1 + r2)}}},
      // Exactly parallel edges at corner 2: it moves straight out.
      {"corner on a straight run", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true,
       {{-d, -d}, {1, -d}, {2 + d, -d}, {2 + d, 2 + d}, {-d, 2 + d}}},
      // The reflex corner of an L moves out along both of its edges.
      {"reflex corner", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}}, true,
       {{-d, -d}, {2 + d, -d}, {2 + d, 1 + d}, {1 + d, 1 + d}, {1 + d, 2 + d}, {-d, 2 + d}}},
      // A sharp corner (edges at an obtuse dot product): 4 + d / (sqrt 17 - 4).
      {"sharp corner", {{0, 0}, {4, 0}, {0, 1}, {0, 0}}, true,
       {{-d, -d}, {4 + d / (r17 - 4), -d}, {-d, 1 + d * (r17 + 1) / 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.in.size());
    const std::vector<exactpoint> got = exact::trueoffset(c.in.data(), n, c.toright, 1);
    ASSERT_EQ(got.size(), c.corners.size());
    const std::vector<exactpoint> formula = closedform(c.in, c.toright, d);
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE("corner " + std::to_string(i + 1));
      EXPECT_NEAR(got[i].x, c.corners[i].x, 4e-18L);
      EXPECT_NEAR(got[i].y, c.corners[i].y, 4e-18L);
      EXPECT_NEAR(got[i].x, formula[i].x, 1e-17L);
      EXPECT_NEAR(got[i].y, formula[i].y, 1e-17L);
    }
  }
}

TEST(true_offset, a_whole_world_unit_is_exact) {
  // 40 steps of 1/40 make 1: every operation's result is representable, so
  // MPFR's correctly rounded operations give the corners exactly.
  const auto got = exact::trueoffset(unitsquare.data(), 5, true, 40);
  ASSERT_EQ(got.size(), 4u);
  const long double want[4][2] = {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].x, want[i][0]);
    EXPECT_EQ(got[i].y, want[i][1]);
  }
}

TEST(true_offset, refuses_what_has_no_offset) {
  EXPECT_TRUE(exact::trueoffset(unitsquare.data(), 2, true, 1).empty());
  const points zeroedge = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 0}};
  EXPECT_TRUE(exact::trueoffset(zeroedge.data(), 5, true, 1).empty());
}

TEST(step_error, engine_steps_of_squares) {
  // 1.025 is 8598323.2 ulps of 2^-23: the single is 0.2 ulps off; 0.025 is
  // off by 1 / (5 2^29), 1/320 ulps. Shrunk, 0.975 is 16357785.6 ulps of
  // 2^-24: 0.4 off.
  struct Case {
    const char* name;
    points in;
    bool expand;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"counter-clockwise grown", unitsquare, true, " exact=0.20@2"},
      {"counter-clockwise shrunk", unitsquare, false, " exact=0.40@2"},
      {"clockwise grown", clockwisesquare, true, " exact=0.20@2"},
      {"clockwise shrunk", clockwisesquare, false, " exact=0.40@2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exacttest::load(c.in);
    ASSERT_EQ(exacttest::step(c.expand), 0);
    measure m;
    ASSERT_TRUE(exact::steperror(c.in.data(), exacttest::current().data(), 5, c.expand, m));
    EXPECT_EQ(exact::steptext(m), c.text);
  }
}

TEST(step_error, results_off_by_known_amounts) {
  exacttest::load(unitsquare);
  ASSERT_EQ(exacttest::step(true), 0);
  const points engine = exacttest::current();
  const float up = std::nextafter(engine[2].x, 2.0f);    // 1.025 + 0.8 ulps
  const float down = std::nextafter(engine[2].x, 0.0f);  // 1.025 - 1.2 ulps
  struct Case {
    const char* name;
    int corner;  // 0-based, -1 none
    float x;
    std::string text;
    double ulps;
  };
  const std::vector<Case> cases = {
      {"the engine's own", -1, 0, "0.20@2", 0.2},
      {"one ulp up", 2, up, "0.80@3", 0.8},
      {"one ulp down", 2, down, "1.20@3", 1.2},
      {"no number", 3, std::nanf(""), "inf@4", INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    points after = engine;
    if (c.corner >= 0) after[c.corner].x = c.x;
    measure m;
    ASSERT_TRUE(exact::steperror(unitsquare.data(), after.data(), 5, true, m));
    EXPECT_EQ(m.text + "@" + std::to_string(m.corner), c.text);
    if (std::isinf(c.ulps)) {
      EXPECT_TRUE(std::isinf(m.ulps));
    } else {
      EXPECT_GE(m.ulps, c.ulps);
      EXPECT_LT(m.ulps, c.ulps * (1 + 1e-15));
    }
  }
}

TEST(step_error, scale_and_rounding_up) {
  // 40 steps grow the square (1,1)-(2,2) to (0,0)-(3,3): the exact corners
  // are whole, m = 3, so u = 2^-22. And the unit square to (-1,-1)-(2,2):
  // m = 2 exactly, the first value of the next binade, u = 2^-22 still.
  const points square12 = {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}};
  const points grown12 = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}};
  const points grown01 = {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}, {-1, -1}};
  struct Case {
    const char* name;
    const points* start;
    const points* exactend;
    int corner;
    bool x;
    float value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"exact", &square12, &grown12, -1, true, 0, "0.00@1"},
      {"minus zero", &square12, &grown12, 0, true, -0.0f, "0.00@1"},
      // 2^-31 is 2^-9 = 0.001953125 ulps: rounded up, not to nearest.
      {"a five-hundredth", &square12, &grown12, 0, true, 0x1p-31f, "0.01@1"},
      {"below the binade's start", &unitsquare, &grown01, 2, true, std::nextafter(2.0f, 0.0f),
       "0.50@3"},
      {"above it", &unitsquare, &grown01, 2, true, std::nextafter(2.0f, 3.0f), "1.00@3"},
      {"a quarter", &unitsquare, &grown01, 1, false, std::nextafter(-1.0f, 0.0f), "0.25@2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    points end = *c.exactend;
    if (c.corner >= 0) (c.x ? end[c.corner].x : end[c.corner].y) = c.value;
    measure m;
    ASSERT_TRUE(exact::drift(c.start->data(), end.data(), 5, true, 40, m));
    EXPECT_EQ(m.text + "@" + std::to_string(m.corner), c.text);
  }
}

TEST(step_error, near_parallel_corner_is_far_off) {
  // Corner 2 joins two edges whose directions differ by 2^-19 in slope: the
  // moved lines meet at a glancing angle, and the rounding of the engine's
  // moved start points shifts the meeting point along them. On an exactly
  // straight run the engine moves the corner straight out instead.
  const points glancing = {{0, 0}, {1, 0.3f}, {2, 0.6f + 0x1p-19f}, {2, 3}, {0, 3}, {0, 0}};
  const points straight = {{0, 0}, {1, 0.3f}, {2, 0.6f}, {2, 3}, {0, 3}, {0, 0}};
  ASSERT_EQ(0.6f, 2 * 0.3f);  // so the straight run is exactly straight

  const auto got = exact::trueoffset(glancing.data(), 6, true, 1);
  const auto formula = closedform(glancing, true, 0.025L);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_NEAR(got[1].x, formula[1].x, 1e-15L);
  EXPECT_NEAR(got[1].y, formula[1].y, 1e-15L);

  measure m;
  exacttest::load(glancing);
  ASSERT_EQ(exacttest::step(true), 0);
  ASSERT_TRUE(exact::steperror(glancing.data(), exacttest::current().data(), 6, true, m));
  EXPECT_EQ(exact::steptext(m), " exact=78643.31@2");

  exacttest::load(straight);
  ASSERT_EQ(exacttest::step(true), 0);
  ASSERT_TRUE(exact::steperror(straight.data(), exacttest::current().data(), 6, true, m));
  EXPECT_LE(m.ulps, 0.5);
}

TEST(step_error, nothing_to_measure) {
  measure m;
  m.text = "untouched";
  const points bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}};
  EXPECT_FALSE(exact::steperror(bowtie.data(), bowtie.data(), 5, true, m));
  EXPECT_FALSE(exact::steperror(unitsquare.data(), unitsquare.data(), 2, true, m));
  EXPECT_FALSE(exact::steperror(unitsquare.data(), unitsquare.data(), 41, true, m));
  EXPECT_FALSE(exact::drift(unitsquare.data(), unitsquare.data(), 5, true, 0, m));
  EXPECT_EQ(m.text, "untouched");
}

TEST(drift, regular_39gon_over_1000_expand_steps) {
  const points start = exacttest::gon39();
  exacttest::load(start);
  measure worst;
  int worststep = 0;
  for (int k = 1; k <= 1000; ++k) {
    const points before = exacttest::current();
    ASSERT_EQ(exacttest::step(true), 0) << "step " << k;
    measure m;
    ASSERT_TRUE(exact::steperror(before.data(), exacttest::current().data(), 40, true, m));
    if (m.ulps > worst.ulps) {
      worst = m;
      worststep = k;
    }
  }
  // The figures of this run, bit for bit the same on every build.
  EXPECT_EQ(exact::steptext(worst), " exact=6.08@19");
  EXPECT_EQ(worststep, 577);
  measure d;
  ASSERT_TRUE(exact::drift(start.data(), exacttest::current().data(), 40, true, 1000, d));
  EXPECT_EQ(exact::drifttext(d, 1000), "  drift: 2344.22@3 after 1000 steps\n");

  // The exact corners 25 units out agree with the closed form.
  const auto got = exact::trueoffset(start.data(), 40, true, 1000);
  const auto formula = closedform(start, true, 25);
  ASSERT_EQ(got.size(), 39u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, formula[i].x, 1e-15L);
    EXPECT_NEAR(got[i].y, formula[i].y, 1e-15L);
  }
}

TEST(texts, step_and_drift_lines) {
  measure m;
  m.text = "0.20";
  m.corner = 2;
  EXPECT_EQ(exact::steptext(m), " exact=0.20@2");
  EXPECT_EQ(exact::drifttext(m, 1), "  drift: 0.20@2 after 1 step\n");
  EXPECT_EQ(exact::drifttext(m, 1000), "  drift: 0.20@2 after 1000 steps\n");
}

}  // namespace
