// The indexed checks against the pairwise ones: the same decision and the
// same pair, on rings of up to a few thousand corners, random, adversarial
// and near-degenerate; on rings of the window's size, against the engine's
// own validation too.
#include "engine/edgeindex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/support.h"

namespace {

using edgeindex::indexpair;
using poly_unit::edgerec;
using poly_unit::fpoint;
using ring = std::vector<fpoint>;  // closed: the last corner repeats the first

// The edge table buildedges makes, for any count (the meeting rule reads
// only x, y, dx, dy).
std::vector<edgerec> edgesof(const ring& p) {
  std::vector<edgerec> e;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const long double x = p[i].x, y = p[i].y;
    e.push_back({p[i].x, p[i].y, static_cast<float>(p[i + 1].x - x),
                 static_cast<float>(p[i + 1].y - y), 0, 0});
  }
  return e;
}

ring closed(ring p) {
  p.push_back(p.front());
  return p;
}

std::string pairtext(bool any, const indexpair& p) {
  return any ? "(" + std::to_string(p.first) + ", " + std::to_string(p.second) + ")" : "none";
}

// The pairwise count of meeting pairs, over the pairs the check tests.
std::uint64_t countpairwise(const std::vector<edgerec>& e) {
  const std::uint32_t n = static_cast<std::uint32_t>(e.size());
  std::uint64_t k = 0;
  const edgeindex::checkrule meets;
  for (std::uint32_t i = 0; i + 2 < n; ++i)
    for (std::uint32_t j = edgeindex::laterfirst(i); j <= edgeindex::laterlast(i, n); ++j)
      k += meets(e[i], e[j]) ? 1 : 0;
  return k;
}

// Both checks on one ring: decision and pair equal; the counts too when
// asked (they cost a full pairwise pass).
void expectsame(const ring& p, bool counts = true) {
  const std::vector<edgerec> e = edgesof(p);
  const std::uint32_t n = static_cast<std::uint32_t>(e.size());
  indexpair a, b;
  const bool ra = edgeindex::firstrepeated(e.data(), n, a);
  const bool rb = edgeindex::firstrepeatedpairwise(e.data(), n, b);
  EXPECT_EQ(pairtext(ra, a), pairtext(rb, b)) << "repeated corners, " << n << " corners";
  if (counts) {
    std::uint64_t repeats = 0;
    for (std::uint32_t i = 0; i < n; ++i)
      for (std::uint32_t j = i + 1; j < n; ++j)
        repeats += e[i].x == e[j].x && e[i].y == e[j].y ? 1 : 0;
    EXPECT_EQ(edgeindex::countrepeated(e.data(), n), repeats);
  }
  const bool mb = edgeindex::firstmeetingpairwise(e.data(), n, edgeindex::checkrule{}, b);
  const std::uint64_t all = counts ? countpairwise(e) : 0;
  for (const edgeindex::filterway way :
       {edgeindex::filterway::chosen, edgeindex::filterway::scan, edgeindex::filterway::tree}) {
    const bool ma = edgeindex::firstmeeting(e.data(), n, a, way);
    EXPECT_EQ(pairtext(ma, a), pairtext(mb, b))
        << "meeting edges, " << n << " edges, way " << static_cast<int>(way);
    if (counts) {
      EXPECT_EQ(edgeindex::countmeeting(e.data(), n, way), all) << static_cast<int>(way);
    }
  }
}

// ---- Shapes -------------------------------------------------------------

ring regular(int corners, double radius, double inner, double cx = 0, double cy = 0) {
  ring p;
  for (int i = 0; i < corners; ++i) {
    const double a = 6.283185307179586 * i / corners;
    const double r = inner > 0 && i % 2 == 1 ? inner : radius;
    p.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
  }
  return closed(p);
}

