// Every finding of a polygon: the table of polygons with all their findings,
// the decided one always first of its kind, the pure copies of the check's
// arithmetic against the engine's own, and findings that change nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/findings.h"
#include "tests/engine/generators.h"
#include "tests/engine/support.h"

namespace enginetest {
namespace {

using poly_unit::finding;
using poly_unit::findingkind;

std::vector<std::string> texts(const std::vector<finding>& all) {
  std::vector<std::string> out;
  for (const finding& f : all) out.push_back(poly_unit::findingtext(f));
  return out;
}

bool startswith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The finding that decided the last step's refusal is among all: the one
// whose words begin with the refusal's place (a meeting adds its point),
// or for a collapse the one its place names.
bool hasdecided(const std::vector<finding>& all) {
  const std::string where = poly_unit::refusalwhere();
  int turned = 0;
  for (const finding& f : all) {
    const std::string t = poly_unit::findingtext(f);
    if (poly_unit::polystatus != 6 && startswith(t, where)) return true;
    if (f.kind == findingkind::turnedround) ++turned;
    if (f.kind == findingkind::nonumber && where.find("no number") != std::string::npos)
      return true;
    if (f.kind == findingkind::signedarea &&
        where == "the shrunk polygon collapsed: its signed area came out " +
                     platform::shortesttext(f.value))
      return true;
  }
  return where.find("every edge turned round") != std::string::npos &&
         turned == poly_unit::pointcount - 1;
}

class findings : public EngineTest {};

const std::vector<fpoint> unitsquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

TEST_F(findings, each_polygon_lists_every_finding_in_the_order_the_checks_meet_them) {
  const float b = 3e38f;
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    bool expand;
    int steps;  // the last of them is the one looked at
    int status;
    std::vector<std::string> found;
  };
  // Meeting points and parameters worked out by hand from the check's
  // formulas (every value exact in singles); the turns follow the angle
  // sums: the bow-tie's turns cancel, a star of two rounds makes 720.
  const Case cases[] = {
      {"no points", {}, false, 1, 1, {"0 points; at least 3 are needed"}},
      {"two points", {{0, 0}, {1, 0}}, false, 1, 1, {"2 points; at least 3 are needed"}},
      {"valid square", unitsquare, false, 1, 0, {}},
      {"open square",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
       false,
       1,
       2,
       {"the first point (0, 0) and the last, point 4 (0, 1), differ"}},
      // The later checks run on the open list as the validation would.
      {"open, with a repeat and two meetings",
       {{0, 0}, {1, 0}, {1, 1}, {1, 0}, {0, 1}},
       false,
       1,
       2,
       {"the first point (0, 0) and the last, point 5 (0, 1), differ",
        "corners 2 and 4 are the same point (1, 0)",
        "edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4) at (1, 0)",
        "edge 2 (corner 2 to 3) meets edge 4 (corner 4 to 5) at (1, 0)"}},
      {"A, B, A",
       {{0, 0}, {1, 0}, {0, 0}},
       false,
       1,
       3,
       {"the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed"}},
      // Edges 1 and 3 overlap along one line: parallel, never a meeting.
      {"there and back twice",
       {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}},
       false,
       1,
       4,
       {"corners 1 and 3 are the same point (0, 0)", "corners 2 and 4 are the same point (1, 0)",
        "the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed"}},
      // Corner 2 comes back as corner 5: four pairs meet there, and edge 3
      // ends on edge 5. Its turns add up to one round.
      {"repeated corner with crossings",
       {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}, {0, 0}},
       false,
       1,
       4,
       {"corners 2 and 5 are the same point (2, 0)",
        "edge 1 (corner 1 to 2) meets edge 4 (corner 4 to 5) at (2, 0)",
        "edge 1 (corner 1 to 2) meets edge 5 (corner 5 to 6) at (2, 0)",
        "edge 2 (corner 2 to 3) meets edge 4 (corner 4 to 5) at (2, 0)",
        "edge 2 (corner 2 to 3) meets edge 5 (corner 5 to 6) at (2, 0)",
        "edge 3 (corner 3 to 4) meets edge 5 (corner 5 to 6) at (1, 1)"}},
      {"bow-tie",
       {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}},
       false,
       1,
       5,
       {"edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4) at (1, 1)",
        "the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed"}},
      // Corner 4 touches edge 1: edge 3 ends there and edge 4 starts there.
      {"corner on an edge",
       {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}, {0, 0}},
       false,
       1,
       5,
       {"edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4) at (2, 0)",
        "edge 1 (corner 1 to 2) meets edge 4 (corner 4 to 5) at (2, 0)"}},
      {"two crossings behind a first corner",
       {{1, -1}, {0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, -1}},
       false,
       1,
       5,
       {"edge 2 (corner 2 to 3) meets edge 4 (corner 4 to 5) at (1, 1)",
        "edge 2 (corner 2 to 3) meets edge 5 (corner 5 to 6) at (0.5, 0.5)"}},
      // A pentagram: every edge meets the two it does not touch, at 6/7 and
      // 54/43 from the middle (edge 2 meets edge 4 at s = S(0.4), so x
      // comes out 2 - 5 S(0.4) = -2^-25).
      {"pentagram",
       {{0, 4}, {2, -3}, {-3, 1}, {3, 1}, {-2, -3}, {0, 4}},
       false,
       1,
       5,
       {"edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4) at (0.85714287, 1)",
        "edge 1 (corner 1 to 2) meets edge 4 (corner 4 to 5) at (1.255814, -0.39534885)",
        "edge 2 (corner 2 to 3) meets edge 4 (corner 4 to 5) at (-2.9802322e-08, -1.4)",
        "edge 2 (corner 2 to 3) meets edge 5 (corner 5 to 6) at (-1.2558141, -0.3953488)",
        "edge 3 (corner 3 to 4) meets edge 5 (corner 5 to 6) at (-0.8571428, 1)",
        "the whole turn is -720 degrees; one full turn, 360 or -360 degrees, is needed"}},
      // Mirrored through its centre after the collapse: all four edges run
      // back, the area keeps its sign.
      {"unit square, 21st shrink",
       unitsquare,
       false,
       21,
       6,
       {"edge 1 (corner 1 to 2) turned round in the shrunk polygon",
        "edge 2 (corner 2 to 3) turned round in the shrunk polygon",
        "edge 3 (corner 3 to 4) turned round in the shrunk polygon",
        "edge 4 (corner 4 to 5) turned round in the shrunk polygon",
        "the shrunk polygon's signed area came out 0.002499956488798638"}},
      // The long sides pass each other: the short ones run back.
      {"6 x 4 rectangle, 81st shrink",
       {{-3, -2}, {3, -2}, {3, 2}, {-3, 2}, {-3, -2}},
       false,
       81,
       6,
       {"edge 2 (corner 2 to 3) turned round in the shrunk polygon",
        "edge 4 (corner 4 to 5) turned round in the shrunk polygon",
        "the shrunk polygon's signed area came out -0.09749449573053237"}},
      {"huge square grown",
       {{-b, -b}, {b, -b}, {b, b}, {-b, b}, {-b, -b}},
       true,
       1,
       6,
       {"the grown polygon's corners came out as no number"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setpolygon(c.pts);
    for (int step = 1; step < c.steps; ++step) {
      poly_unit::offsetpolygon(c.expand);
      ASSERT_EQ(poly_unit::polystatus, 0) << "step " << step;
    }
    poly_unit::offsetpolygon(c.expand);
    ASSERT_EQ(poly_unit::polystatus, c.status);
    const std::vector<finding> all = poly_unit::findings();
    EXPECT_EQ(texts(all), c.found);
    if (c.status == 0) continue;
    EXPECT_TRUE(hasdecided(all)) << poly_unit::refusalwhere();
    EXPECT_EQ(poly_unit::findinglines(all).size(), [&] {
      std::size_t n = 0;
      for (const std::string& t : c.found) n += 11 + t.size() + 1;
      return n;
    }());
  }
}

