// The sized engine: the window engine's step on a ring of any length, an
// instance per thread. Up to 40 corners every result is the window's bit for
// bit; longer rings find repeated corners by sorting, with the pair the
// pairwise order names; two threads step their own engines side by side;
// the step's distance can be other than one pixel.
#include "engine/sized.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/polygon.h"
#include "tests/engine/generators.h"
#include "tests/engine/support.h"

namespace enginetest {
namespace {

using poly_unit::cornerspan;
using poly_unit::refusalplace;
using poly_unit::sizedengine;

cornerspan span(const points& p) { return {p.data(), static_cast<std::uint32_t>(p.size())}; }

points cornersof(const sizedengine& e) {
  const cornerspan c = e.corners();
  return points(c.data, c.data + c.count);
}

// Every field of two refusal records, bit for bit.
void expectsamerecord(const refusalplace& a, const refusalplace& b) {
  EXPECT_EQ(a.code, b.code);
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  EXPECT_TRUE(poly_unit::samecorner(a.a, b.a));
  EXPECT_TRUE(poly_unit::samecorner(a.b, b.b));
  EXPECT_TRUE(samebits(a.turn, b.turn));
  EXPECT_EQ(std::memcmp(&a.area, &b.area, 10), 0) << "the 80 bits of the area";
  EXPECT_EQ(a.everyedge, b.everyedge);
  EXPECT_EQ(a.nan, b.nan);
  EXPECT_EQ(a.expand, b.expand);
}

class sized_engine : public EngineTest {};

TEST_F(sized_engine, random_polygons_step_as_the_window_does) {
  Random r(20270103);
  long steps = 0, codes[7] = {};
  sizedengine e;
  for (int n = 0; n < 4000; ++n) {
    const points start = generate(r);
    SCOPED_TRACE(testing::Message() << "polygon " << n << " " << show(start));
    setpolygon(start);
    e.load(span(start));
    bool expand = r.chance(0.5);
    const bool alternate = r.chance(0.2);
    for (int k = 1, refused = 0; k <= 30 && refused < 2; ++k) {
      SCOPED_TRACE(k);
      poly_unit::offsetpolygon(expand);
      const std::uint8_t code = poly_unit::step(e, expand);
      ++steps;
      ++codes[code];
      ASSERT_EQ(code, poly_unit::polystatus);
      ASSERT_EQ(e.polystatus(), code);
      ASSERT_TRUE(poly_unit::samecorners(e.corners(), poly_unit::currentpolygon().corners()));
      expectsamerecord(e.refusal(), poly_unit::lastrefusal());
      ASSERT_EQ(e.where(), poly_unit::refusalwhere());
      if (code != 0) {
        ASSERT_EQ(e.resulttext(), poly_unit::resulttext());
      }
      if (code == poly_unit::status_collapsed) {
        fpoint moved[poly_unit::maxpoints];
        bool grown = false;
        ASSERT_TRUE(poly_unit::collapsedcorners(moved, grown));
        ASSERT_TRUE(poly_unit::samecorners(e.collapsed(), {moved, poly_unit::pointcount}));
      } else {
        ASSERT_EQ(e.collapsed().count, 0u);
      }
      if (HasFatalFailure()) return;
      if (code != 0) ++refused;
      if (alternate) expand = !expand;
    }
  }
  // Every outcome came up.
  for (int code = 0; code <= 6; ++code) EXPECT_GT(codes[code], 20) << code;
  EXPECT_GT(steps, 40000);
}

TEST_F(sized_engine, the_refusal_record_of_every_code) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    points pts;
    bool expand;
    int steps;  // the last one is looked at
    refusalplace want;
  };
  auto record = [](std::uint8_t code, std::uint32_t first, std::uint32_t second, fpoint a, fpoint b,
                   float turn) {
    refusalplace r;
    r.code = code;
    r.first = first;
    r.second = second;
    r.a = a;
    r.b = b;
    r.turn = turn;
    return r;
  };
  const Case cases[] = {
      {"OK leaves the record empty", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true, 1, {}},
      {"too few points", {{0, 0}, {1, 0}}, true, 1, record(1, 2, 0, {0, 0}, {0, 0}, 0)},
      {"not closed", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 1, record(2, 4, 0, {0, 0}, {0, 1}, 0)},
      {"wrong turn", {{0, 0}, {1, 0}, {2, 0}, {0, 0}}, true, 1, record(3, 0, 0, {}, {}, 0)},
      {"repeated corner",
       {{0, 0}, {2, 0}, {1, 1}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
       true,
       1,
       record(4, 2, 4, {2, 0}, {0, 0}, 0)},
      {"meeting edges, and where",
       {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}},
       true,
       1,
       record(5, 1, 3, {1, 1}, {0, 0}, 0)},
  };
  sizedengine e;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setpolygon(c.pts);
    e.load(span(c.pts));
    for (int k = 0; k < c.steps; ++k) {
      poly_unit::offsetpolygon(c.expand);
      poly_unit::step(e, c.expand);
    }
    // The meeting point is the findings' one: where the check's rule puts it.
    expectsamerecord(poly_unit::lastrefusal(), c.want);
    expectsamerecord(e.refusal(), c.want);
  }
  // A collapse notes its area and which way it moved.
  const points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  setpolygon(square);
  e.load(span(square));
  for (int k = 0; k < 21; ++k) {
    poly_unit::offsetpolygon(false);
    poly_unit::step(e, false);
  }
  ASSERT_EQ(e.polystatus(), poly_unit::status_collapsed);
  EXPECT_EQ(e.refusal().code, 6);
  EXPECT_FALSE(e.refusal().expand);
  expectsamerecord(e.refusal(), poly_unit::lastrefusal());
  // A turn that is no number is noted as one.
  const points poisoned = {{0, 0}, {1, 0}, {nan, 1}, {0, 1}, {0, 0}};
  e.load(span(poisoned));
  ASSERT_EQ(poly_unit::step(e, true), poly_unit::status_wrongpolygon);
  EXPECT_TRUE(std::isnan(e.refusal().turn));
}

