// The exact check on rings of any length: the disagreements through the
// index of exact boxes against comparing every pair, the cap and its count,
// the true offset and step errors past 40 corners, and the step's distance
// taken as the decimal the user wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "engine/sized.h"
#include "exact/predicates.h"
#include "exact/steperror.h"

namespace exacttest {
namespace {

using poly_unit::cornerspan;
using poly_unit::fpoint;
using points = std::vector<fpoint>;

cornerspan spanof(const points& p) { return {p.data(), static_cast<std::uint32_t>(p.size())}; }

// The meeting pairs' lines by comparing every pair, as the lists of up to
// 40 points have always been made (the yardstick): code 5 or the others'
// "no meeting edges" lines, without the turn and area lines.
std::vector<std::string> pairwise(const points& pts, const exact::verdict& v) {
  std::vector<std::string> out;
  const std::uint32_t c = static_cast<std::uint32_t>(pts.size()) - 1;
  for (std::uint32_t i = 0; i + 1 < c; ++i)
    for (std::uint32_t j = i + 1; j < c; ++j) {
      if (poly_unit::neighbours(i, j, c)) continue;
      const exact::meeting m = exact::segmentsmeet(pts[i], pts[i + 1], pts[j], pts[j + 1]);
      const std::string e1 = std::to_string(i + 1), e2 = std::to_string(j + 1);
      if (v.status == poly_unit::status_intersectingedges &&
          static_cast<int>(i) + 1 == v.first && static_cast<int>(j) + 1 == v.second) {
        if (m.what == exact::meeting::apart)
          out.push_back("the check found edge " + e1 + " meets edge " + e2 +
                        "; exactly, they do not meet");
        return out;
      }
      if (m.what == exact::meeting::apart) continue;
      // The words are the index's: compare the pair and the kind only.
      const std::string what = m.what == exact::meeting::overlap ? "overlap" : "meet";
      out.push_back((v.status == poly_unit::status_intersectingedges ? "apart " : "none ") + e1 +
                    " " + e2 + " " + what);
    }
  return out;
}

// The same key of an index line.
std::string keyof(const std::string& line) {
  if (line.find("; exactly, they do not meet") != std::string::npos) return line;
  const bool apart = line.find("the check found edges") == 0;
  const bool overlap = line.find(" overlap from ") != std::string::npos;
  std::string rest = line.substr(line.find("exactly, ") + 9);
  std::string e1, e2;
  if (overlap) {  // "edges I and J overlap ..."
    rest = rest.substr(6);
    e1 = rest.substr(0, rest.find(' '));
    rest = rest.substr(rest.find(" and ") + 5);
    e2 = rest.substr(0, rest.find(' '));
  } else {  // "edge I meets edge J at ..."
    rest = rest.substr(5);
    e1 = rest.substr(0, rest.find(' '));
    rest = rest.substr(rest.find("edge ") + 5);
    e2 = rest.substr(0, rest.find(' '));
  }
  return std::string(apart ? "apart " : "none ") + e1 + " " + e2 + (overlap ? " overlap" : " meet");
}

// Rings with many exact meetings: a random walk on a coarse grid (crossings,
// touches, collinear overlaps, repeated corners), a fine circle with corners
// moved onto other edges, and a walk with a point that is no number.
points ring(std::mt19937& rng, int kind, int corners) {
  points p;
  std::uniform_real_distribution<double> u(-1, 1);
  if (kind == 1) {
    for (int k = 0; k < corners; ++k) {
      const double a = 6.283185307179586 * k / corners;
      p.push_back({static_cast<float>(100 * std::cos(a)), static_cast<float>(100 * std::sin(a))});
    }
    std::uniform_int_distribution<int> pick(1, corners - 2);
    for (int t = 0; t < 5; ++t) {  // a corner onto the middle of a far edge
      const int v = pick(rng), e = (v + corners / 2) % (corners - 1);
      p[static_cast<std::size_t>(v)] = {
          static_cast<float>((static_cast<double>(p[e].x) + p[e + 1].x) / 2),
          static_cast<float>((static_cast<double>(p[e].y) + p[e + 1].y) / 2)};
    }
  } else {
    double x = 0, y = 0;
    for (int k = 0; k < corners; ++k) {
      p.push_back({static_cast<float>(std::round(x)), static_cast<float>(std::round(y))});
      x += 3 * u(rng);
      y += 3 * u(rng);
    }
    if (kind == 2) p[static_cast<std::size_t>(corners / 2)].y = std::nanf("");
  }
  p.push_back(p.front());
  return p;
}

TEST(large_disagreements, the_index_finds_the_pairs_of_comparing_every_pair) {
  std::mt19937 rng(2027);
  const int sizes[] = {6, 40, 65, 300, 1200};
  int lines = 0;
  for (const int n : sizes) {
    for (int kind = 0; kind < 3; ++kind) {
      const points p = ring(rng, kind, n);
      const std::uint32_t c = static_cast<std::uint32_t>(p.size()) - 1;
      // The check's verdicts: no meeting edges, and a pair early, late and
      // a neighbour pair (never reached: every meeting is listed).
      const exact::verdict verdicts[] = {{0, 0, 0},
                                         {5, 1, 3},
                                         {5, static_cast<int>(c / 2), static_cast<int>(c - 1)},
                                         {5, 2, 3}};
      for (const exact::verdict& v : verdicts) {
        SCOPED_TRACE(std::to_string(n) + " corners, kind " + std::to_string(kind) + ", code " +
                     std::to_string(v.status) + " at " + std::to_string(v.first));
        const std::vector<std::string> want = pairwise(p, v);
        const exact::disagreementlist got = exact::disagreements(spanof(p), v, UINT64_MAX);
        ASSERT_GE(got.listed.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k)
          ASSERT_EQ(keyof(got.listed[k]), want[k]) << k;
        // Beyond the pairs only a turn or area line may follow.
        for (std::size_t k = want.size(); k < got.listed.size(); ++k)
          EXPECT_EQ(got.listed[k].rfind("the check's turn is", 0), 0u);
        lines += static_cast<int>(want.size());
        // A cap keeps the first lines and counts the rest exactly.
        const std::uint64_t caps[] = {0, 1, got.listed.size() / 2};
        for (const std::uint64_t cap : caps) {
          const exact::disagreementlist some = exact::disagreements(spanof(p), v, cap);
          ASSERT_EQ(some.listed.size(), std::min<std::uint64_t>(cap, got.listed.size()));
          EXPECT_EQ(some.listed.size() + some.more, got.listed.size());
          for (std::size_t k = 0; k < some.listed.size(); ++k)
            EXPECT_EQ(some.listed[k], got.listed[k]);
        }
        if (p.size() <= static_cast<std::size_t>(poly_unit::maxpoints)) {
          EXPECT_EQ(exact::disagreements(p.data(), static_cast<int>(p.size()), v), got.listed);
        }
      }
    }
  }
  EXPECT_GT(lines, 1000);
}

TEST(large_disagreements, lines_end_with_how_many_more) {
  // Three corners on one line, over and over: every other edge overlaps.
  points p;
  for (int k = 0; k < 100; ++k) p.push_back({static_cast<float>(k % 3), 0});
  p.push_back(p.front());
  const exact::disagreementlist all = exact::disagreements(spanof(p), {0, 0, 0}, 2);
  ASSERT_EQ(all.listed.size(), 2u);
  ASSERT_GT(all.more, 0u);
  EXPECT_EQ(exact::exactlistlines(all), exact::exactlines(all.listed) + "  exact: " +
                                            std::to_string(all.more) + " more\n");
  const exact::disagreementlist none =
      exact::disagreements(spanof({{0, 0}, {1, 0}, {1, 1}, {0, 0}}), {0, 0, 0}, 2);
  EXPECT_EQ(exact::exactlistlines(none), "");
}

TEST(large_disagreements, a_simple_ring_of_many_corners_agrees_and_its_area_is_exact) {
  points p;
  const int n = 5000;
  for (int k = 0; k < n; ++k) {
    const double a = 6.283185307179586 * k / n;
    p.push_back({static_cast<float>(1000 * std::cos(a)), static_cast<float>(1000 * std::sin(a))});
  }
  p.push_back(p.front());
  EXPECT_TRUE(exact::disagreements(spanof(p), {0, 0, 0}, 10).listed.empty());
  EXPECT_EQ(exact::areasign(spanof(p)), 1);
  EXPECT_NEAR(exact::signedarea(spanof(p)), 3.14159e6, 1e3);
  EXPECT_EQ(exact::checkturn(spanof(p)), 360);
  // The check's turn against the area: the same ring told clockwise.
  points back(p.rbegin(), p.rend());
  EXPECT_EQ(exact::areasign(spanof(back)), -1);
}

TEST(large_step_error, rings_past_forty_corners_through_the_sized_engine) {
  struct Case {
    int corners;
    bool expand;
  };
  const Case cases[] = {{39, true}, {39, false}, {1000, true}, {20000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corners);
    points p;
    for (int k = 0; k < c.corners; ++k) {
      const double a = 6.283185307179586 * k / c.corners;
      p.push_back({static_cast<float>(30 * std::cos(a)), static_cast<float>(30 * std::sin(a))});
    }
    p.push_back(p.front());
    poly_unit::sizedengine e;
    e.load(spanof(p));
    ASSERT_EQ(poly_unit::step(e, c.expand), 0);
    const cornerspan after = e.corners();
    exact::measure m;
    ASSERT_TRUE(exact::steperror(spanof(p), after, c.expand, m));
    // Near-straight corners of a fine ring lose the mitre to rounding:
    // only the 39-gon's error is small.
    if (c.corners <= 39) {
      EXPECT_LT(m.ulps, 8);
    }
    EXPECT_TRUE(std::isfinite(m.ulps));
    EXPECT_GE(m.corner, 1);
    EXPECT_LE(m.corner, c.corners);
    if (c.corners <= 39) {  // the window's lists: the same figure both ways
      exact::measure old;
      ASSERT_TRUE(exact::steperror(p.data(), after.data, static_cast<int>(p.size()), c.expand,
                                   old));
      EXPECT_EQ(old.text, m.text);
      EXPECT_EQ(old.corner, m.corner);
    }
    // The verdict of the sized engine's step.
    EXPECT_EQ(exact::verdictof(e.polystatus(), e.refusal()).status, 0);
  }
}

TEST(step_distance, is_the_decimal_the_user_wrote) {
  const points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  // Moved outwards (to the right of its counter-clockwise travel): -D and 1 + D.
  struct Case {
    const char* distance;
    long double d;  // the exact value, to the nearest extended
  };
  const Case cases[] = {{"1", 1}, {"0.1", 0.1L}, {"2.5e-2", 0.025L}, {".5", 0.5L},
                        {"3.", 3}, {"1E+2", 100}, {"0.0000001", 1e-7L}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_TRUE(exact::exactdecimal(c.distance));
    const std::vector<exact::exactpoint> t = exact::trueoffset(spanof(square), true, 1, c.distance);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].x, -c.d);
    EXPECT_EQ(t[0].y, -c.d);
    EXPECT_EQ(t[2].x, 1 + c.d);
  }
  // Two steps of 0.1 are exactly 0.2, whose nearest extended is not twice 0.1's.
  EXPECT_EQ(exact::trueoffset(spanof(square), true, 2, "0.1")[0].x, -0.2L);
  // The default is 1/40 as before, and the decimal 0.025 gives the same figures.
  const std::vector<exact::exactpoint> plain = exact::trueoffset(square.data(), 5, false, 3);
  const std::vector<exact::exactpoint> given = exact::trueoffset(spanof(square), false, 3, "0.025");
  ASSERT_EQ(plain.size(), given.size());
  for (std::size_t k = 0; k < plain.size(); ++k) {
    EXPECT_EQ(plain[k].x, given[k].x);
    EXPECT_EQ(plain[k].y, given[k].y);
  }
  // What is not an exact decimal above zero measures nothing.
  for (const char* bad : {"", "0", "0.000", "-1", "+1", "1e", "1e1234567", "1.2.3", "abc", "1 ",
                          "0x10", "inf", "nan", "."}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(exact::exactdecimal(bad));
    if (bad[0] == 0) continue;  // "" is the default
    EXPECT_TRUE(exact::trueoffset(spanof(square), false, 1, bad).empty());
    exact::measure m;
    EXPECT_FALSE(exact::steperror(spanof(square), spanof(square), true, m, bad));
  }
}

TEST(step_distance, the_sized_engines_distance_measures_near_zero) {
  // The engine reads the decimal to the nearest extended; the exact check
  // takes it exactly: the step lands within a few ulps of the true offset.
  points p;
  for (int k = 0; k < 12; ++k) {
    const double a = 6.283185307179586 * k / 12;
    p.push_back({static_cast<float>(7 * std::cos(a)), static_cast<float>(7 * std::sin(a))});
  }
  p.push_back(p.front());
  for (const char* d : {"0.1", "0.003", "1.5"}) {
    SCOPED_TRACE(d);
    poly_unit::sizedengine e;
    e.distance = std::stold(d);
    e.load(spanof(p));
    ASSERT_EQ(poly_unit::step(e, true), 0);
    exact::measure exactly, wrong;
    ASSERT_TRUE(exact::steperror(spanof(p), e.corners(), true, exactly, d));
    ASSERT_TRUE(exact::steperror(spanof(p), e.corners(), true, wrong));  // taken as 1/40
    EXPECT_LT(exactly.ulps, 8);
    EXPECT_GT(wrong.ulps, 1000);
  }
}

}  // namespace
}  // namespace exacttest