TEST_F(findings, lines_carry_one_finding_each_in_order) {
  const std::vector<finding> all = poly_unit::polygonfindings(
      std::vector<fpoint>{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}.data(), 5);
  EXPECT_EQ(poly_unit::findinglines(all),
            "  finding: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4) at (1, 1)\n"
            "  finding: the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is "
            "needed\n");
  EXPECT_EQ(poly_unit::findinglines({}), "");
  // The structured data behind the words.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].kind, findingkind::meetingedges);
  EXPECT_EQ(all[0].first, 1);
  EXPECT_EQ(all[0].second, 3);
  EXPECT_TRUE(samebits(all[0].a.x, 1) && samebits(all[0].a.y, 1));
  EXPECT_EQ(all[1].kind, findingkind::wrongturn);
  EXPECT_EQ(all[1].value, 0);
}

TEST_F(findings, an_open_list_names_both_ends) {
  const std::vector<fpoint> open = {{0.1f, -0.5f}, {1e-7f, 3}, {-0.0f, 2.5f}};
  const std::vector<finding> all = poly_unit::polygonfindings(open.data(), 3);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, findingkind::notclosed);
  EXPECT_EQ(all[0].first, 3);
  EXPECT_TRUE(samebits(all[0].a.x, 0.1f) && samebits(all[0].b.x, -0.0f));
  EXPECT_EQ(poly_unit::findingtext(all[0]),
            "the first point (0.1, -0.5) and the last, point 3 (-0, 2.5), differ");
}

