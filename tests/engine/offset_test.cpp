// The offset step: moved polygons, closure, refusals, the result text, the
// window hooks and the errors that abandon a step.
#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "tests/engine/support.h"

namespace enginetest {
namespace {

// A scripted counter: each read returns the next value, the last one repeats.
std::vector<std::uint64_t> cyclescript;
// Counts reads past the end of the script too, so a test can check exactly how often the engine
// read the clock.
std::size_t cyclesread = 0;
std::uint64_t scriptedcycles() {
  // The index stops at the last entry. The script must hold at least one value, because size() - 1
  // wraps around for an empty vector.
  const std::uint64_t v = cyclescript[cyclesread < cyclescript.size() ? cyclesread
                                                                      : cyclescript.size() - 1];
  ++cyclesread;
  return v;
}
// Installs a fresh script and rewinds it. Call it right before the step to be timed, since an
// earlier clock read would use up the first value. The script stays installed until the clock
// sources are set again.
void usecycles(std::vector<std::uint64_t> script) {
  cyclescript = std::move(script);
  cyclesread = 0;
  clock_unit::setclocksources(&scriptedcycles, nullptr);
}

// What the window hooks saw, in order.
std::vector<std::string> hooklog;
void loggingredraw() { hooklog.push_back("redraw"); }
void loggingmessage(const std::string& text) { hooklog.push_back("msg:" + text); }
// Raises before anything is logged, so a failing redraw leaves no entry in hooklog.
void failingredraw() { platform::raiserange(); }

class offset_step : public EngineTest {
 protected:
  // hooklog lives at namespace scope and outlasts each fixture object, so entries from an earlier
  // test have to be dropped here.
  void SetUp() override {
    EngineTest::SetUp();
    hooklog.clear();
  }
};

// Compares the engine's 1-based pointlist with the 0-based want list by bit pattern, so a
// difference in the last place or in the sign of zero fails. A wrong count leaves only this
// helper; the calling test goes on.
void expectpolygon(const std::vector<fpoint>& want) {
  ASSERT_EQ(poly_unit::pointcount, want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "vertex " << i + 1);
    EXPECT_EQ(bits(poly_unit::pointlist[i + 1].x), bits(want[i].x)) << poly_unit::pointlist[i + 1].x;
    EXPECT_EQ(bits(poly_unit::pointlist[i + 1].y), bits(want[i].y)) << poly_unit::pointlist[i + 1].y;
  }
}

TEST_F(offset_step, unit_square_moves_one_pixel_in_both_orientations) {
  // One step moves an edge by 0.025, so the unit square's sides go to -0.025 and 1.025 outward, or
  // to 0.025 and 0.975 inward.
  const float lo = -0.025f, hi = 1.025f, in = 0.025f, inhi = 0.975f;
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    bool expand;
    std::vector<fpoint> want;
  };
  // A closed polygon repeats its first vertex at the end, so four corners take five points. Both
  // lists describe the same square in opposite directions.
  const std::vector<fpoint> ccw = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  const std::vector<fpoint> cw = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // The expand flag means outward whatever the direction of travel, and the moved vertices keep
  // their order and their starting corner.
  const Case cases[] = {
      {"counter-clockwise, expand", ccw, true, {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}}},
      {"counter-clockwise, shrink", ccw, false,
       {{in, in}, {inhi, in}, {inhi, inhi}, {in, inhi}, {in, in}}},
      {"clockwise, expand", cw, true, {{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}, {lo, lo}}},
      {"clockwise, shrink", cw, false,
       {{in, in}, {in, inhi}, {inhi, inhi}, {inhi, in}, {in, in}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setpolygon(c.pts);
    poly_unit::offsetpolygon(c.expand);
    EXPECT_EQ(poly_unit::polystatus, 0);
    expectpolygon(c.want);
  }
}

TEST_F(offset_step, triangle_expands_its_sharp_corners_further) {
  setpolygon({{0, 0}, {2, 0}, {0, 2}, {0, 0}});
  poly_unit::offsetpolygon(true);
  ASSERT_EQ(poly_unit::polystatus, 0);
  // The slanted edge x + y = 2 moves out to x + y = 2 + 0.025 * sqrt(2). Where it meets y =
  // -0.025, x is 2 + 0.025 + 0.035355 = 2.060355.
  const double far = 2 + 0.025 * (1 + std::sqrt(2.0));  // 2.0604
  EXPECT_EQ(poly_unit::pointlist[1].x, -0.025f);
  EXPECT_EQ(poly_unit::pointlist[1].y, -0.025f);
  // Singles between 2 and 4 are about 2.4e-7 apart, so this tolerance allows an error of one such
  // gap but not of two.
  EXPECT_NEAR(poly_unit::pointlist[2].x, far, 4e-7);
  EXPECT_EQ(poly_unit::pointlist[2].y, -0.025f);
  EXPECT_EQ(poly_unit::pointlist[3].x, -0.025f);
  EXPECT_NEAR(poly_unit::pointlist[3].y, far, 4e-7);
  // The closing vertex must match the first one bit for bit, not just closely, or the next step
  // could find the polygon open.
  EXPECT_TRUE(samebits(poly_unit::pointlist[4].x, poly_unit::pointlist[1].x));
  EXPECT_TRUE(samebits(poly_unit::pointlist[4].y, poly_unit::pointlist[1].y));
}

TEST_F(offset_step, corner_on_a_straight_run_moves_straight_out_or_in) {
  // Its two moved edges are parallel and meet nowhere; the corner goes to
  // where the moved edge after it starts, not to a leftover meeting point.
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    bool expand;
    std::vector<fpoint> want;
  };
  const float lo = -0.025f, in = 0.025f;
  const Case cases[] = {
      {"second corner, expand",
       {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
       true,
       {{lo, lo}, {1, lo}, {2.025f, lo}, {2.025f, 2.025f}, {lo, 2.025f}, {lo, lo}}},
      {"second corner, shrink",
       {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
       false,
       {{in, in}, {1, in}, {1.975f, in}, {1.975f, 1.975f}, {in, 1.975f}, {in, in}}},
      {"first corner, where the closing edge comes in, expand",
       {{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {1, 0}},
       true,
       {{1, lo}, {2.025f, lo}, {2.025f, 2.025f}, {lo, 2.025f}, {lo, lo}, {1, lo}}},
      {"clockwise, vertical run, expand",
       {{0, 0}, {0, 1}, {0, 2}, {2, 2}, {2, 0}, {0, 0}},
       true,
       {{lo, lo}, {lo, 1}, {lo, 2.025f}, {2.025f, 2.025f}, {2.025f, lo}, {lo, lo}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A leftover meeting point that a stale parameter would pick up.
    poly_unit::intersectlines(edge(0, 0, 1, 0), edge(0.75f, -1, 0, 2));
    // The call above leaves s = 0.75 and t = 0.5. Parallel lines do not overwrite these values, so
    // only isect_ok tells a fresh meeting point from an old one.
    setpolygon(c.pts);
    poly_unit::offsetpolygon(c.expand);
    EXPECT_EQ(poly_unit::polystatus, 0);
    expectpolygon(c.want);
  }
}

TEST_F(offset_step, stays_closed_and_keeps_its_count_over_many_steps) {
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    bool expand;
  };
  // The shapes have room for the whole run. The arms of the L are 1 wide and lose 0.05 a step, so
  // 15 steps still leave 0.25.
  const Case cases[] = {
      {"triangle grows", {{0, 0}, {2, 0}, {0, 2}, {0, 0}}, true},
      {"concave L shrinks",
       {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}, {0, 0}}, false},
      {"clockwise pentagon grows",
       {{0, 0}, {-0.5f, 1.5f}, {1, 2.5f}, {2.5f, 1.5f}, {2, 0}, {0, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setpolygon(c.pts);
    poly_unit::pointlist[c.pts.size() + 1] = fpoint{9, 9};  // beyond the count: untouched
    for (int step = 1; step <= 15; ++step) {
      SCOPED_TRACE(step);
      poly_unit::offsetpolygon(c.expand);
      // A refused step would leave the polygon closed and its count intact, so without this stop
      // the checks below could pass although nothing moved.
      ASSERT_EQ(poly_unit::polystatus, 0);
      ASSERT_EQ(poly_unit::pointcount, c.pts.size());
      const fpoint first = poly_unit::pointlist[1];
      const fpoint last = poly_unit::pointlist[poly_unit::pointcount];
      EXPECT_TRUE(samebits(first.x, last.x) && samebits(first.y, last.y));
      EXPECT_EQ(poly_unit::pointlist[c.pts.size() + 1].x, 9);
    }
  }
}

// Each inward step moves both sides of an arm by 0.025, so the 0.5 wide arms lose 0.05 a step and
// reach zero width after ten.
TEST_F(offset_step, shrinking_until_refused_then_the_polygon_stays) {
  // An L whose arms are 0.5 wide: after ten steps inward the arms are gone
  // and the moved edges cross; from then on every step is refused alike.
  setpolygon({{0, 0}, {4, 0}, {4, 0.5f}, {0.5f, 0.5f}, {0.5f, 4}, {0, 4}, {0, 0}});
  int steps = 0;
  while (steps < 40) {
    poly_unit::offsetpolygon(false);
    if (poly_unit::polystatus != 0) break;
    ++steps;
  }
  // The lower bound of nine leaves room for rounding at the tenth step, where the width is about
  // zero. The upper bound shows that the loop ended by a refusal and not by its own limit.
  EXPECT_GE(steps, 9);
  EXPECT_LT(steps, 40);
  const int code = poly_unit::polystatus;
  EXPECT_NE(code, 0);
  // Taken after the first refusal, so the loop below shows that further refused steps neither move
  // a vertex nor change the code.
  const std::vector<fpoint> stuck = polygon();
  for (int again = 0; again < 3; ++again) {
    poly_unit::offsetpolygon(false);
    EXPECT_EQ(poly_unit::polystatus, code);
    EXPECT_EQ(poly_unit::resulttext(), poly_unit::polymessages[code]);
    const std::vector<fpoint> now = polygon();
    for (std::size_t i = 0; i < now.size(); ++i)
      EXPECT_TRUE(samebits(now[i].x, stuck[i].x) && samebits(now[i].y, stuck[i].y));
  }
}

TEST_F(offset_step, refusal_keeps_the_vertices_and_shows_only_its_text) {
  struct Case {
    std::vector<fpoint> pts;
    int status;
  };
  // In order: too few points, no return to the start, a run out and back on one line, (2, 0) used
  // twice, and two diagonals crossing at (1, 1). The fourth shape also doubles back over itself,
  // yet reports the duplicate.
  const Case cases[] = {
      {{{0, 0}, {1, 0}}, 1},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2},
      {{{0, 0}, {1, 0}, {2, 0}, {0, 0}}, 3},
      {{{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}, {0, 0}}, 4},
      {{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}, 5},
  };
  poly_unit::setwindowhooks(&loggingredraw, &loggingmessage);
  for (const Case& c : cases) {
    SCOPED_TRACE(poly_unit::polymessages[c.status]);
    hooklog.clear();
    setpolygon(c.pts);
    poly_unit::offsetpolygon(true);
    EXPECT_EQ(poly_unit::polystatus, c.status);
    expectpolygon(c.pts);
    const std::string text = poly_unit::polymessages[c.status];
    EXPECT_EQ(poly_unit::resulttext(), text);
    // The whole log is compared, so a refusal must send exactly one message and no redraw.
    EXPECT_EQ(hooklog, std::vector<std::string>{"msg:" + text});
  }
}

TEST_F(offset_step, texts_of_the_result_codes) {
  const char* const want[] = {"OK",           "insufficient points", "polygon not closed",
                              "wrong polygon", "duplicate point",     "intersecting edges",
                              "polygon collapsed"};
  for (int code = 0; code <= 6; ++code) EXPECT_STREQ(poly_unit::polymessages[code], want[code]);
  // The table checks its index on both sides, so a code outside 0 to 6 raises an error and does
  // not read a neighbouring value.
  EXPECT_THROW(poly_unit::polymessages[7], platform::ERangeError);
  EXPECT_THROW(poly_unit::polymessages[-1], platform::ERangeError);
}

TEST_F(offset_step, success_text_redraws_first_then_sets_the_message) {
  poly_unit::setwindowhooks(&loggingredraw, &loggingmessage);
  struct Case {
    std::uint64_t start, end;
    const char* text;
  };
  // The counter runs at 2400 cycles per microsecond, and the time comes from end minus start. 3600
  // cycles are 1.5 and round to 2, while 1200 are 0.5 and round to 0, the even neighbour.
  const Case cases[] = {
      {1000, 1000 + 37 * 2400, "OK  time= 37 usecs"},
      {5, 5, "OK  time= 0 usecs"},
      {0, 1200, "OK  time= 0 usecs"},  // half a microsecond rounds to even
      {0, 3600, "OK  time= 2 usecs"},
      {0, 2400ull * 123456, "OK  time= 123456 usecs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    hooklog.clear();
    usecycles({c.start, c.end});
    setpolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    poly_unit::offsetpolygon(true);
    // One read before the step and one after it; a further read would shift the script and falsify
    // the time.
    EXPECT_EQ(cyclesread, 2u);
    EXPECT_EQ(poly_unit::resulttext(), c.text);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(hooklog, (std::vector<std::string>{"redraw", std::string("msg:") + c.text}));
  }
}

TEST_F(offset_step, success_text_with_the_real_counter) {
  setpolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  poly_unit::offsetpolygon(false);
  // The elapsed time varies from run to run, so only the form is fixed. regex_match must cover the
  // whole text, which also rules out a minus sign.
  EXPECT_TRUE(std::regex_match(poly_unit::resulttext(), std::regex("OK  time= [0-9]+ usecs")))
      << poly_unit::resulttext();
}

TEST_F(offset_step, without_hooks_the_result_is_only_read_back) {
  setpolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  poly_unit::offsetpolygon(true);
  EXPECT_EQ(poly_unit::polystatus, 0);
  // rfind with position 0 looks only at the start of the text, so this is a prefix test.
  EXPECT_EQ(poly_unit::resulttext().rfind("OK  time= ", 0), 0u);
}

TEST_F(offset_step, errors_abandon_the_step_and_keep_the_message) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> cycles;
    poly_unit::RedrawHook redraw;
    const char* error;
  };
  // The second case gives 2^31 microseconds, one more than a signed 32-bit value holds. In the
  // third the readings are only 32 cycles apart, but they lie on either side of the signed 64-bit
  // limit, so the signed difference overflows.
  const Case cases[] = {
      {"redraw fails", {0, 2400}, &failingredraw, "Range check error"},
      {"time does not fit 32 bits", {0, 2400ull << 31}, &loggingredraw, "Range check error"},
      {"counter difference overflows",
       {0x7FFFFFFFFFFFFFF0ull, 0x8000000000000010ull}, &loggingredraw, "Integer overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hooklog.clear();
    poly_unit::setwindowhooks(c.redraw, &loggingmessage);
    setpolygon({{0, 0}, {1, 0}, {2, 0}, {0, 0}});
    poly_unit::offsetpolygon(true);  // refused; its text is the message line's
    ASSERT_EQ(poly_unit::resulttext(), "wrong polygon");
    // Drops the refusal's own message, so a "msg:" entry found later can only come from the
    // failing step.
    hooklog.clear();
    usecycles(c.cycles);
    setpolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    try {
      poly_unit::offsetpolygon(true);
      ADD_FAILURE() << "no error";
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_EQ(poly_unit::resulttext(), "wrong polygon");
    // A redraw entry is allowed here, because the redraw comes before the message; only a message
    // would be wrong.
    for (const std::string& entry : hooklog) EXPECT_EQ(entry.rfind("msg:", 0), std::string::npos);
    // The step itself was done: the moved polygon stays.
    EXPECT_EQ(poly_unit::pointlist[1].x, -0.025f);
    // Takes the script out again, so the refused step that opens the next case does not run on
    // used-up values.
    clock_unit::setclocksources(nullptr, nullptr);
  }
}

TEST_F(offset_step, too_many_vertices_is_a_range_error_that_changes_nothing) {
  setpolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  // Sets the count directly, without adding vertices. It must go back to 5 before the comparison
  // below, which checks the count first.
  poly_unit::pointcount = 41;
  EXPECT_THROW(poly_unit::offsetpolygon(true), platform::ERangeError);
  poly_unit::pointcount = 5;
  expectpolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
}

TEST_F(offset_step, moves_every_edge_to_the_side_the_flag_names) {
  // Edge along +x of length 2: to the right of travel is -y.
  struct Case {
    bool toright;
    float x, y;
  };
  const Case cases[] = {{true, 1, -0.025f}, {false, 1, 0.025f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toright);
    // Only the start point moves; direction and length stay as they were, so they need no new
    // computation after a shift.
    edgerec e{1, 0, 2, 0, 0, 2};
    poly_unit::shiftedge(e, c.toright);
    EXPECT_TRUE(samebits(e.x, c.x));
    EXPECT_TRUE(samebits(e.y, c.y));
    EXPECT_EQ(e.dx, 2);
    EXPECT_EQ(e.len, 2);
  }
  // A 3-4-5 edge has the right-hand normal (4/5, -3/5), so a shift of 0.025 gives (0.02, -0.015).
  edgerec diagonal{0, 0, 3, 4, 0, 5};
  poly_unit::shiftedge(diagonal, true);
  // k = S(0.025 / 5); the products of singles are exact in double.
  const double k = 0.005f;
  // Fixes the order of rounding: the factor is rounded to single first, then each product once
  // more. The looser checks below compare the same values with the plain decimal result.
  EXPECT_EQ(diagonal.x, static_cast<float>(k * 4));
  EXPECT_EQ(diagonal.y, static_cast<float>(-k * 3));
  EXPECT_NEAR(diagonal.x, 0.02, 1e-8);
  EXPECT_NEAR(diagonal.y, -0.015, 1e-8);
}

}  // namespace
}  // namespace enginetest
