// The points table is for reading: keys on it move the current cell, but
// never onto the header row or the row-number column, and never change a
// text.
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "tests/window/fixture.h"
#include "window/Unit1.h"

namespace {

using GridKeysTest = WindowTest;

TEST_F(GridKeysTest, keys_never_make_a_fixed_cell_current) {
  struct Case {
    const char* name;
    std::vector<Qt::Key> keys;
  };
  const std::vector<Case> cases = {
      {"up from row 1", {Qt::Key_Up}},
      {"left from column 1", {Qt::Key_Left}},
      {"page up", {Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp}},
      {"home", {Qt::Key_Right, Qt::Key_Home}},
  };
  forms::TStringGrid* g = Form1->pointsgrid;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit1::cleartable();  // current cell: column 1, row 1
    ASSERT_EQ(g->Col(), 1);
    ASSERT_EQ(g->Row(), 1);
    for (Qt::Key k : c.keys) key(g, k);
    EXPECT_GE(g->Col(), 1);
    EXPECT_GE(g->Row(), 1);
    EXPECT_EQ(g->Cells(1, 0), "X");
    EXPECT_EQ(g->Cells(0, 1), " 1");
  }
}

}  // namespace