// Ticks 1000 apart at every reading: every step takes exactly 1000.
std::uint64_t ticking() {
  static std::uint64_t now = 0;
  return now += 1000;
}

TEST_F(sized_engine, the_step_time_comes_as_ticks) {
  clock_unit::setclocksources(ticking, nullptr);
  clock_unit::ticksperusec = 100;
  const points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  setpolygon(square);
  poly_unit::offsetpolygon(true);
  EXPECT_EQ(poly_unit::lastticks(), 1000u);
  EXPECT_EQ(poly_unit::resulttext(), "OK  time= 10 usecs");
  sizedengine e;
  e.load(span(square));
  poly_unit::step(e, true);
  EXPECT_EQ(e.ticks(), 1000);
  EXPECT_EQ(e.resulttext(), "OK  time= 10 usecs");
  // The untimed stretch alone has no time.
  poly_unit::offsetstep(e, true);
  EXPECT_EQ(e.ticks(), 0);
}

// The first pair of corners (0-based, i < j, i first) whose singles compare
// equal, the plain way.
bool firstrepeat(const points& p, std::uint32_t& i, std::uint32_t& j) {
  const std::size_t corners = p.size() - 1;
  for (std::size_t a = 0; a + 1 < corners; ++a)
    for (std::size_t b = a + 1; b < corners; ++b)
      if (p[a].x == p[b].x && p[a].y == p[b].y) {
        i = static_cast<std::uint32_t>(a);
        j = static_cast<std::uint32_t>(b);
        return true;
      }
  return false;
}

TEST_F(sized_engine, long_rings_find_the_first_repeated_pair_by_sorting) {
  Random r(424242);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  sizedengine e;
  int repeats = 0;
  for (int n = 0; n < 400; ++n) {
    // Rings long enough to be sorted: on a coarse grid, where repeats are
    // common, with signed zeros and NaNs among them; or round, with no
    // repeat or one copied corner.
    const int corners = 65 + r.below(300);
    points p;
    if (n % 4 < 2) {
      const int grid = 10 + r.below(60);
      for (int k = 0; k < corners; ++k)
        p.push_back({static_cast<float>(r.below(grid)), static_cast<float>(r.below(grid))});
      for (int k = n % 4 == 1 ? 1 + r.below(4) : 0; k > 0; --k) {
        const std::size_t v = 1 + static_cast<std::size_t>(r.below(corners - 1));
        const float special = r.chance(0.5) ? -0.0f : nan;
        if (r.chance(0.5))
          p[v].x = special;
        else
          p[v].y = special;
      }
    } else {
      for (int k = 0; k < corners; ++k) {
        const double a = 6.283185307179586 * k / corners;
        p.push_back({static_cast<float>(5 * std::cos(a)), static_cast<float>(5 * std::sin(a))});
      }
      if (n % 4 == 3)
        p[static_cast<std::size_t>(1 + r.below(corners - 1))] =
            p[static_cast<std::size_t>(r.below(corners))];
    }
    p.push_back(p.front());
    SCOPED_TRACE(n);
    e.load(span(p));
    const std::uint8_t code = poly_unit::step(e, true);
    std::uint32_t i = 0, j = 0;
    if (firstrepeat(p, i, j)) {
      ++repeats;
      ASSERT_EQ(code, poly_unit::status_duplicatepoint);
      EXPECT_EQ(e.refusal().first, i + 1);
      EXPECT_EQ(e.refusal().second, j + 1);
      EXPECT_TRUE(poly_unit::samecorner(e.refusal().a, p[i]));
    } else {
      EXPECT_NE(code, poly_unit::status_duplicatepoint);
    }
  }
  EXPECT_GT(repeats, 250);
  EXPECT_LT(repeats, 350) << "some rings have no repeat";
}

