// The case list and the files without a window: a list opened from a file,
// paged with each case's working copy kept, the shown case saved into its
// own line, the history across pages, and what closing would lose.
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "tests/model/support.h"
#include "tests/support/tempfolder.h"
#include "window/caselist.h"
#include "window/filemodel.h"
#include "window/history.h"

namespace {

using poly_unit::fpoint;
using testmodel::corners;
using testmodel::ModelTest;
using testmodel::same;
using testmodel::setlist;
using Points = std::vector<fpoint>;

const Points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
const Points tri = {{0, 0}, {2, 0}, {0, 2}, {0, 0}};
const Points edited = {{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}, {0.5f, 0.5f}};

class CaseModelTest : public ModelTest {
 protected:
  testsupport::tempfolder folder;
  std::string list;
  std::string text;
  void SetUp() override {
    ModelTest::SetUp();
    // Cases on lines 2 and 4; line ends of both kinds.
    text = "# two\r\n" + cases::writewkt(square) + "\r\n\n" + cases::writewkt(tri) + "\n";
    list = folder.file("cases.wkt", text);
  }
  // The point list pasted as one change.
  void paste(const Points& pts) {
    ASSERT_EQ(model::taketext(cases::writewkt(pts), "pasted", "the clipboard",
                              static_cast<int>(Unit1::historykind::paste), fx),
              "");
  }
};

TEST_F(CaseModelTest, opening_and_paging_give_their_effects_in_order) {
  ASSERT_TRUE(model::openfile(list, fx));
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: opened case 1 of 2 from cases.wkt: 5 points", "redraw",
                                               "table", "title"}));
  EXPECT_EQ(Unit1::windowtitle(), "Marendo - cases.wkt (1 of 2)");
  fx.said.clear();
  Unit1::pagecase(1, fx);
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: case 2 of 2 from cases.wkt: 4 points", "redraw", "table",
                                               "title"}));
  fx.said.clear();
  Unit1::pagecase(1, fx);
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: no case after case 2 of 2"}));
  EXPECT_TRUE(same(corners(), tri));
}

TEST_F(CaseModelTest, each_case_keeps_its_working_copy_and_the_history_brings_the_case_back) {
  ASSERT_TRUE(model::openfile(list, fx));
  paste(edited);
  Unit1::pagecase(1, fx);
  EXPECT_EQ(Unit1::changedcases(), 1);
  EXPECT_TRUE(model::unsaved());
  Unit1::pagecase(-1, fx);
  EXPECT_TRUE(same(corners(), edited));
  // Back over the page: case 2 and its polygon.
  Unit1::historyundo(fx);
  EXPECT_EQ(Unit1::caselistplace, 2);
  EXPECT_TRUE(same(corners(), tri));
  EXPECT_EQ(fx.said.back(), "title") << "the title follows the case";
  // Before the paste: case 1 as the file holds it; nothing left to save.
  Unit1::historyundo(fx);
  Unit1::historyundo(fx);
  EXPECT_EQ(Unit1::caselistplace, 1);
  EXPECT_TRUE(same(corners(), square));
  EXPECT_EQ(Unit1::changedcases(), 0);
  EXPECT_FALSE(model::unsaved());
}

TEST_F(CaseModelTest, a_case_saves_into_its_line_and_every_other_byte_stays) {
  ASSERT_TRUE(model::openfile(list, fx));
  Unit1::pagecase(1, fx);
  paste(edited);
  fx.said.clear();
  ASSERT_TRUE(Unit1::savecase(fx));
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: case 2 of 2 saved to cases.wkt"}));
  const std::string want = "# two\r\n" + cases::writewkt(square) + "\r\n\n" + cases::writewkt(edited) + "\n";
  EXPECT_EQ(testsupport::slurp(list), want);
  EXPECT_EQ(Unit1::changedcases(), 0) << "the file holds the working copy now";
  // Saved again after another change: the line as last saved is the one checked.
  paste(square);
  ASSERT_TRUE(Unit1::savecase(fx));
  EXPECT_EQ(testsupport::slurp(list), "# two\r\n" + cases::writewkt(square) + "\r\n\n" + cases::writewkt(square) + "\n");
}

