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

#include "tests/engine/reference.h"
#include "tests/engine/support.h"

namespace enginetest {
namespace {

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(double p) { return unit() < p; }

 private:
  std::uint64_t state_;
};

using points = std::vector<fpoint>;

constexpr double tau = 6.283185307179586;

float snapto(double v, double grid) {
  return static_cast<float>(grid > 0 ? std::nearbyint(v / grid) * grid : v);
}

void close(points& p) {
  if (!p.empty()) p.push_back(p.front());
}

// Corners around a centre at sorted random angles: simple, counter-clockwise.
points starshaped(Random& r, int corners, double rmin, double rmax, double grid) {
  std::vector<double> angles;
  for (int i = 0; i < corners; ++i) angles.push_back(r.between(0, tau));
  std::sort(angles.begin(), angles.end());
  const double cx = r.between(-3, 3), cy = r.between(-3, 3);
  points p;
  for (double a : angles) {
    const double rad = r.between(rmin, rmax);
    p.push_back({snapto(cx + rad * std::cos(a), grid), snapto(cy + rad * std::sin(a), grid)});
  }
  close(p);
  return p;
}

points regular(int corners, double radius, double spikes) {
  points p;
  for (int i = 0; i < corners; ++i) {
    const double a = tau * i / corners;
    const double rad = spikes > 0 && i % 2 == 1 ? spikes : radius;
    p.push_back({static_cast<float>(rad * std::cos(a)), static_cast<float>(rad * std::sin(a))});
  }
  close(p);
  return p;
}

// Random corners on a coarse grid: mostly crossing, repeating or wrong.
points scribble(Random& r, int corners) {
  points p;
  for (int i = 0; i < corners; ++i)
    p.push_back({snapto(r.between(-3, 3), 0.25), snapto(r.between(-3, 3), 0.25)});
  if (r.chance(0.9)) close(p);
  return p;
}

// Teeth standing on a base, separated by gaps of about 0.05 (two steps of
// 0.025 close them): their sides are parallel or, tilted a little,
// nearly so, and the gaps close within a step or two.
points comb(Random& r) {
  const int teeth = 2 + r.below(8);
  const double width = r.between(0.1, 1);
  const double gaps[] = {0.05, 0.05 + 1e-7 * r.between(-20, 20), r.between(0.01, 0.2),
                         0.1 + 1e-6 * r.between(-5, 5), 1e-6 * r.between(0.5, 5)};
  const double gap = gaps[r.below(5)];
  const double tilt = r.chance(0.5) ? 0 : r.between(-1, 1) * gap * 0.3;
  const double height = r.between(0.5, 3), base = r.between(0.05, 0.4);
  auto x0 = [&](int i) { return i * (width + gap); };
  points p;
  p.push_back({0, 0});
  p.push_back({static_cast<float>(x0(teeth - 1) + width), 0});
  for (int i = teeth - 1; i >= 0; --i) {
    const double lean = tilt * (r.chance(0.5) ? 1 : -1);
    p.push_back({static_cast<float>(x0(i) + width + lean), static_cast<float>(height)});
    p.push_back({static_cast<float>(x0(i) + lean * 0.5), static_cast<float>(height)});
    if (i > 0) {
      p.push_back({static_cast<float>(x0(i)), static_cast<float>(base)});
      p.push_back({static_cast<float>(x0(i - 1) + width), static_cast<float>(base)});
    }
  }
  close(p);
  return p;
}

// Puts a corner onto (or within a hair of) an edge that is not its
// neighbour, at its start, its end or inside it.
void touch(Random& r, points& p) {
  const int corners = static_cast<int>(p.size()) - 1;
  if (corners < 5) return;
  const int v = 1 + r.below(corners - 1);  // not the first corner: closure stays
  int e = r.below(corners);
  for (int tries = 0; tries < 8 && (e == v || e == v - 1 || (e + 1) % corners == v - 1 ||
                                     e == (v + 1) % corners); ++tries)
    e = r.below(corners);
  const fpoint a = p[static_cast<std::size_t>(e)], b = p[static_cast<std::size_t>(e + 1)];
  // Beyond an end by a little less and a little more than the tolerance too.
  const double along[] = {0,         1,         r.unit(),    1e-6,       1 - 1e-6, 2e-6,
                          -1e-6,     -0.99e-6,  1 + 0.99e-6, -1.01e-6,   1 + 1.01e-6};
  const double lambda = along[r.below(11)];
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double off[] = {0, 0, 1e-7, -1e-7, 5e-7, -5e-7, 1e-6, -1e-6, 3e-6, 1e-5};
  const double n = off[r.below(10)];
  p[static_cast<std::size_t>(v)] = {static_cast<float>(a.x + lambda * dx - n * dy),
                                    static_cast<float>(a.y + lambda * dy + n * dx)};
}

// A corner halfway along each of some edges: a straight run.
void straighten(Random& r, points& p) {
  points out;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    out.push_back(p[i]);
    if (out.size() < 38 && r.chance(0.3))
      out.push_back({static_cast<float>((static_cast<double>(p[i].x) + p[i + 1].x) / 2),
                     static_cast<float>((static_cast<double>(p[i].y) + p[i + 1].y) / 2)});
  }
  out.push_back(out.front());
  p = out;
}

