// Alt+Home through real key events on a polygon pasted from the real
// clipboard: the origin the rulers allow that shows every corner and comes
// nearest to centring the polygon's box, redrawn as a ruler drag redraws;
// refusals with their reason; the note after a paste or a history move
// that leaves every corner outside the drawing area.
#include <string>

#include "tests/history/history.h"
#include "window/history.h"

namespace {

using testhistory::HistoryTest;

const char* const outside =
    "; every corner lies outside the drawing area (Alt+Home brings them into view)";

TEST_F(HistoryTest, alt_home_brings_a_pasted_polygon_into_view_nearest_the_centre) {
  struct Case {
    const char* name;
    const char* text;
    bool outofview;  // at the start origin (480, 400)
    int ox, oy;      // worked out by hand below
    const char* said;
  };
  const Case cases[] = {
      // Columns 520..600 + ox and rows 400..480 + oy must lie in 0..960 and
      // 0..800, so ox <= 360 and oy <= 320; the box's centre 560 + ox and
      // 440 + oy is nearest the area's centre (480, 400) at the lowest
      // origins the rulers allow.
      {"far down and right", "POLYGON ((13 -12, 15 -12, 15 -10, 13 -10, 13 -12))", true, 40, 40,
       "origin moved to 40, 40: every corner in view"},
      // Columns 400..440 + ox: the centre 420 + ox is 480 at ox 60, between
      // 40 and 80, equally near: the one nearer the origin before (480)
      // wins. Rows oy - 40..oy: 400 at oy 420, between 400 and 440: 400.
      {"a tie", "LINESTRING (10 0, 11 1)", false, 80, 400, "origin moved to 80, 400: every corner in view"},
      // Already centred.
      {"centred", "POLYGON ((-1 -1, 1 -1, 1 1, -1 1, -1 -1))", false, 480, 400,
       "origin kept at 480, 400: every corner in view"},
      // Columns -840..-800 + ox need ox >= 840; the centre -820 + ox is
      // nearest 480 at the highest origin, 920. Row oy + 40 is 400 at oy 360.
      {"far left, below", "LINESTRING (-21 -1, -20 -1)", true, 920, 360,
       "origin moved to 920, 360: every corner in view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit1::originx = 480;
    Unit1::originy = 400;
    Unit1::redrawall();
    paste(c.text);
    EXPECT_EQ(message().find(outside) != std::string::npos, c.outofview) << message();
    const int states = Unit1::historysize();
    intoview();
    EXPECT_EQ(message(), c.said);
    EXPECT_EQ(Unit1::originx, c.ox);
    EXPECT_EQ(Unit1::originy, c.oy);
    EXPECT_EQ(Unit1::historysize(), states) << "the origin is no part of the history";
    // Every corner's marker shows on the screen.
    for (int i = 1; i <= poly_unit::pointcount; ++i) {
      const graphics::TPoint p = Unit1::pointtopixel(poly_unit::pointlist[i]);
      EXPECT_EQ(screen(p.X, p.Y), graphics::clBlack) << "corner " << i;
    }
    // Drawn as a ruler drag draws: the axes at the new origin, the discs on the rulers.
    EXPECT_EQ(screen(c.ox, 1), graphics::clBlue);
    EXPECT_EQ(screen(1, c.oy), graphics::clBlue);
    EXPECT_EQ(pixel(Form1->Hbox->Surface(), c.ox, 8), graphics::clBlue);
    EXPECT_EQ(pixel(Form1->Vbox->Surface(), 8, c.oy), graphics::clBlue);
    const testfiles::WindowState shown = testfiles::capture();
    click(Form1->repaintBtn);
    EXPECT_TRUE(testfiles::capture().screen == shown.screen) << "what a full redraw shows";
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryTest, alt_home_is_refused_with_its_reason_and_changes_nothing) {
  struct Case {
    const char* name;
    const char* text;
    const char* said;
  };
  const Case cases[] = {
      {"empty", "LINESTRING EMPTY", "Alt+Home refused: the polygon is empty"},
      {"wide", "LINESTRING (0 0, 24.05 0)", "Alt+Home refused: the polygon is wider than the drawing area"},
      {"tall", "LINESTRING (0 0, 0 20.05)", "Alt+Home refused: the polygon is taller than the drawing area"},
      // Columns 1200 + ox would need ox <= -240.
      {"beyond the rulers' reach", "LINESTRING (30 0, 31 0)",
       "Alt+Home refused: no origin the rulers allow shows every corner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paste(c.text);
    const testfiles::WindowState before = testfiles::capture();
    intoview();
    EXPECT_EQ(message(), c.said);
    testfiles::expectsame(before, testfiles::capture());
    EXPECT_EQ(Unit1::originx, 480);
    EXPECT_EQ(Unit1::originy, 400);
  }
  // 24 units are 960 pixels: columns 0..960 only at the origin 0, which
  // the rulers do not allow; one unit to the left they are at origin 40.
  paste("LINESTRING (0 0, 24 0)");
  intoview();
  EXPECT_EQ(message(), "Alt+Home refused: no origin the rulers allow shows every corner");
  paste("LINESTRING (-1 0, 23 0)");
  intoview();
  EXPECT_EQ(message(), "origin moved to 40, 400: every corner in view");
  EXPECT_EQ(screen(960, 400), graphics::clBlack) << "the last column holds a corner";
}

TEST_F(HistoryTest, a_history_move_to_a_polygon_out_of_view_says_so) {
  paste("POLYGON ((30 0, 31 0, 31 1, 30 0))");
  EXPECT_EQ(message(), std::string("pasted 4 points from the clipboard") + outside);
  undo();
  EXPECT_EQ(message(), "back to the polygon at start");
  redo();
  EXPECT_EQ(message(), std::string("forward to the polygon after the paste") + outside);
  // One corner inside is enough to say nothing.
  paste("LINESTRING (30 0, 0 0)");
  EXPECT_EQ(message(), "pasted 2 points from the clipboard");
}

}  // namespace