// Random polygons on a small grid meet every fault often (touching corners,
// overlaps, repeats, wrong turns); random singles test the arithmetic. The
// first finding decides exactly as the validation does: none for a valid
// polygon, else the refusal's own place first.
TEST_F(findings, the_first_finding_is_the_decided_one_on_random_polygons) {
  std::mt19937 rng(20240615);
  int refused[7] = {};
  for (int round = 0; round < 20000; ++round) {
    const bool grid = round % 2 == 0;
    const int corners = 3 + static_cast<int>(rng() % 9);
    std::vector<fpoint> pts;
    for (int k = 0; k < corners; ++k) {
      if (grid) {
        pts.push_back({static_cast<float>(rng() % 5), static_cast<float>(rng() % 5)});
      } else {
        std::uniform_real_distribution<float> u(-3, 3);
        pts.push_back({u(rng), u(rng)});
      }
    }
    if (round % 50 != 0) pts.push_back(pts.front());  // now and then open
    if (round % 50 == 0) pts.push_back(pts.back());
    const int code = validationcode(pts);
    ++refused[code];
    SCOPED_TRACE(show(pts));
    // A step that went through has moved the polygon: ask about the one before.
    const std::vector<finding> checked = poly_unit::polygonfindings(pts.data(), static_cast<int>(pts.size()));
    if (code == 0 || code == 6) {
      EXPECT_TRUE(checked.empty()) << poly_unit::findingtext(checked.front());
      if (code == 6) {
        EXPECT_TRUE(hasdecided(poly_unit::findings()));
      }
      continue;
    }
    const std::vector<finding> all = poly_unit::findings();
    ASSERT_FALSE(all.empty());
    const std::string where = poly_unit::refusalwhere();
    const std::string first = poly_unit::findingtext(all.front());
    if (code == 5) {
      EXPECT_TRUE(startswith(first, where + " at (")) << first << " / " << where;
    } else {
      EXPECT_EQ(first, where);
    }
  }
  // Each kind of refusal came up many times (about 60 wrong turns, 30 collapses).
  for (int code = 0; code <= 6; ++code) {
    if (code == 1) continue;
    EXPECT_GT(refused[code], 20) << "code " << code;
  }
}

TEST_F(findings, the_copies_compute_the_same_bits_as_the_engine) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-4, 4);
  for (int round = 0; round < 20000; ++round) {
    // Edges on a coarse grid meet at ends and run parallel; fine ones do not.
    const bool coarse = round % 2 == 0;
    auto value = [&] { return coarse ? static_cast<float>(static_cast<int>(u(rng))) : u(rng); };
    const edgerec a = edge(value(), value(), value(), value());
    const edgerec c = edge(value(), value(), value(), value());
    poly_unit::isect_s = 0.25f;
    poly_unit::isect_t = 0.75f;
    poly_unit::intersectlines(a, c);
    float s = 0.25f, t = 0.75f;
    const bool met = poly_unit::linesmeet(a, c, s, t);
    ASSERT_EQ(met, poly_unit::isect_ok == 1);
    ASSERT_TRUE(samebits(s, poly_unit::isect_s) && samebits(t, poly_unit::isect_t));
  }
  for (int round = 0; round < 2000; ++round) {
    const int n = 2 + static_cast<int>(rng() % 39);
    std::vector<fpoint> pts;
    for (int k = 0; k < n; ++k) pts.push_back({u(rng), u(rng)});
    setpolygon(pts);
    poly_unit::buildedges();
    edgerec mine[poly_unit::maxpoints];
    poly_unit::edgesof(pts.data(), n, mine);
    for (int k = 0; k + 1 < n; ++k) {
      const edgerec& e = poly_unit::edgelist[k + 1];
      ASSERT_TRUE(samebits(mine[k].x, e.x) && samebits(mine[k].y, e.y) &&
                  samebits(mine[k].dx, e.dx) && samebits(mine[k].dy, e.dy) &&
                  samebits(mine[k].angle, e.angle) && samebits(mine[k].len, e.len))
          << "edge " << k + 1 << " of " << show(pts);
    }
  }
}

