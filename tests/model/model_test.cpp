// The window model's questions and commands without a window: whether a
// polygon can be shown at an origin, into view, the buttons' changes of the
// state, the message line, the mapping at a given origin.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/model/support.h"
#include "window/history.h"
#include "window/mapping.h"
#include "window/message.h"
#include "window/model.h"

namespace {

using poly_unit::fpoint;
using testmodel::ModelTest;
using testmodel::polygonof;
using testmodel::setlist;
using Points = std::vector<fpoint>;

// At 40 pixels a unit and the start origin this covers columns 480 to 520 and rows 360 to 400,
// since y grows upwards while rows grow downwards.
const Points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
constexpr model::origin start{480, 400};

TEST(model_questions, unshowable_names_the_first_corner_the_drawing_or_the_table_cannot_take) {
  // slot1 is handed over apart from the list because an empty list still has a marker drawn from
  // it; why is empty when all can be shown.
  struct Case {
    const char* name;
    Points pts;
    model::origin o;
    Points snapshot;
    fpoint slot1;
    std::string why;
  };
  // The reasons are distinct: (0 -100) maps to row 400 + 4000 = 4400, well within 16 bits, so it
  // is the table that refuses it. Corners are numbered from 1 in the texts.
  const Case cases[] = {
      {"a square at the start origin", square, start, {}, {0, 0}, ""},
      // 807 * 40 + 480 = 32760 fits 16 bits; at 520 it is 32800.
      {"a corner at the edge of 16 bits", {{807, 0}}, start, {}, {0, 0}, ""},
      {"the same corner one origin on", {{807, 0}}, {520, 400}, {}, {0, 0},
       "corner 1 (807 0) lies outside the drawing"},
      {"a NaN", {{0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}}, start, {}, {0, 0},
       "corner 2 (nan 0) lies outside the drawing"},
      {"a coordinate of four places before the point", {{0, 0}, {0, -100}}, start, {}, {0, 0},
       "corner 2 (0 -100) does not fit the table"},
      {"the snapshot is drawn too", square, start, {{0, 0}, {900, 0}}, {0, 0},
       "saved corner 2 (900 0) lies outside the drawing"},
      {"an empty list draws slot 1's marker", {}, start, {}, {900, 0},
       "the old corner 1 (900 0) lies outside the drawing"},
      {"slot 1 plays no part for a list of corners", square, start, {}, {900, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the empty row data() may be null; the count of 0 goes with it.
    EXPECT_EQ(model::unshowable({c.pts.data(), static_cast<std::uint32_t>(c.pts.size())}, c.o,
                                polygonof(c.snapshot), c.slot1),
              c.why);
  }
}

TEST(model_questions, showable_somewhere_looks_at_every_allowed_origin) {
  // Column 820 * 40 + o = 32800 + o never fits 16 bits.
  EXPECT_FALSE(model::showablesomewhere(polygonof({{820, 0}}), polygonof({})));
  // 807 fits at origin 40 .. 480 only; the current origin plays no part.
  EXPECT_TRUE(model::showablesomewhere(polygonof({{807, 0}}), polygonof({})));
  // The square itself can be shown, so the refusal comes from the snapshot's 820 alone.
  EXPECT_FALSE(model::showablesomewhere(polygonof(square), polygonof({{820, 0}})))
      << "the state's own snapshot counts";
  // Row 4000 + o fits 16 bits for the origins the rulers allow, so moving the origin cannot help.
  EXPECT_FALSE(model::showablesomewhere(polygonof({{0, -100}}), polygonof({}))) << "the table";
}

TEST(model_questions, the_outside_note_comes_only_when_no_corner_shows) {
  const std::string note = "; every corner lies outside the drawing area (Alt+Home brings them into view)";
  // The first corner lands at column 50 * 40 + 480 = 2480 and row 400 - 2000 = -1600.
  const Points far = {{50, 50}, {51, 50}, {51, 51}};
  // One corner inside is enough to drop the note: (0, 0) lies at pixel (480, 400).
  const Points half = {{50, 50}, {0, 0}};
  EXPECT_EQ(model::outsidenote({far.data(), 3}, start), note);
  EXPECT_EQ(model::outsidenote({half.data(), 2}, start), "");
  // With no corners "every corner lies outside" would hold trivially, so the empty list has to be
  // a case of its own.
  EXPECT_EQ(model::outsidenote({nullptr, 0}, start), "");
}

TEST(model_questions, into_view_picks_the_origin_nearest_the_centre_or_says_why_not) {
  struct Case {
    const char* name;
    Points pts;
    Points snapshot;
    bool ok;
    model::origin to;
    std::string why;
  };
  // A plan weighs size first in pixels: 30 units are 1200 columns, 25 units are 1000 rows. In the
  // row with 808 in the snapshot, 480 would be kept without it, but 32320 + 480 = 32800 overflows,
  // so the equally near 440 is taken.
  const Case cases[] = {
      // Columns o .. o + 40 about 480: 440 and 480 are as near; 480 is now.
      {"already centred", square, {}, true, {480, 400}, ""},
      // Columns o + 400 .. o + 440: 40 and 80 are as near, 80 nearer now;
      // rows o - 440 .. o - 400 want o = 820, beyond the ruler's 760.
      {"far up and left", {{10, 10}, {11, 10}, {11, 11}}, {}, true, {80, 760}, ""},
      {"wider than the area", {{0, 0}, {30, 0}, {30, 1}}, {}, false, {}, "the polygon is wider than the drawing area"},
      {"taller than the area", {{0, 0}, {0, 25}, {1, 25}}, {}, false, {}, "the polygon is taller than the drawing area"},
      {"the snapshot must stay drawable", square, {{808, 0}}, true, {440, 400}, ""},  // 32320 + o fits up to 447
      {"no origin keeps the snapshot", square, {{820, 0}}, false, {}, "no origin the rulers allow shows every corner"},
      {"empty", {}, {}, false, {}, "the polygon is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::intoviewplan p =
        model::intoview({c.pts.data(), static_cast<std::uint32_t>(c.pts.size())}, polygonof(c.snapshot), start);
    EXPECT_EQ(p.ok, c.ok);
    EXPECT_EQ(p.why, c.why);
    // A refused plan is judged by its reason; its origin is not looked at.
    if (c.ok) {
      EXPECT_EQ(p.to.x, c.to.x);
      EXPECT_EQ(p.to.y, c.to.y);
    }
  }
}

TEST_F(ModelTest, into_view_moves_the_origin_then_redraws_then_says_so) {
  setlist({{10, 10}, {11, 10}, {11, 11}});
  model::intoviewcommand(fx);
  // The origin effect carries the old origin and comes before the redraw, which has to draw at the
  // new one.
  EXPECT_EQ(fx.said, (std::vector<std::string>{"origin from 480 400", "redraw",
                                               "message: origin moved to 80, 760: every corner in view"}));
  EXPECT_EQ(Unit1::originx, 80);
  EXPECT_EQ(Unit1::originy, 760);
  fx.said.clear();
  // A second run must not wander: at origins 40 and 80 the polygon's middle column is 460 and 500,
  // both 20 from 480, and the tie goes to the current origin, 80. The row origin is already at its
  // limit.
  model::intoviewcommand(fx);
  EXPECT_EQ(fx.last(), "origin kept at 80, 760: every corner in view");

  Unit1::dragstate = Unit1::dragging;
  fx.said.clear();
  model::intoviewcommand(fx);
  // The refusal comes before any origin or redraw effect.
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: Alt+Home refused: a drag is under way"}));
}

TEST_F(ModelTest, the_buttons_change_the_state_in_the_order_the_window_shows_it) {
  setlist(square);
  model::savebutton(fx);
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: points saved", "redraw"}));
  EXPECT_EQ(Unit1::savedcount, 5);
  fx.said.clear();
  model::modebutton(Unit1::modifymode, fx);
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: modify polygon"}));
  EXPECT_EQ(Unit1::editmode, Unit1::modifymode);
  EXPECT_EQ(Unit1::savedcount, 0) << "a mode button drops the snapshot";
  fx.said.clear();
  // Saved again because the mode button dropped the snapshot; clear needs one to drop and undo one
  // to bring back.
  model::savebutton(fx);
  fx.said.clear();
  model::clearbutton(fx);
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: ", "table cleared", "background"}));
  EXPECT_EQ(poly_unit::pointcount, 0);
  EXPECT_EQ(Unit1::savedcount, 0);
  // Slots count from 1, and clear zeroes them up to maxpoints, not just those below the old count.
  for (int i = 1; i <= poly_unit::maxpoints; ++i) EXPECT_EQ(poly_unit::pointlist[i].x, 0.0f) << "slot " << i;
  Unit1::historyundo(fx);
  EXPECT_EQ(fx.last(), "back to the polygon after save");
  EXPECT_EQ(Unit1::savedcount, 5) << "clear's snapshot comes back too";
  fx.said.clear();
  setlist({});
  // The undo brought back a snapshot of five points; the mode button drops it so that the reload
  // finds none.
  model::modebutton(Unit1::modifymode, fx);
  fx.said.clear();
  model::reloadbutton(fx);  // no snapshot: the list empties
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: points reloaded", "redraw"}));
  EXPECT_EQ(poly_unit::pointcount, 0);
}

TEST_F(ModelTest, a_text_that_cannot_be_shown_changes_nothing) {
  setlist(square);
  // Taken before the refused texts, so the comparison below covers the slots as well as the count.
  const poly_unit::slotpolygon before = poly_unit::currentpolygon();
  // taketext hands a refusal back as its result and reports no effect; an empty result means the
  // text was taken.
  EXPECT_EQ(model::taketext("POINT (900 0)", "pasted", "the clipboard", 0, fx),
            "corner 1 (900 0) lies outside the drawing");
  EXPECT_EQ(model::taketext("POLYGON ((0 0, 1 0", "pasted", "the clipboard", 0, fx),
            "expected ',' or ')' at 1:19");
  EXPECT_TRUE(fx.said.empty());
  EXPECT_TRUE(poly_unit::samepolygon(before, poly_unit::currentpolygon()));
  EXPECT_EQ(model::taketext("POINT (2 3)", "pasted", "the clipboard",
                            static_cast<int>(Unit1::historykind::paste), fx),
            "");
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: pasted 1 point from the clipboard", "redraw", "table"}));
  EXPECT_EQ(poly_unit::pointcount, 1);
  // Slot 2 still holds the square's second corner, (1, 0), though the count is now 1.
  EXPECT_EQ(poly_unit::pointlist[2].x, 1.0f) << "slots above the new count keep what they held";
}

TEST(model_mapping, the_mapping_at_a_given_origin_is_the_mapping_at_that_window_origin) {
  const fpoint p{1.5f, -2.25f};
  const model::origin o{520, 360};
  // 1.5 * 40 + 520 = 580; for y the sign turns: 360 + 2.25 * 40 = 450.
  EXPECT_EQ(Unit1::worldtopixelx(p.x, o), 580);
  EXPECT_EQ(Unit1::worldtopixely(p.y, o), 450);
  // The way back is exact here because 60 / 40 and -90 / 40 are fractions a float holds without
  // rounding.
  EXPECT_EQ(Unit1::pixeltoworldx(580, o), 1.5f);
  EXPECT_EQ(Unit1::pixeltoworldy(450, o), -2.25f);
  EXPECT_TRUE(Unit1::mappable({807, 0}, {480, 400}));
  EXPECT_FALSE(Unit1::mappable({807, 0}, {520, 400}));
  EXPECT_FALSE(Unit1::mappable({0, std::numeric_limits<float>::quiet_NaN()}, o));
  // The pair that mappable turns down just above makes the mapping itself throw.
  EXPECT_THROW(Unit1::pointtopixel({807, 0}, {520, 400}), platform::ERangeError);
}

// mappable answers without mapping: it must say yes exactly where the
// mapping itself raises no error, at each edge of the 16-bit range.
TEST(model_mapping, mappable_is_true_exactly_where_the_mapping_raises_no_error) {
  const model::origin o{480, 400};
  // This is the measure mappable is held to: it runs the mapping and turns the range error into
  // false. Another kind of exception is not caught and would fail the test.
  const auto maps = [&](const fpoint& p) {
    try {
      (void)Unit1::pointtopixel(p, o);
      return true;
    } catch (const platform::ERangeError&) {
      return false;
    }
  };
  // Round the corners where a column or row reaches 32767 or -32768.
  const float edges[] = {(32767.5f - 480) / 40, (-32768.5f - 480) / 40, (400 - 32767.5f) / 40,
                         (400 + 32768.5f) / 40};
  // Both answers are counted, since agreement would prove little if the values tried all fell on
  // one side of an edge.
  int yes = 0, no = 0;
  for (const float edge : edges) {
    float v = edge;
    // Goes 64 floats below the edge; the next loop climbs 128, so the values run from 64 below to
    // 63 above. Near 807 neighbouring floats are 1/16384 apart, so this spans about 0.16 pixel
    // each way, enough to cross the rounding limit.
    for (int k = 0; k < 64; ++k) v = std::nextafter(v, -std::numeric_limits<float>::infinity());
    for (int k = 0; k < 128; ++k, v = std::nextafter(v, std::numeric_limits<float>::infinity())) {
      // v is tried on both axes, though the edge belongs to one; on the other the two answers must
      // agree just the same.
      for (const fpoint& p : {fpoint{v, 0}, fpoint{0, v}}) {
        EXPECT_EQ(Unit1::mappable(p, o), maps(p)) << p.x << " " << p.y;
        (maps(p) ? yes : no) += 1;
      }
    }
  }
  EXPECT_GT(yes, 0);
  EXPECT_GT(no, 0);
  // Infinities and NaN are tried apart because the short walk round finite edges never reaches
  // them.
  for (const float odd : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()})
    for (const fpoint& p : {fpoint{odd, 0}, fpoint{0, odd}}) EXPECT_EQ(Unit1::mappable(p, o), maps(p));
}

TEST(model_message, the_line_tells_its_listeners_in_order_and_makes_the_tooltip) {
  Unit1::messageline line;
  std::vector<std::string> told;
  // The number returned is kept to unsubscribe this listener later. It logs the text and whether
  // it came from a step; the second logs the place.
  const int a = line.subscribe([&](const Unit1::messageline& l, Unit1::messageline::kind k) {
    told.push_back("a " + l.text() + (k == Unit1::messageline::kind::step ? " step" : ""));
  });
  line.subscribe([&](const Unit1::messageline& l, Unit1::messageline::kind) { told.push_back("b " + l.where()); });
  line.setstep("polygon not closed", "corner 1 and corner 4 differ");
  // A plain set gives no place, so the refusal's place is gone by the time the second listener
  // asks.
  line.set("points saved");
  line.unsubscribe(a);
  line.set("x");
  // Two texts told to two listeners make four entries; "x" comes after a left, so it adds one, the
  // last "b ".
  EXPECT_EQ(told, (std::vector<std::string>{"a polygon not closed step", "b corner 1 and corner 4 differ",
                                            "a points saved", "b ", "b "}));
  // The argument says whether the text fits the line: if it does and there is no source, there is
  // nothing to show.
  EXPECT_EQ(line.tooltip(true), "");
  EXPECT_EQ(line.tooltip(false), "x") << "the whole text when the line cuts it";
  line.settooltipsource([] { return std::string("more"); });
  EXPECT_EQ(line.tooltip(true), "more");
  // For a cut text the whole text comes first and the source's text follows on a new line.
  EXPECT_EQ(line.tooltip(false), "x\nmore");
}

}  // namespace
