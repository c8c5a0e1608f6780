// The string grid keeps its navigation keys plain, with Shift and with
// Ctrl; every key held with Alt goes to the window, whose history and
// into-view keys then act whichever control has the focus.
#include <QtTest/QTest>

#include <string>

#include "tests/history/history.h"
#include "window/history.h"
#include "window/mapping.h"

namespace {

using testhistory::HistoryTest;

TEST_F(HistoryTest, the_grid_navigates_plain_with_shift_and_ctrl_and_leaves_alt_keys_to_the_window) {
  forms::TStringGrid* g = Form1->pointsgrid;
  struct Step {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    forms::TGridRect want;  // the selection after it; its corner Left, Top is the current cell
    int col, row;
    const char* said;  // what the window said, when the key is the window's
  };
  const Step steps[] = {
      {"Down", Qt::Key_Down, Qt::NoModifier, {1, 2, 1, 2}, 1, 2, nullptr},
      {"Right", Qt::Key_Right, Qt::NoModifier, {2, 2, 2, 2}, 2, 2, nullptr},
      {"Shift+Down stretches the block", Qt::Key_Down, Qt::ShiftModifier, {2, 2, 2, 3}, 2, 2, nullptr},
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, {2, 40, 2, 40}, 2, 40, nullptr},
      {"Up", Qt::Key_Up, Qt::NoModifier, {2, 39, 2, 39}, 2, 39, nullptr},
      {"Alt+Up is not the grid's", Qt::Key_Up, Qt::AltModifier, {2, 39, 2, 39}, 2, 39, nullptr},
      {"Alt+Down", Qt::Key_Down, Qt::AltModifier, {2, 39, 2, 39}, 2, 39, nullptr},
      {"Alt+End", Qt::Key_End, Qt::AltModifier, {2, 39, 2, 39}, 2, 39, nullptr},
      {"Alt+PageUp", Qt::Key_PageUp, Qt::AltModifier, {2, 39, 2, 39}, 2, 39, nullptr},
      {"Alt+Shift+Up", Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier, {2, 39, 2, 39}, 2, 39, nullptr},
      {"Alt+Left goes to the window", Qt::Key_Left, Qt::AltModifier, {2, 39, 2, 39}, 2, 39,
       "no earlier state"},
      {"Alt+Home goes to the window", Qt::Key_Home, Qt::AltModifier, {2, 39, 2, 39}, 2, 39,
       "Alt+Home refused: the polygon is empty"},
      {"Home", Qt::Key_Home, Qt::NoModifier, {1, 39, 1, 39}, 1, 39, nullptr},
      {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, {1, 1, 1, 1}, 1, 1, nullptr},
      {"PageDown", Qt::Key_PageDown, Qt::NoModifier, {1, 40, 1, 40}, 1, 40, nullptr},
  };
  // An empty list: the window's keys answer without rewriting the table.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    keys(g, s.key, s.mods);
    EXPECT_EQ(g->Col(), s.col);
    EXPECT_EQ(g->Row(), s.row);
    const forms::TGridRect sel = g->Selection();
    EXPECT_EQ(std::min(sel.Left, sel.Right), s.want.Left);
    EXPECT_EQ(std::min(sel.Top, sel.Bottom), s.want.Top);
    EXPECT_EQ(std::max(sel.Left, sel.Right), s.want.Right);
    EXPECT_EQ(std::max(sel.Top, sel.Bottom), s.want.Bottom);
    if (s.said) {
      EXPECT_EQ(message(), s.said);
    }
  }
  EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

using testhistory::ListState;
using testhistory::liststate;

// A square with a slot cut into its top: the third step of an expand hold
// makes the slot's sides cross.
const char* slottedtext =
    "POLYGON ((0 0, 1.5 0, 3 0, 3 3, 1.53 3, 1.53 1, 1.47 1, 1.47 3, 0 3, 0 0))";

TEST_F(HistoryTest, ctrl_r_replaces_a_refused_polygon_with_its_reduced_case_and_ctrl_z_takes_it_back) {
  paste(slottedtext);
  hold(Form1->SpeedButton2, 4);
  ASSERT_EQ(poly_unit::polystatus, poly_unit::status_intersectingedges);
  const ListState refused = liststate();
  const std::string why = Form1->msgtext->Caption();
  keys(Form1->clearbtn, Qt::Key_R, Qt::ControlModifier);
  const std::string said = message();
  EXPECT_EQ(said.rfind("reduced from 9 to ", 0), 0u) << said;
  EXPECT_NE(said.find("corners: OK, then intersecting edges"), std::string::npos) << said;
  EXPECT_LT(poly_unit::pointcount, refused.count);
  EXPECT_EQ(cell(1, poly_unit::pointcount),
            Unit1::coordtext(poly_unit::pointlist[poly_unit::pointcount].x))
      << "the table shows the reduced case";
  undo();
  expectlist(refused);
  keys(Form1->clearbtn, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(message().rfind("reduced from 9 to ", 0), 0u) << "the refused list again: " << why;
  EXPECT_TRUE(errors.empty());
}

}  // namespace