// Teeth of width 1 and height h, gaps of 1, on a base of height 1.
ring comb(int teeth, float h, float x0 = 0, float y0 = 0) {
  ring p;
  p.push_back({x0, y0});
  p.push_back({x0 + 2.0f * teeth, y0});
  for (int k = teeth - 1; k >= 0; --k) {
    const float x = x0 + 2.0f * k;
    p.push_back({x + 2, y0 + 1 + h});
    p.push_back({x + 1, y0 + 1 + h});
    p.push_back({x + 1, y0 + 1});
    p.push_back({x, y0 + 1});
  }
  p.pop_back();
  p.push_back({x0, y0 + 1 + h});
  return closed(p);
}

// A band wound round a centre: out along one arm, back along the other.
ring spiral(int corners, double turns, double cx = 0, double cy = 0, double width = 0.4) {
  ring p;
  const int half = corners / 2;
  for (int k = 0; k < half; ++k) {
    const double a = 6.283185307179586 * turns * k / half;
    const double r = 1 + a;
    p.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
  }
  for (int k = half - 1; k >= 0; --k) {
    const double a = 6.283185307179586 * turns * k / half;
    const double r = 1 + a + width;
    p.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
  }
  return closed(p);
}

// A random walk of n steps closed by its last edge, on a grid of spacing
// q (so collinear runs, touching corners and repeats come up), scaled and
// moved.
ring walk(std::mt19937& rng, int n, double step, double q, double cx, double cy) {
  std::uniform_real_distribution<double> turn(-1.2, 1.2);
  ring p;
  double x = 0, y = 0, a = 0;
  for (int k = 0; k < n; ++k) {
    double sx = cx + x, sy = cy + y;
    if (q > 0) {
      sx = cx + q * std::round(x / q);
      sy = cy + q * std::round(y / q);
    }
    p.push_back({static_cast<float>(sx), static_cast<float>(sy)});
    a += turn(rng);
    x += step * std::cos(a);
    y += step * std::sin(a);
  }
  return closed(p);
}

ring scaled(const ring& p, double k, double cx, double cy) {
  ring out;
  for (const fpoint& q : p)
    out.push_back({static_cast<float>(cx + k * q.x), static_cast<float>(cy + k * q.y)});
  return out;
}

// ---- Repeated corners ----------------------------------------------------