// Everything of the engine that a later step or the window reads, in bits.
struct EngineBits {
  std::vector<std::uint32_t> words;
  std::string result, where;
  bool operator==(const EngineBits& o) const {
    return words == o.words && result == o.result && where == o.where;
  }
};

EngineBits enginebits() {
  EngineBits s;
  for (int i = 1; i <= poly_unit::maxpoints; ++i) {
    const fpoint& p = poly_unit::pointlist[i];
    const edgerec& e = poly_unit::edgelist[i];
    for (float f : {p.x, p.y, e.x, e.y, e.dx, e.dy, e.angle, e.len}) s.words.push_back(bits(f));
  }
  for (unsigned v : {unsigned{poly_unit::pointcount}, unsigned{poly_unit::edgecount},
                     unsigned{poly_unit::polystatus}, unsigned{poly_unit::isect_ok}})
    s.words.push_back(v);
  s.words.push_back(bits(poly_unit::isect_s));
  s.words.push_back(bits(poly_unit::isect_t));
  s.result = poly_unit::resulttext();
  s.where = poly_unit::refusalwhere();
  return s;
}

TEST_F(findings, change_no_engine_variable_and_no_step_result) {
  struct Run {
    const char* name;
    std::vector<fpoint> pts;
    bool expand;
    int steps;
  };
  const Run runs[] = {
      {"square shrunk past its collapse", unitsquare, false, 25},
      {"bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}, true, 3},
      {"corner on a straight run", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true, 5},
      {"repeated corner", {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}, {0, 0}}, false, 2},
      {"open", {{0, 0}, {1, 0}, {1, 1}}, false, 2},
  };
  // The stepped polygons and results with and without findings between
  // the steps; the engine's bits around every call of findings.
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    std::vector<EngineBits> plain, asked;
    for (int pass = 0; pass < 2; ++pass) {
      reset();
      clock_unit::setclocksources([] { return std::uint64_t{0}; }, nullptr);
      setpolygon(r.pts);
      for (int k = 0; k < r.steps; ++k) {
        if (pass == 1) {
          const EngineBits before = enginebits();
          poly_unit::findings();
          ASSERT_TRUE(enginebits() == before) << "before step " << k + 1;
        }
        poly_unit::offsetpolygon(r.expand);
        (pass == 0 ? plain : asked).push_back(enginebits());
        if (pass == 1) {
          poly_unit::findings();
          ASSERT_TRUE(enginebits() == asked.back()) << "after step " << k + 1;
        }
      }
    }
    for (std::size_t k = 0; k < plain.size(); ++k)
      EXPECT_TRUE(plain[k] == asked[k]) << "step " << k + 1;
  }
}


// ---- Lists of any length ---------------------------------------------------