// A regular polygon of n corners around the origin, counter-clockwise.
points ring(std::uint32_t n, double radius) {
  points p;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double a = 6.283185307179586 * i / n;
    p.push_back(
        {static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a))});
  }
  p.push_back(p.front());
  return p;
}

TEST_F(sized_engine, a_long_ring_steps_and_a_late_crossing_is_named) {
  const std::uint32_t n = 4000;
  const points round = ring(n, 100);
  sizedengine e(n + 1);
  e.load(span(round));
  ASSERT_EQ(poly_unit::step(e, true), poly_unit::status_ok);
  // Every corner moved out by about one pixel.
  const points moved = cornersof(e);
  for (std::uint32_t i = 0; i < n; ++i) {
    const double before = std::hypot(round[i].x, round[i].y);
    const double after = std::hypot(moved[i].x, moved[i].y);
    ASSERT_NEAR(after - before, 0.025, 1e-4) << i;
  }
  // Two corners late in the ring swapped: edges n-3 and n-1 cross.
  points crossed = round;
  std::swap(crossed[n - 2], crossed[n - 3]);
  e.load(span(crossed));
  ASSERT_EQ(poly_unit::step(e, true), poly_unit::status_intersectingedges);
  EXPECT_EQ(e.refusal().first, n - 3);
  EXPECT_EQ(e.refusal().second, n - 1);
  EXPECT_EQ(e.where(), "edge " + std::to_string(n - 3) + " (corner " + std::to_string(n - 3) +
                           " to " + std::to_string(n - 2) + ") meets edge " +
                           std::to_string(n - 1) + " (corner " + std::to_string(n - 1) + " to " +
                           std::to_string(n) + ")");
  // The ring's storage is the one reserved: loads and steps allocate nothing.
  const fpoint* storage = e.corners().data;
  e.load(span(ring(50, 1)));
  poly_unit::step(e, false);
  EXPECT_EQ(e.corners().data, storage);
  EXPECT_EQ(e.capacity(), n + 1);
}

TEST_F(sized_engine, more_than_the_most_corners_is_a_range_error) {
  sizedengine e;
  const fpoint one{0, 0};
  EXPECT_THROW(e.load({&one, sizedengine::maxcorners + 1}), platform::ERangeError);
  EXPECT_THROW(e.reserve(sizedengine::maxcorners + 1), platform::ERangeError);
  EXPECT_EQ(e.capacity(), 0u);
}