TEST(edgeindex_repeated, gives_the_pair_the_pairwise_check_reports) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<fpoint> corners;
    bool any;
    indexpair pair;
  };
  const std::vector<Case> cases = {
      {"none", {{0, 0}, {1, 0}, {1, 1}}, false, {}},
      {"one pair", {{0, 0}, {1, 0}, {1, 1}, {1, 0}}, true, {1, 3}},
      // (0, 5) comes before (1, 2) in the pairwise order, though 2 < 5.
      {"lowest first corner wins", {{3, 3}, {1, 0}, {1, 0}, {7, 7}, {8, 8}, {3, 3}}, true, {0, 5}},
      {"a run of three: its two lowest", {{5, 5}, {2, 2}, {9, 9}, {2, 2}, {2, 2}}, true, {1, 3}},
      {"minus zero equals zero", {{0, 1}, {4, 4}, {-0.0f, 1}}, true, {0, 2}},
      {"NaN equals nothing", {{nan, 1}, {4, 4}, {nan, 1}, {1, nan}, {1, nan}}, false, {}},
      {"x equal, y not", {{1, 2}, {1, 3}, {2, 2}}, false, {}},
      {"empty", {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t n = static_cast<std::uint32_t>(c.corners.size());
    indexpair got;
    const bool any = edgeindex::firstrepeated(c.corners.data(), n, got);
    EXPECT_EQ(pairtext(any, got), pairtext(c.any, c.pair));
    std::vector<edgerec> e;
    for (const fpoint& q : c.corners) e.push_back({q.x, q.y, 0, 0, 0, 0});
    indexpair pw;
    const bool anypw = edgeindex::firstrepeatedpairwise(e.data(), n, pw);
    EXPECT_EQ(pairtext(anypw, pw), pairtext(c.any, c.pair));
    EXPECT_EQ(pairtext(edgeindex::firstrepeated(e.data(), n, got), got), pairtext(c.any, c.pair));
  }
}

TEST(edgeindex_repeated, counts_every_pair) {
  // A run of three gives three pairs, a run of two one more.
  const std::vector<fpoint> c = {{1, 1}, {2, 2}, {1, 1}, {3, 3}, {2, 2}, {1, 1}, {-0.0f, 0}, {0, 0}};
  EXPECT_EQ(edgeindex::countrepeated(c.data(), static_cast<std::uint32_t>(c.size())), 5u);
}

// ---- Meeting edges: crafted pairs ------------------------------------------

// Two edges that meet only through the snapping tolerance, their exact
// boxes apart by up to 0.9e-6 of an edge's length, at several lengths and
// distances from the origin: the index must still offer the pair.
TEST(edgeindex_meeting, pairs_met_only_through_the_tolerance_are_found) {
  int apart = 0;  // cases whose exact boxes are apart and yet meet
  for (const double length : {1e-6, 1.0, 3.0, 1024.0, 1e12}) {
    for (const double origin : {0.0, 1.0, 4e6, -4e6, 1e9, 1e20}) {
      for (const double gap : {0.0, 0.5e-6, 0.9e-6}) {
        SCOPED_TRACE("length " + std::to_string(length) + " origin " + std::to_string(origin) +
                     " gap " + std::to_string(gap));
        // Edge 0 runs right along y = origin; edge 3 is a vertical edge just
        // past its end; the others keep away from both.
        const float x0 = static_cast<float>(origin);
        const float x1 = static_cast<float>(origin + length);
        const float xb = static_cast<float>(origin + length * (1 + gap));
        const float y = static_cast<float>(origin);
        const float h = static_cast<float>(length);
        const ring p = closed({{x0, y},
                               {x1, y},
                               {x1, y - 4 * h},
                               {xb, y - h},
                               {xb, y + h},
                               {static_cast<float>(origin - 2 * length), y + 6 * h}});
        expectsame(p);
        const std::vector<edgerec> e = edgesof(p);
        indexpair pw;
        if (xb > x1 &&
            edgeindex::firstmeetingpairwise(e.data(), static_cast<std::uint32_t>(e.size()),
                                            edgeindex::checkrule{}, pw) &&
            pw.first == 0 && pw.second == 3)
          ++apart;
      }
    }
  }
  EXPECT_GE(apart, 10);
}

// Edges past the bound (huge or tiny parts, NaN, infinity) are tested
// against every edge, whatever their boxes would say.
TEST(edgeindex_meeting, edges_past_the_bound_are_tested_against_every_edge) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    ring p;
  };
  const std::vector<Case> cases = {
      {"huge coordinates", closed({{0, 0}, {1e35f, 0}, {1e35f, 1e35f}, {3e34f, -1e35f}, {0, 1e35f}})},
      {"past 2^100", closed({{0, 0}, {3e30f, 1}, {3e30f, 3e30f}, {1e30f, -3e30f}, {0, 3e30f}})},
      {"tiny parts", closed({{0, 0}, {1e-30f, 0}, {1e-30f, 1e-30f}, {3e-31f, -1e-30f}, {0, 1e-30f}})},
      {"subnormal parts",
       closed({{0, 0}, {1e-44f, 0}, {1e-44f, 1e-44f}, {3e-45f, -1e-44f}, {0, 1e-44f}})},
      {"a tiny part beside a long one", closed({{0, 0}, {4, 1e-20f}, {4, 4}, {2, -1}, {0, 4}})},
      {"an infinite corner", closed({{0, 0}, {inf, 0}, {1, 1}, {0.5f, -1}, {0, 1}})},
      {"a NaN corner", closed({{0, 0}, {nan, 0}, {1, 1}, {0.5f, -1}, {0, 1}, {2, 0.5f}})},
      {"huge beside small",
       closed({{0, 0}, {1, 0}, {1, 1}, {0.5f, -1}, {0, 1}, {1e36f, 1e36f}, {-1e36f, 1e36f}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectsame(c.p);
  }
}

TEST(edgeindex_meeting, rings_too_short_to_cross_have_no_pair) {
  for (const ring& p : {ring{}, ring{{0, 0}}, closed({{0, 0}, {1, 0}}),
                        closed({{0, 0}, {1, 0}, {0, 1}})}) {
    const std::vector<edgerec> e = edgesof(p);
    indexpair got;
    for (const edgeindex::filterway way : {edgeindex::filterway::scan, edgeindex::filterway::tree}) {
      EXPECT_FALSE(
          edgeindex::firstmeeting(e.data(), static_cast<std::uint32_t>(e.size()), got, way));
      EXPECT_EQ(edgeindex::countmeeting(e.data(), static_cast<std::uint32_t>(e.size()), way), 0u);
    }
  }
}

// A rule handed in is the rule used: the indexed check asks it exactly
// about the candidates, in the pairwise order.
TEST(edgeindex_meeting, uses_the_rule_it_is_given_in_the_pairwise_order) {
  const ring p = regular(200, 10, 3);  // a star: spokes cross nothing
  const std::vector<edgerec> e = edgesof(p);
  const std::uint32_t n = static_cast<std::uint32_t>(e.size());
  for (const edgeindex::filterway way : {edgeindex::filterway::scan, edgeindex::filterway::tree}) {
    SCOPED_TRACE(static_cast<int>(way));
    std::vector<indexpair> asked;
    indexpair got;
    const auto rule = [&](const edgerec& a, const edgerec& b) {
      asked.push_back({static_cast<std::uint32_t>(&a - e.data()),
                       static_cast<std::uint32_t>(&b - e.data())});
      return false;
    };
    EXPECT_FALSE(edgeindex::firstmeeting(e.data(), n, rule, got, way));
    ASSERT_FALSE(asked.empty());
    for (std::size_t k = 1; k < asked.size(); ++k) {
      const bool ascending = asked[k - 1].first < asked[k].first ||
                             (asked[k - 1].first == asked[k].first &&
                              asked[k - 1].second < asked[k].second);
      EXPECT_TRUE(ascending) << k;
    }
    // Far fewer than every pair: the filter filters.
    EXPECT_LT(asked.size(), std::size_t{n} * (n - 3) / 2 / 4);
    // The rule's first yes ends the search, at that pair.
    const indexpair third = asked[2];
    std::size_t calls = 0;
    EXPECT_TRUE(edgeindex::firstmeeting(
        e.data(), n, [&](const edgerec&, const edgerec&) { return ++calls == 3; }, got, way));
    EXPECT_EQ(pairtext(true, got), pairtext(true, third));
    EXPECT_EQ(calls, 3u);
  }
}

// ---- Meeting edges: shapes --------------------------------------------------

TEST(edgeindex_shapes, adversarial_and_near_degenerate_rings_match_the_pairwise_check) {
  std::mt19937 rng(7);
  struct Case {
    std::string name;
    ring p;
  };
  std::vector<Case> cases = {
      {"star", regular(2000, 100, 1)},
      {"star of spokes through the centre", regular(1001, 100, 100)},
      {"comb", comb(500, 300)},
      {"comb near 4e6", comb(300, 40, 4e6f, 4e6f)},
      {"spiral", spiral(3000, 12)},
      {"spiral near 4e6", spiral(2000, 6, 4e6, -4e6, 0.5)},
      {"collinear run", closed({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {0, 1}})},
      {"collinear run folded back", closed({{0, 0}, {2, 0}, {4, 0}, {1, 0}, {1, 1}, {0, 1}})},
      {"corner touching an edge", closed({{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}})},
      {"corner touching a corner", closed({{0, 0}, {2, 2}, {4, 0}, {4, 4}, {2, 2}, {0, 4}})},
      {"edges overlapping along a line", closed({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 0}, {3, 0}, {3, -1}, {0, -1}})},
      {"huge square crossed", closed({{-1e30f, -1e30f}, {1e30f, 1e30f}, {1e30f, -1e30f}, {-1e30f, 1e30f}})},
      {"tiny bow tie", closed({{0, 0}, {1e-20f, 1e-20f}, {1e-20f, 0}, {0, 1e-20f}})},
      {"walk on a coarse grid", walk(rng, 3000, 1, 1, 0, 0)},
      {"walk near 4e6", walk(rng, 2000, 3, 0, 4e6, 4e6)},
      {"walk near 4e6 on its singles", walk(rng, 2000, 0.3, 0.25, 4e6, 4e6)},
      {"walk of tiny steps", walk(rng, 1500, 1e-30, 0, 0, 0)},
      {"walk of huge steps", walk(rng, 1500, 1e28, 0, 0, 0)},
      {"scaled star near 1e9", scaled(regular(500, 1, 0.2), 1e3, 1e9, 1e9)},
  };
  // A late crossing: the last corner pulled across the first edges.
  ring late = spiral(2000, 8);
  late[late.size() - 2] = {0, -100};
  cases.push_back({"spiral with a late crossing", late});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectsame(c.p, c.p.size() <= 2100);
  }
}