void reverse(points& p) { std::reverse(p.begin(), p.end()); }

void transform(points& p, double scale, double shiftx, double shifty) {
  for (fpoint& q : p)
    q = {static_cast<float>(q.x * scale + shiftx), static_cast<float>(q.y * scale + shifty)};
}

// Replaces one corner (not the first) by a special value.
void poison(Random& r, points& p) {
  if (p.size() < 4) return;
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -0.0f, 1e-40f, 3e38f,
                            -3e38f};
  const std::size_t v = 1 + static_cast<std::size_t>(r.below(static_cast<int>(p.size()) - 2));
  const float s = specials[r.below(7)];
  if (r.chance(0.5))
    p[v].x = s;
  else
    p[v].y = s;
}

points generate(Random& r) {
  points p;
  switch (r.below(9)) {
    case 0:
      p = starshaped(r, 3 + r.below(37), 0.5, 5, 0);
      break;
    case 1:
      p = starshaped(r, 3 + r.below(37), 1, 8, 0.25);
      break;
    case 2:
      p = starshaped(r, 3 + r.below(20), 0.2, 6, 0);
      straighten(r, p);
      break;
    case 3:
      p = scribble(r, r.below(41));
      break;
    case 4:
      p = comb(r);
      break;
    case 5:
      p = starshaped(r, 6 + r.below(33), 1, 4, r.chance(0.5) ? 0.25 : 0);
      touch(r, p);
      if (r.chance(0.3)) touch(r, p);
      break;
    case 6:
      p = r.chance(0.5) ? regular(39, r.between(0.5, 10), 0)
                        : regular(38, r.between(5, 10), r.between(1, 5));
      break;
    case 7:
      p = starshaped(r, 3 + r.below(37), 0.1, 5, 0);
      break;
    default:
      p = comb(r);
      if (r.chance(0.5)) touch(r, p);
      break;
  }
  if (p.size() > 40) p.resize(40);
  if (r.chance(0.5)) reverse(p);
  const int far = r.below(12);
  if (far == 0) transform(p, 1e-15, 0, 0);      // edges below 2^-40
  if (far == 1) transform(p, 1e-6, 1e-6, 0);    // tiny, near the origin
  if (far == 2) transform(p, 1e20, 0, 0);       // edges above 2^60
  if (far == 3) transform(p, 1, 1000, -3e5);    // far from the origin
  if (far == 4) transform(p, 1e3, 0, 0);
  if (r.chance(0.03)) poison(r, p);
  return p;
}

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
