// The engine's state as one value: a reset gives the engine as the program
// starts it, and a saved state put back steps exactly as it did when saved:
// the point and edge lists, the intersection state, the refusal's place and
// the last result's text all come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "tests/engine/support.h"

namespace {

using namespace enginetest;

// Everything the engine reads or reports, in bits and texts.
struct Seen {
  std::vector<std::uint32_t> points, edges;
  int pointcount, edgecount, polystatus, isect_ok;
  std::uint32_t isect_s, isect_t;
  std::string text, where;
  bool operator==(const Seen& o) const {
    return points == o.points && edges == o.edges && pointcount == o.pointcount &&
           edgecount == o.edgecount && polystatus == o.polystatus && isect_ok == o.isect_ok &&
           isect_s == o.isect_s && isect_t == o.isect_t && text == o.text && where == o.where;
  }
};

Seen seen() {
  Seen s;
  for (int i = 1; i <= poly_unit::maxpoints; ++i) {
    const fpoint& p = poly_unit::pointlist[i];
    const edgerec& e = poly_unit::edgelist[i];
    s.points.insert(s.points.end(), {bits(p.x), bits(p.y)});
    s.edges.insert(s.edges.end(), {bits(e.x), bits(e.y), bits(e.dx), bits(e.dy), bits(e.angle),
                                   bits(e.len)});
  }
  s.pointcount = poly_unit::pointcount;
  s.edgecount = poly_unit::edgecount;
  s.polystatus = poly_unit::polystatus;
  s.isect_ok = poly_unit::isect_ok;
  s.isect_s = bits(poly_unit::isect_s);
  s.isect_t = bits(poly_unit::isect_t);
  s.text = poly_unit::resulttext();
  s.where = poly_unit::refusalwhere();
  return s;
}

void steps(const std::vector<fpoint>& pts, bool expand, int n) {
  setpolygon(pts);
  for (int k = 0; k < n; ++k) poly_unit::offsetpolygon(expand);
}

const std::vector<fpoint> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
const std::vector<fpoint> bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}};
const std::vector<fpoint> straight = {{0, 0}, {1, 0}, {2, 0}, {0, 0}};
const std::vector<fpoint> open = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

using engine_state = EngineTest;

TEST_F(engine_state, a_reset_is_the_engine_as_it_starts) {
  const Seen fresh = seen();
  EXPECT_EQ(fresh.pointcount, 0);
  EXPECT_EQ(fresh.text, "");
  EXPECT_EQ(fresh.where, "");
  EXPECT_EQ(fresh.points, std::vector<std::uint32_t>(2 * poly_unit::maxpoints, 0));
  // A refused crossing sets every part: edges, meeting point, place, text.
  steps(bowtie, false, 1);
  ASSERT_EQ(poly_unit::polystatus, 5);
  ASSERT_EQ(poly_unit::isect_ok, 1);
  ASSERT_FALSE(seen() == fresh);
  poly_unit::resetstate();
  EXPECT_TRUE(seen() == fresh);
}

TEST_F(engine_state, a_restored_state_steps_as_the_saved_one_did) {
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    bool expand;
    int before;  // steps run before the save
  };
  const Case cases[] = {
      {"square after two shrinks", square, false, 2},
      {"square just before its collapse", square, false, 20},
      {"square after its collapse was refused", square, false, 21},
      {"bow-tie refused", bowtie, false, 1},
      {"straight run refused as a wrong polygon", straight, true, 1},
      {"open list refused", open, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    poly_unit::resetstate();
    steps(c.pts, c.expand, c.before);
    const Seen atsave = seen();
    const poly_unit::enginestate saved = poly_unit::savestate();
    poly_unit::offsetpolygon(c.expand);
    Seen next = seen();
    // Something else entirely in between: a refused crossing, then a grown square.
    steps(bowtie, false, 1);
    steps(square, true, 1);
    ASSERT_FALSE(seen() == atsave);
    poly_unit::restorestate(saved);
    EXPECT_TRUE(seen() == atsave) << "the text and the place come back with the lists";
    poly_unit::offsetpolygon(c.expand);
    Seen again = seen();
    // The step's own time is measured afresh.
    if (next.polystatus == 0) {
      EXPECT_EQ(again.text.rfind("OK  time= ", 0), 0u);
      next.text = again.text = "OK";
    }
    EXPECT_TRUE(again == next) << again.where;
  }
}

}  // namespace