// On rings of the window's size the indexed checks give the engine's own
// refusal: the code, and the corners or edges it names.
TEST(edgeindex_shapes, small_rings_give_the_engines_refusal) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(0, 6);
  std::uniform_int_distribution<int> size(4, 40);
  for (int round = 0; round < 3000; ++round) {
    ring p;
    const int n = size(rng);
    for (int k = 0; k + 1 < n; ++k)
      p.push_back({static_cast<float>(coord(rng)) * 0.5f, static_cast<float>(coord(rng)) * 0.5f});
    p = closed(p);
    enginetest::setpolygon(p);
    poly_unit::polystatus = poly_unit::status_ok;
    poly_unit::buildedges();
    poly_unit::checkedges();
    const std::vector<edgerec> e = edgesof(p);
    const std::uint32_t m = static_cast<std::uint32_t>(e.size());
    indexpair got;
    std::string expect = "OK";
    if (edgeindex::firstrepeated(e.data(), m, got))
      expect = "corners " + std::to_string(got.first + 1) + " and " + std::to_string(got.second + 1);
    else if (edgeindex::firstmeeting(e.data(), m, got))
      expect = "edge " + std::to_string(got.first + 1) + " (corner " +
               std::to_string(got.first + 1) + " to " + std::to_string(got.first + 2) +
               ") meets edge " + std::to_string(got.second + 1);
    const std::string where =
        poly_unit::polystatus == poly_unit::status_ok ? "OK" : poly_unit::refusalwhere();
    ASSERT_EQ(where.substr(0, expect.size()), expect) << enginetest::show(p);
  }
  poly_unit::resetstate();
}

