// The random run's keys come from the window's key table: every row of the
// table has what the run expects of it, under the row's own name, and
// every name the run expects something of is a row; the refusals the run
// expects while a hold runs or a drag is under way are the ones the rows
// state.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/random/filekeys.h"
#include "tests/random/historykeys.h"
#include "window/keys.h"

namespace randomtest {
namespace {

using Unit1::whilebusy;

TEST(random_keys, every_row_of_the_key_table_has_its_expected_effects_and_no_other_name) {
  std::map<std::string, int> expected;  // name: how many entries the run has for it
  for (int k = 0; k < filekeycount; ++k) {
    const std::string name = keyname(static_cast<FileKey>(k));
    ++expected[name];
    const Unit1::windowkey* row = Unit1::findkey(name);
    ASSERT_NE(row, nullptr) << name << " is not in the window's key table";
    EXPECT_EQ(row->busy, whilebusy::runs) << name << ": the run expects it to run in holds and drags";
    EXPECT_NE(productkey(name).key, Qt::Key_unknown) << name;
  }
  for (const WindowKey& k : windowkeys()) {
    SCOPED_TRACE(k.name);
    ++expected[k.name];
    const Unit1::windowkey* row = Unit1::findkey(k.name);
    ASSERT_NE(row, nullptr) << "not in the window's key table";
    EXPECT_EQ(k.waitsfordrags, row->busy != whilebusy::runs);
    EXPECT_EQ(k.waitsforholds, row->busy == whilebusy::refusedinhold);
  }
  for (const Unit1::windowkey& row : Unit1::windowkeys())
    EXPECT_EQ(expected[row.keys], 1) << row.keys << ": the run expects nothing of it, or twice";
  EXPECT_EQ(expected.size(), Unit1::windowkeys().size());

  // What the run presses is what the table binds.
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  const Case cases[] = {
      {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
      {"Alt+PgDown", Qt::Key_PageDown, Qt::AltModifier},
      {"F2", Qt::Key_F2, Qt::NoModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(productkey(c.name).key, c.key);
    EXPECT_EQ(productkey(c.name).mods, c.mods);
  }
  EXPECT_EQ(productkey("Ctrl+Q").key, Qt::Key_unknown);
}

}  // namespace
}  // namespace randomtest