namespace {

// The findings 1 to 5 by comparing every pair, as the list of up to 40
// points has always been made: the yardstick for lists of any length.
std::vector<finding> pairwisefindings(const std::vector<fpoint>& pts) {
  std::vector<finding> out;
  const std::uint32_t count = static_cast<std::uint32_t>(pts.size());
  if (count < 3) {
    finding f;
    f.kind = findingkind::toofewpoints;
    f.first = static_cast<int>(count);
    return {f};
  }
  const bool closed = pts[0].x == pts[count - 1].x && pts[0].y == pts[count - 1].y;
  if (!closed) {
    finding f;
    f.kind = findingkind::notclosed;
    f.first = static_cast<int>(count);
    f.a = pts[0];
    f.b = pts[count - 1];
    out.push_back(f);
  }
  std::vector<edgerec> e(count - 1);
  poly_unit::makeedges(pts.data(), count, e.data());
  const std::uint32_t m = count - 1;
  for (std::uint32_t i = 0; i + 1 < m; ++i)
    for (std::uint32_t j = i + 1; j < m; ++j)
      if (e[i].x == e[j].x && e[i].y == e[j].y) {
        finding f;
        f.kind = findingkind::repeatedcorner;
        f.first = static_cast<int>(i) + 1;
        f.second = static_cast<int>(j) + 1;
        f.a = fpoint{e[i].x, e[i].y};
        out.push_back(f);
      }
  for (std::uint32_t i = 0; i + 2 < m; ++i)
    for (std::uint32_t j = poly_unit::laterfirst(i); j <= poly_unit::laterlast(i, m); ++j) {
      float s = 0, t = 0;
      if (!poly_unit::edgesmeet(e[i], e[j], s, t)) continue;
      finding f;
      f.kind = findingkind::meetingedges;
      f.first = static_cast<int>(i) + 1;
      f.second = static_cast<int>(j) + 1;
      f.a = poly_unit::pointalong(e[i], s);
      out.push_back(f);
    }
  if (closed) {
    const float total = poly_unit::turndegrees(poly_unit::turnsum(e.data(), m));
    if (std::fabs(total) != 360) {
      finding f;
      f.kind = findingkind::wrongturn;
      f.value = total;
      out.push_back(f);
    }
  }
  return out;
}

bool samefinding(const finding& a, const finding& b) {
  return a.kind == b.kind && a.first == b.first && a.second == b.second &&
         bits(a.a.x) == bits(b.a.x) && bits(a.a.y) == bits(b.a.y) &&
         bits(a.b.x) == bits(b.b.x) && bits(a.b.y) == bits(b.b.y) &&
         (a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)));
}

poly_unit::cornerspan spanof(const std::vector<fpoint>& p) {
  return {p.data(), static_cast<std::uint32_t>(p.size())};
}

// Rings well over 40 corners: a random walk folded onto a coarse grid (it
// crosses itself and repeats corners), a star with spikes through its
// middle, a fine star with corners put onto other edges, and a square's
// corners repeated round and round.
std::vector<fpoint> largering(Random& r, int kind, int corners) {
  std::vector<fpoint> p;
  switch (kind) {
    case 0: {
      double x = 0, y = 0;
      for (int i = 0; i < corners; ++i) {
        p.push_back({snapto(x, 0.5), snapto(y, 0.5)});
        x += r.between(-1, 1);
        y += r.between(-1, 1);
      }
      close(p);
      break;
    }
    case 1:
      p = regular(corners, 10, -3);  // every other corner across the centre
      break;
    case 2:
      p = starshaped(r, corners, 1, 8, r.chance(0.5) ? 0.25 : 0);
      for (int k = 0; k < 6; ++k) touch(r, p);
      break;
    default:
      for (int i = 0; i < corners; ++i) {
        const float c[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        p.push_back({c[i % 4][0], c[i % 4][1]});
      }
      if (r.chance(0.5)) close(p);
      p[static_cast<std::size_t>(corners / 2)].x = -0.0f;  // -0 equals 0
      p[static_cast<std::size_t>(corners / 3)].y = std::numeric_limits<float>::quiet_NaN();
      break;
  }
  return p;
}

}  // namespace