// Random rings of every kind, for about ten seconds.
TEST(edgeindex_shapes, random_rings_match_the_pairwise_check) {
  std::mt19937 rng(20);
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto start = std::chrono::steady_clock::now();
  int rounds = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    const int n = 4 + static_cast<int>(std::pow(unit(rng), 2) * 2500);
    const double magnitude = std::pow(10.0, -20 + 45 * unit(rng));
    ring p;
    switch (kind(rng)) {
      case 0:  // a walk, often on a grid
        p = walk(rng, n, magnitude, unit(rng) < 0.5 ? magnitude : 0, 0, 0);
        break;
      case 1:  // projected data: short steps far from the origin
        p = walk(rng, n, 0.5 + 5 * unit(rng), unit(rng) < 0.3 ? 0.25 : 0,
                 4e6 * (unit(rng) < 0.5 ? 1 : -1), 4e6);
        break;
      case 2:  // points anywhere in a square: crossings everywhere
        for (int k = 0; k < std::min(n, 300); ++k)
          p.push_back({static_cast<float>(magnitude * unit(rng)),
                       static_cast<float>(magnitude * unit(rng))});
        p = closed(p);
        break;
      case 3:
        p = scaled(regular(n, 1, 0.3 + 0.7 * unit(rng)), magnitude, magnitude * unit(rng), 0);
        break;
      case 4:
        p = scaled(spiral(n, 1 + 10 * unit(rng), 0, 0, 0.1 + unit(rng)), magnitude, 0, 0);
        break;
      default:
        p = scaled(comb(std::max(1, n / 4), static_cast<float>(1 + 100 * unit(rng))),
                   magnitude, 4e6, 0);
        break;
    }
    // Now and then a corner moved across the ring, or onto another corner.
    if (p.size() > 8 && unit(rng) < 0.5) {
      std::uniform_int_distribution<std::size_t> pick(1, p.size() - 2);
      const std::size_t a = pick(rng), b = pick(rng);
      if (unit(rng) < 0.5) p[a] = p[b];
      else p[a] = {p[b].x + (p[a].x - p[b].x) * 0.5f, p[b].y};
    }
    SCOPED_TRACE("round " + std::to_string(rounds));
    expectsame(p, p.size() < 1200);
    if (HasFailure()) break;
    ++rounds;
  }
  EXPECT_GT(rounds, 10);
}

}  // namespace

