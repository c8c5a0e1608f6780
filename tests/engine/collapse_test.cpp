// A shrink past the polygon's collapse is refused: the step is undone and
// reported as "polygon collapsed", like every other refusal. Growing never
// collapses, and one edge that turns round is not yet a collapse.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/reference.h"
#include "tests/engine/support.h"

namespace enginetest {
namespace {

std::vector<std::string> hooklog;
void loggingredraw() { hooklog.push_back("redraw"); }
void loggingmessage(const std::string& text) { hooklog.push_back("msg:" + text); }

struct Snapshot {
  std::uint32_t x[poly_unit::maxpoints + 1];
  std::uint32_t y[poly_unit::maxpoints + 1];
  int count;
  bool operator==(const Snapshot& o) const {
    return count == o.count && std::equal(x, x + poly_unit::maxpoints + 1, o.x) &&
           std::equal(y, y + poly_unit::maxpoints + 1, o.y);
  }
};

// Every slot of pointlist, in bits.
Snapshot snapshot() {
  Snapshot s{};
  for (int i = 1; i <= poly_unit::maxpoints; ++i) {
    s.x[i] = bits(poly_unit::pointlist[i].x);
    s.y[i] = bits(poly_unit::pointlist[i].y);
  }
  s.count = poly_unit::pointcount;
  return s;
}

std::vector<fpoint> reversed(std::vector<fpoint> p) {
  std::reverse(p.begin(), p.end());
  return p;
}

void loadboth(const std::vector<fpoint>& pts, reference::state& ref) {
  setpolygon(pts);
  for (int i = 1; i <= poly_unit::maxpoints; ++i) ref.pointlist[i] = poly_unit::pointlist[i];
  ref.pointcount = static_cast<int>(pts.size());
}

class collapse : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    hooklog.clear();
  }
};

const std::vector<fpoint> unitsquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
// 6 x 4 around the origin: 80 steps of 0.025 bring its long sides together.
const std::vector<fpoint> rectangle = {{-3, -2}, {3, -2}, {3, 2}, {-3, 2}, {-3, -2}};
const std::vector<fpoint> thintriangle = {{-5, 0}, {5, 0}, {-5, 0.5f}, {-5, 0}};

TEST_F(collapse, the_shrink_past_the_collapse_is_refused_and_undone) {
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    int okshrinks;
  };
  const Case cases[] = {
      {"unit square, counter-clockwise", unitsquare, 20},
      {"unit square, clockwise", reversed(unitsquare), 20},
      {"6 x 4 rectangle, counter-clockwise", rectangle, 80},
      {"6 x 4 rectangle, clockwise", reversed(rectangle), 80},
      {"thin triangle, counter-clockwise", thintriangle, 9},
      {"thin triangle, clockwise", reversed(thintriangle), 9},
  };
  poly_unit::setwindowhooks(&loggingredraw, &loggingmessage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reference::state ref;
    loadboth(c.pts, ref);
    for (int step = 1; step <= c.okshrinks; ++step) {
      poly_unit::offsetpolygon(false);
      reference::offsetpolygon(ref, false);
      ASSERT_EQ(poly_unit::polystatus, 0) << "step " << step;
      ASSERT_EQ(ref.polystatus, 0) << "step " << step;
    }
    const Snapshot before = snapshot();
    // Stale values that the refused step must overwrite, as any step does.
    poly_unit::isect_ok = 0;
    poly_unit::isect_s = poly_unit::isect_t = 12345;
    hooklog.clear();
    poly_unit::offsetpolygon(false);
    reference::offsetpolygon(ref, false);
    EXPECT_EQ(poly_unit::polystatus, 6);
    EXPECT_EQ(ref.polystatus, 6);
    EXPECT_EQ(poly_unit::resulttext(), "polygon collapsed");
    EXPECT_EQ(hooklog, std::vector<std::string>{"msg:polygon collapsed"}) << "no redraw";
    EXPECT_TRUE(snapshot() == before) << "pointlist bit-identical";
    // The meeting points stay as the step's corner loop left them.
    EXPECT_EQ(poly_unit::isect_ok, ref.isect_ok);
    EXPECT_EQ(bits(poly_unit::isect_s), bits(ref.isect_s));
    EXPECT_EQ(bits(poly_unit::isect_t), bits(ref.isect_t));
    EXPECT_NE(poly_unit::isect_s, 12345);
    // The polygon stays where it is; every further shrink is refused alike.
    poly_unit::offsetpolygon(false);
    EXPECT_EQ(poly_unit::polystatus, 6);
    EXPECT_TRUE(snapshot() == before);
  }
}

TEST_F(collapse, growing_is_never_refused) {
  const std::vector<fpoint> ell = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}, {0, 0}};
  std::vector<fpoint> gon;
  for (int k = 0; k < 39; ++k)
    gon.push_back({static_cast<float>(6 * std::cos(2 * M_PI * k / 39)),
                   static_cast<float>(6 * std::sin(2 * M_PI * k / 39))});
  gon.push_back(gon.front());
  const struct {
    const char* name;
    std::vector<fpoint> pts;
  } cases[] = {{"unit square", unitsquare},
               {"rectangle", rectangle},
               {"thin triangle", thintriangle},
               {"concave L", ell},
               {"39-gon", gon}};
  for (const auto& c : cases) {
    for (const auto& pts : {c.pts, reversed(c.pts)}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << show(pts));
      setpolygon(pts);
      for (int step = 1; step <= 150; ++step) {
        poly_unit::offsetpolygon(true);
        ASSERT_EQ(poly_unit::polystatus, 0) << "step " << step;
      }
    }
  }
}

TEST_F(collapse, one_edge_turning_round_is_kept) {
  // A house whose flat top, 0.2 wide, lies between two converging roof
  // edges: the tenth shrink turns the top round while the rest keeps its
  // shape, so the step stands; on the next the roof edges cross.
  const std::vector<fpoint> house = {{0, 0}, {4, 0}, {4, 1}, {2.1f, 3}, {1.9f, 3}, {0, 1}, {0, 0}};
  setpolygon(house);
  for (int step = 1; step <= 9; ++step) {
    poly_unit::offsetpolygon(false);
    ASSERT_EQ(poly_unit::polystatus, 0) << step;
  }
  ASSERT_GT(poly_unit::pointlist[4].x, poly_unit::pointlist[5].x);
  poly_unit::offsetpolygon(false);
  ASSERT_EQ(poly_unit::polystatus, 0);
  EXPECT_LT(poly_unit::pointlist[4].x, poly_unit::pointlist[5].x) << "the top runs the other way";
  poly_unit::offsetpolygon(false);
  EXPECT_EQ(poly_unit::polystatus, 5);
}

TEST_F(collapse, corners_that_are_no_number_are_refused) {
  // Sides of 6e38 round to an infinite edge vector; the moved corners come
  // out as no number, which can never keep the shape.
  const float b = 3e38f;
  const std::vector<fpoint> huge = {{-b, -b}, {b, -b}, {b, b}, {-b, b}, {-b, -b}};
  setpolygon(huge);
  const Snapshot before = snapshot();
  poly_unit::offsetpolygon(true);
  EXPECT_EQ(poly_unit::polystatus, 6);
  EXPECT_TRUE(snapshot() == before);
}

}  // namespace
}  // namespace enginetest