TEST_F(findings, any_length_lists_the_pairwise_findings_and_counts_the_rest_exactly) {
  Random r(0x5eed2027);
  struct Size {
    int corners;
    int rings;
  };
  const Size sizes[] = {{5, 40}, {39, 40}, {41, 20}, {64, 10}, {65, 10}, {300, 6}, {1500, 2}};
  int capped = 0;
  for (const Size& size : sizes) {
    for (int ring = 0; ring < size.rings; ++ring) {
      const int kind = ring % 4;
      const std::vector<fpoint> p = largering(r, kind, size.corners);
      const std::vector<finding> want = pairwisefindings(p);
      const std::uint64_t caps[] = {0, 1, 3, want.size() / 2, want.size(), UINT64_MAX};
      for (const std::uint64_t cap : caps) {
        SCOPED_TRACE("corners " + std::to_string(size.corners) + ", kind " +
                     std::to_string(kind) + ", cap " + std::to_string(cap));
        const poly_unit::findinglist got = poly_unit::polygonfindings(spanof(p), cap);
        const std::size_t listed = std::min<std::uint64_t>(cap, want.size());
        ASSERT_EQ(got.listed.size(), listed);
        EXPECT_EQ(got.more, want.size() - listed);
        for (std::size_t k = 0; k < listed; ++k)
          ASSERT_TRUE(samefinding(got.listed[k], want[k])) << "finding " << k;
        if (got.more > 0) ++capped;
      }
    }
  }
  EXPECT_GT(capped, 100);  // the rings do have findings to count
}

TEST_F(findings, the_old_lists_are_those_of_any_length_on_random_polygons) {
  Random r(20270103);
  for (int k = 0; k < 400; ++k) {
    const std::vector<fpoint> p = generate(r);
    const std::vector<finding> old =
        poly_unit::polygonfindings(p.data(), static_cast<int>(p.size()));
    const std::vector<finding> want = pairwisefindings(p);
    ASSERT_EQ(old.size(), want.size()) << k;
    for (std::size_t i = 0; i < old.size(); ++i) ASSERT_TRUE(samefinding(old[i], want[i])) << k;
  }
}

TEST_F(findings, capped_lines_end_with_how_many_more) {
  // Ten copies of the square's corners: every corner repeats.
  std::vector<fpoint> p;
  for (int i = 0; i < 40; ++i) p.push_back(unitsquare[static_cast<std::size_t>(i % 4)]);
  p.push_back(p.front());
  const poly_unit::findinglist all = poly_unit::polygonfindings(spanof(p), 2);
  EXPECT_EQ(poly_unit::findinglistlines(all),
            "  finding: corners 1 and 5 are the same point (0, 0)\n"
            "  finding: corners 1 and 9 are the same point (0, 0)\n"
            "  finding: " + std::to_string(all.more) + " more\n");
  // 4 runs of 10 equal corners (4 * 45 pairs), the edges meeting at them, the turn.
  EXPECT_EQ(all.more, pairwisefindings(p).size() - 2);
  EXPECT_GT(all.more, 4u * 45u);
  // Nothing more: no last line.
  const poly_unit::findinglist few = poly_unit::polygonfindings(spanof(unitsquare), 5);
  EXPECT_EQ(poly_unit::findinglistlines(few), "");
}

TEST_F(findings, collapse_findings_of_any_length_are_capped_too) {
  // A ring of 100 corners turned half round its centre: every edge ran back.
  const std::vector<fpoint> before = regular(100, 5, 0);
  std::vector<fpoint> after;
  for (const fpoint& q : before) after.push_back({-q.x, -q.y});
  const poly_unit::findinglist all =
      poly_unit::collapsefindings(spanof(before), spanof(after), false, UINT64_MAX);
  ASSERT_EQ(all.listed.size(), 101u);  // 100 edges, then the area
  EXPECT_EQ(all.listed.back().kind, findingkind::signedarea);
  const poly_unit::findinglist some =
      poly_unit::collapsefindings(spanof(before), spanof(after), false, 7);
  ASSERT_EQ(some.listed.size(), 7u);
  EXPECT_EQ(some.more, 94u);
  for (std::size_t k = 0; k < 7; ++k) EXPECT_TRUE(samefinding(some.listed[k], all.listed[k]));
  // Appending keeps the cap over both lists.
  poly_unit::findinglist joined = poly_unit::polygonfindings(spanof(before), 7);
  poly_unit::appendfindings(joined, all, 7);
  EXPECT_EQ(joined.listed.size(), 7u);
  EXPECT_EQ(joined.listed.size() + joined.more,
            poly_unit::polygonfindings(spanof(before), UINT64_MAX).listed.size() + 101u);
  // Lists of different lengths are refused.
  after.pop_back();
  EXPECT_ANY_THROW(poly_unit::collapsefindings(spanof(before), spanof(after), false, 7));
}

}  // namespace
}  // namespace enginetest