namespace {

// Projected data: corners near 4e6 (singles 0.25 or 0.5 apart there) with
// edges of a few units. The widening has no term in the magnitude beyond
// the singles' own spacing, so an edge is offered only the few edges
// around it, not the hundreds within tens of units.
TEST(edgeindex_meeting, projected_data_gets_few_candidates) {
  for (const double at : {0.0, 4e6}) {
    SCOPED_TRACE(at);
    std::mt19937 rng(5);
    const ring p = walk(rng, 3000, 3, 0, at, at);
    const std::vector<edgerec> e = edgesof(p);
    const std::uint32_t n = static_cast<std::uint32_t>(e.size());
    for (const edgeindex::filterway way : {edgeindex::filterway::scan, edgeindex::filterway::tree}) {
      std::uint64_t asked = 0;
      indexpair got;
      edgeindex::firstmeeting(
          e.data(), n, [&](const edgerec&, const edgerec&) { return ++asked, false; }, got, way);
      // 1179 near 0 and 2075 near 4e6; a widening of 2^-17 of the
      // magnitude would offer about a million.
      EXPECT_LT(asked, 2u * n) << asked << " candidates for " << n << " edges";
    }
  }
}

}  // namespace

#include "engine/sized.h"

namespace {

// The sized engine's step on rings long enough for it to use the index:
// the code and the two edges or corners it names are the pairwise checks'.
TEST(edgeindex_sized, the_sized_engine_names_the_pairwise_checks_pair) {
  std::mt19937 rng(3);
  std::vector<ring> rings = {comb(200, 50), spiral(1200, 5), regular(600, 10, 4),
                             walk(rng, 1500, 1, 1, 0, 0), walk(rng, 1500, 3, 0, 4e6, 4e6)};
  ring late = spiral(1500, 6);
  late[late.size() - 2] = {0, -50};
  rings.push_back(late);
  for (int k = 0; k < 20; ++k) rings.push_back(walk(rng, 300 + 100 * k, 1, 0, 0, 0));
  for (std::size_t k = 0; k < rings.size(); ++k) {
    SCOPED_TRACE(k);
    const ring& p = rings[k];
    const std::vector<edgerec> e = edgesof(p);
    const std::uint32_t n = static_cast<std::uint32_t>(e.size());
    indexpair pair;
    std::string expect = "0";
    if (edgeindex::firstrepeatedpairwise(e.data(), n, pair))
      expect = "4 " + std::to_string(pair.first + 1) + " " + std::to_string(pair.second + 1);
    else if (edgeindex::firstmeetingpairwise(e.data(), n, edgeindex::checkrule{}, pair))
      expect = "5 " + std::to_string(pair.first + 1) + " " + std::to_string(pair.second + 1);
    poly_unit::sizedengine engine;
    engine.load({p.data(), static_cast<std::uint32_t>(p.size())});
    const std::uint8_t code = poly_unit::offsetstep(engine, true);
    std::string got = std::to_string(code);
    if (code == poly_unit::status_duplicatepoint || code == poly_unit::status_intersectingedges)
      got += " " + std::to_string(engine.refusal().first) + " " +
             std::to_string(engine.refusal().second);
    if (expect == "0") {
      EXPECT_TRUE(code != 4 && code != 5) << got;
    } else {
      EXPECT_EQ(got, expect);
    }
  }
}

}  // namespace