TEST_F(sized_engine, two_threads_step_their_own_engines) {
  // Each thread's polygons and the results one engine gives them alone.
  Random r(99);
  std::vector<points> work[2];
  for (auto& list : work)
    for (int k = 0; k < 300; ++k) list.push_back(generate(r));
  work[1].push_back(ring(3000, 10));
  auto run = [](const std::vector<points>& list, std::vector<points>& out,
                std::vector<int>& codes) {
    sizedengine e;
    for (const points& p : list) {
      e.load(span(p));
      for (int k = 0; k < 20; ++k) {
        codes.push_back(poly_unit::step(e, k % 3 != 0));
        if (codes.back() != 0) break;
      }
      out.push_back(cornersof(e));
    }
  };
  std::vector<points> alone[2], together[2];
  std::vector<int> alonecodes[2], togethercodes[2];
  for (int t = 0; t < 2; ++t) run(work[t], alone[t], alonecodes[t]);

  // The window engine's state must not move while the threads run.
  const points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  setpolygon(square);
  poly_unit::offsetpolygon(true);
  const poly_unit::slotpolygon window = poly_unit::currentpolygon();
  const std::string text = poly_unit::resulttext();
  std::thread a(run, std::cref(work[0]), std::ref(together[0]), std::ref(togethercodes[0]));
  std::thread b(run, std::cref(work[1]), std::ref(together[1]), std::ref(togethercodes[1]));
  a.join();
  b.join();
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(togethercodes[t], alonecodes[t]);
    ASSERT_EQ(together[t].size(), alone[t].size());
    for (std::size_t k = 0; k < alone[t].size(); ++k) {
      const points& x = together[t][k];
      const points& y = alone[t][k];
      EXPECT_TRUE(poly_unit::samecorners(span(x), span(y))) << t << " " << k;
    }
  }
  EXPECT_TRUE(poly_unit::samepolygon(poly_unit::currentpolygon(), window));
  EXPECT_EQ(poly_unit::polystatus, 0);
  EXPECT_EQ(poly_unit::resulttext(), text);
}

TEST_F(sized_engine, the_default_distance_is_the_windows_pixel) {
  EXPECT_EQ(sizedengine().distance, 0.025L);
  // Set to that value explicitly, a run is bit for bit the default one.
  const points star = regular(38, 10, 5);
  sizedengine plain, told;
  told.distance = 1.0L / 40;
  EXPECT_EQ(told.distance, 0.025L) << "1/40 rounds to the extended nearest 0.025";
  plain.load(span(star));
  told.load(span(star));
  for (int k = 0; k < 50; ++k) {
    ASSERT_EQ(poly_unit::step(plain, k % 2 == 0), poly_unit::step(told, k % 2 == 0));
    ASSERT_TRUE(poly_unit::samecorners(plain.corners(), told.corners())) << k;
  }
}

TEST_F(sized_engine, a_distance_moves_every_edge_by_that_much) {
  struct Case {
    const char* name;
    points pts;
    long double distance;
    bool expand;
    points want;  // exactly, where the distance is a short binary fraction
  };
  const points square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
  const Case cases[] = {
      {"a quarter out",
       square,
       0.25L,
       true,
       {{-0.25f, -0.25f}, {2.25f, -0.25f}, {2.25f, 2.25f}, {-0.25f, 2.25f}, {-0.25f, -0.25f}}},
      {"a half in",
       square,
       0.5L,
       false,
       {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}, {0.5f, 0.5f}}},
      {"clockwise, 1/1024 out",
       {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}},
       1.0L / 1024,
       true,
       {{-0x1p-10f, -0x1p-10f},
        {-0x1p-10f, 2 + 0x1p-10f},
        {2 + 0x1p-10f, 2 + 0x1p-10f},
        {2 + 0x1p-10f, -0x1p-10f},
        {-0x1p-10f, -0x1p-10f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sizedengine e;
    e.distance = c.distance;
    e.load(span(c.pts));
    ASSERT_EQ(poly_unit::step(e, c.expand), poly_unit::status_ok);
    EXPECT_TRUE(poly_unit::samecorners(e.corners(), span(c.want))) << show(cornersof(e));
  }
  // Other distances: every moved edge lies D from its old line, to within
  // the rounding of singles near the polygon.
  for (long double d : {0.1L, 0.3L, 0.01L, 1.7L}) {
    SCOPED_TRACE(static_cast<double>(d));
    const points gon = regular(39, 10, 0);
    sizedengine e;
    e.distance = d;
    e.load(span(gon));
    ASSERT_EQ(poly_unit::step(e, true), poly_unit::status_ok);
    const points moved = cornersof(e);
    for (std::size_t i = 0; i + 1 < gon.size(); ++i) {
      const double ex = static_cast<double>(gon[i + 1].x) - gon[i].x;
      const double ey = static_cast<double>(gon[i + 1].y) - gon[i].y;
      const double len = std::hypot(ex, ey);
      // The signed distance of the moved corner from edge i's line: out is to the right.
      const double off = ((moved[i].x - gon[i].x) * ey - (moved[i].y - gon[i].y) * ex) / len;
      EXPECT_NEAR(off, static_cast<double>(d), 4e-6) << i;
    }
  }
}

}  // namespace
}  // namespace enginetest
