// Ctrl+R without a window: the hold loop's steps as the model hears of
// them, the refused polygon reduced to its smallest case with the outcome
// its refusal calls for, as one change of the history, and every refusal
// of the command.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "engine/sized.h"
#include "tests/model/support.h"
#include "window/history.h"
#include "window/model.h"

namespace {

using poly_unit::fpoint;
using testmodel::ModelTest;
using testmodel::corners;
using testmodel::polygonof;
using testmodel::same;
using testmodel::setlist;
using Points = std::vector<fpoint>;

// A square with a slot 0.06 wide cut into its top, and a spare corner on
// its bottom edge: two expand steps narrow the slot, the third makes its
// sides cross.
const Points slotted = {{0, 0}, {1.5f, 0}, {3, 0}, {3, 3}, {1.53f, 3}, {1.53f, 1},
                        {1.47f, 1}, {1.47f, 3}, {0, 3}, {0, 0}};

// One pass of the hold loop as the model hears of it; the step's code.
std::uint8_t passof(bool expand) {
  model::stepbegins();
  poly_unit::offsetpolygon(expand);
  model::stepended(expand, poly_unit::polystatus);
  return poly_unit::polystatus;
}

// A hold of passes steps; the codes, one a pass.
std::vector<int> holdfor(bool expand, int passes) {
  Unit1::historyhold hold(expand);
  model::holdbegins();
  std::vector<int> codes;
  for (int i = 0; i < passes; ++i) {
    Unit1::historyhold::step step(hold);
    codes.push_back(passof(expand));
  }
  return codes;
}

// What the engine makes of pts: the codes of up to two steps.
std::vector<int> engineon(const Points& pts, bool expand, int steps) {
  poly_unit::sizedengine e;
  e.load({pts.data(), static_cast<std::uint32_t>(pts.size())});
  std::vector<int> codes;
  for (int i = 0; i < steps; ++i) {
    codes.push_back(poly_unit::step(e, expand));
    if (codes.back() != 0) break;
  }
  return codes;
}

TEST_F(ModelTest, ctrl_r_after_ok_steps_reduces_the_input_of_the_step_before_to_ok_then_the_refusal) {
  setlist(slotted);
  ASSERT_EQ(holdfor(true, 4), (std::vector<int>{0, 0, 5, 5}));
  const Points refused = corners();
  const model::refusedcase r = model::lastrefusal();
  EXPECT_EQ(r.code, 5);
  EXPECT_EQ(r.step, 3) << "the first refusal of the hold";
  EXPECT_EQ(r.before.size(), slotted.size());
  EXPECT_FALSE(same(r.before, slotted)) << "the input of step 2, not of step 1";

  const int states = Unit1::historysize();
  model::reducecommand(fx);
  const Points reduced = corners();
  EXPECT_LT(reduced.size(), slotted.size());
  EXPECT_EQ(fx.last(), "reduced from 9 to " + std::to_string(reduced.size() - 1) +
                           " corners: OK, then intersecting edges");
  EXPECT_EQ(engineon(reduced, true, 2), (std::vector<int>{0, 5}));
  EXPECT_EQ(Unit1::historysize(), states + 1) << "one change of the history";
  EXPECT_EQ(poly_unit::polystatus, 5) << "the window's engine keeps the refusal";

  Unit1::historyundo(fx);
  EXPECT_TRUE(same(corners(), refused));
  EXPECT_EQ(model::lastrefusal().code, 5) << "back on the refused list, it can be reduced again";
}

TEST_F(ModelTest, ctrl_r_reduces_a_refusal_at_the_first_step_and_a_collapse_to_one_step_refused_so) {
  struct Case {
    const char* name;
    Points pts;
    bool expand;
    int passes;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"a repeated corner", {{0, 0}, {2, 0}, {2, 2}, {2, 0.5f}, {2, 2}, {0, 2}, {0, 0}}, true, 1, 4,
       "duplicate point"},
      {"a bow tie", {{0, 0}, {2, 2}, {2, 0}, {1, -1}, {0, 2}, {0, 0}}, true, 2, 5, "intersecting edges"},
      {"a straight run there and back", {{0, 0}, {1, 0}, {2, 0}, {3.5f, 0}, {0, 0}}, true, 1, 3,
       "wrong polygon"},
      {"a square shrunk away", {{0, 0}, {0.05f, 0}, {0.05f, 0.05f}, {0, 0.05f}, {0, 0}}, false, 3, 6,
       "polygon collapsed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    poly_unit::resetstate();
    model::reset();
    setlist(c.pts);
    const std::vector<int> codes = holdfor(c.expand, c.passes);
    ASSERT_EQ(codes.back(), c.code);
    model::reducecommand(fx);
    const Points reduced = corners();
    EXPECT_EQ(fx.last().rfind("reduced from ", 0), 0u) << fx.last();
    EXPECT_NE(fx.last().find(std::string(": ") + c.says), std::string::npos) << fx.last();
    EXPECT_LE(reduced.size(), c.pts.size());
    const std::vector<int> again = engineon(reduced, c.expand, 1);
    EXPECT_EQ(again.back(), c.code) << "one step refuses it so";
  }
}

TEST_F(ModelTest, ctrl_r_refuses_with_nothing_refused_a_changed_list_codes_1_and_2_and_while_busy) {
  model::reducecommand(fx);
  EXPECT_EQ(fx.last(), "nothing to reduce: no offset step has refused the polygon shown");

  setlist({{0, 0}, {1, 0}});
  holdfor(true, 1);
  model::reducecommand(fx);
  EXPECT_EQ(fx.last(), "nothing to reduce: a polygon refused as insufficient points is its own smallest case");

  setlist({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  holdfor(true, 1);
  model::reducecommand(fx);
  EXPECT_EQ(fx.last(), "nothing to reduce: a polygon refused as polygon not closed is its own smallest case");

  setlist(slotted);
  holdfor(true, 2);
  setlist({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
  model::reducecommand(fx);
  EXPECT_EQ(fx.last(), "nothing to reduce: no offset step has refused the polygon shown")
      << "the list has changed since the refusal";

  setlist(slotted);
  holdfor(true, 2);
  const Points refused = corners();
  const int states = Unit1::historysize();
  {
    Unit1::historyhold hold(true);
    model::reducecommand(fx);
    EXPECT_EQ(fx.last(), "Ctrl+R refused: an offset button is held");
  }
  Unit1::dragstate = Unit1::dragging;
  model::reducecommand(fx);
  EXPECT_EQ(fx.last(), "Ctrl+R refused: a drag is under way");
  Unit1::dragstate = Unit1::idle;
  EXPECT_TRUE(same(corners(), refused));
  EXPECT_EQ(Unit1::historysize(), states);
}

TEST_F(ModelTest, the_window_judge_refuses_what_the_window_cannot_hold_or_show) {
  const reduce::outcome o = reduce::outcomeof(poly_unit::status_intersectingedges, 1, true);
  const reduce::judge judge = model::windowjudge(o, polygonof({}), model::origin{480, 400});
  const Points bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}};
  ASSERT_TRUE(reduce::enginejudge(o)(bowtie));
  EXPECT_TRUE(judge(bowtie));
  struct Case {
    const char* name;
    Points pts;
  };
  const Case cases[] = {
      // -100 takes four places before the point.
      {"a coordinate the table cannot show", {{-100, 0}, {2, 2}, {2, 0}, {0, 2}, {-100, 0}}},
      // 820 * 40 + origin is beyond 16 bits at every origin.
      {"a corner no origin shows", {{0, 0}, {820, 2}, {2, 0}, {0, 2}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(reduce::enginejudge(o)(c.pts));
    EXPECT_FALSE(judge(c.pts));
  }
  // More than 40 slots: a bow tie with a run of corners along one edge.
  Points many = {{0, 0}};
  for (int i = 1; i <= 40; ++i) many.push_back({2.0f * i / 41, 2.0f * i / 41});
  for (const fpoint& p : {fpoint{2, 2}, fpoint{2, 0}, fpoint{0, 2}, fpoint{0, 0}}) many.push_back(p);
  ASSERT_TRUE(reduce::enginejudge(o)(many));
  EXPECT_FALSE(judge(many));
  // A snapshot no origin can show rules out every candidate.
  EXPECT_FALSE(model::windowjudge(o, polygonof({{820, 0}}), model::origin{480, 400})(bowtie));
}

}  // namespace