TEST_F(CaseModelTest, save_all_writes_every_changed_case_or_nothing) {
  ASSERT_TRUE(model::openfile(list, fx));
  paste(edited);
  Unit1::pagecase(1, fx);
  paste(square);
  EXPECT_EQ(model::unsavedtext(), "cases.wkt has 2 changed cases not saved.");
  // Line 2 changed on disk: nothing is written, not even line 4.
  const std::string other = "# two\r\nPOINT (1 1)\r\n\n" + cases::writewkt(tri) + "\n";
  testsupport::put(list, other);
  EXPECT_FALSE(model::saveall(fx));
  EXPECT_EQ(fx.last(), "save refused: line 2 of cases.wkt no longer holds case 1 of 2 as it was opened");
  EXPECT_EQ(testsupport::slurp(list), other);
  testsupport::put(list, text);
  EXPECT_TRUE(model::saveall(fx));
  EXPECT_EQ(fx.last(), "2 cases saved to cases.wkt");
  EXPECT_EQ(testsupport::slurp(list), "# two\r\n" + cases::writewkt(edited) + "\r\n\n" + cases::writewkt(square) + "\n");
  EXPECT_FALSE(model::unsaved());
}

TEST_F(CaseModelTest, a_file_of_one_polygon_is_unsaved_while_the_list_differs_from_it) {
  const std::string one = folder.file("one.wkt", cases::writewkt(square) + "\n");
  EXPECT_FALSE(model::unsaved()) << "no file open";
  paste(tri);
  EXPECT_FALSE(model::unsaved()) << "no file open, whatever changed";
  ASSERT_TRUE(model::openfile(one, fx));
  EXPECT_FALSE(model::unsaved());
  paste(tri);
  EXPECT_TRUE(model::unsaved());
  EXPECT_EQ(model::unsavedtext(), "The polygon differs from one.wkt.");
  EXPECT_TRUE(model::savetoopenfile(fx));
  EXPECT_EQ(fx.last(), "saved 4 points to one.wkt");
  EXPECT_FALSE(model::unsaved());
  EXPECT_EQ(testsupport::slurp(one), cases::writewkt(tri) + "\n");
}

}  // namespace

namespace {

// A read's rounding note follows the usual text of a paste, an open and a
// list's first case; a text without one says what it always said.
TEST_F(CaseModelTest, a_rounding_note_follows_a_paste_or_an_open) {
  const std::string note =
      "; 0.123456789 is held as 0.12345679 (single precision; 2 numbers of this geometry changed)";
  const std::string noted = "POLYGON ((0 0, 1 0.123456789, 1 1, 0.123456789 1, 0 0))";
  struct Case {
    const char* name;
    std::string text;
    bool open;  // from a file, else pasted
    std::string said;
  };
  const Case cases[] = {
      {"a paste", noted, false, "pasted 5 points from the clipboard" + note},
      {"a paste of numbers a single keeps", "POLYGON ((0 0, 1 0.1, 1 0.975, 78.85628 1, 0 0))", false,
       "pasted 5 points from the clipboard"},
      {"an open", noted, true, "opened 5 points from noted.wkt" + note},
      {"a list's first case", noted + "\n" + cases::writewkt(tri) + "\n", true,
       "opened case 1 of 2 from noted.wkt: 5 points" + note},
      {"a list's first case after a skipped line", "nonsense\n" + noted + "\n" + cases::writewkt(tri) + "\n",
       true, "opened case 1 of 2 from noted.wkt: 5 points; 1 line skipped: line 1" + note},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.said.clear();
    if (c.open) {
      EXPECT_TRUE(model::openfile(folder.file("noted.wkt", c.text), fx));
    } else {
      EXPECT_EQ(model::taketext(c.text, "pasted", "the clipboard", static_cast<int>(Unit1::historykind::paste), fx),
                "");
    }
    EXPECT_EQ(fx.last(), c.said);
  }
}

}  // namespace

namespace {

// What an open would take decides whether it asks about changes first.
TEST_F(CaseModelTest, opens_says_whether_an_open_would_take_the_text) {
  struct Case {
    const char* name;
    std::string text;
    bool opens;
  };
  const Case cases[] = {
      {"one geometry", cases::writewkt(square), true},
      {"one geometry beyond the drawing's reach", "POLYGON ((0 0, 900 0, 0 1, 0 0))", false},
      {"a list with one case the window can take", "POINT (1 1)\n" + cases::writewkt(tri) + "\n", true},
      {"a list of which no line can be taken", "POINT (900 0)\nnonsense\n", false},
      {"an empty text", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(model::opens(c.text), c.opens);
  }
  setlist(edited);
  EXPECT_TRUE(same(corners(), edited)) << "opens changes nothing";
  EXPECT_TRUE(fx.said.empty());
}

}  // namespace
