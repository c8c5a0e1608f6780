// Lists of cases through real key events: a file of one geometry per line
// opens as a list, Alt+PageDown and Alt+PageUp load its cases as a paste
// loads a text, the title names the file and the place, lines the window
// cannot take are counted; each case keeps its edits, Ctrl+S writes the
// shown case into its own line and Ctrl+Z across a page brings the case back.
#include <QWidget>
#include <QtTest/QTest>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "tests/files/files.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"
#include "window/caselist.h"

namespace {

using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;
using testfiles::capture;
using testfiles::expectsame;
using testfiles::FilesTest;
using testfiles::fillslots;
using testfiles::WindowState;
using Points = testpolygon::Polygon;
using testpolygon::current;
using testpolygon::samebits;

const Points square = {{0.25f, 0.25f}, {1.25f, 0.25f}, {1.25f, 1.25f}, {0.25f, 1.25f}, {0.25f, 0.25f}};
const Points squareb = {{2.25f, 0.25f}, {3.25f, 0.25f}, {3.25f, 1.25f}, {2.25f, 1.25f}, {2.25f, 0.25f}};
// An open line of three points with singles only an exact text brings back.
const Points line3 = {{-0.0f, 0.1f}, {2.5f, -1.0f}, {1e-45f, 3.0f}};

// Three cases among a comment, blank lines and a line of blanks: the
// cases are on lines 2, 4 and 7.
std::string threecases() {
  return "# three cases\n" + cases::writewkt(square) + "\n\n" + cases::writewkt(squareb) +
         "\n   \n# the last one\n" + cases::writewkt(line3) + "\n";
}

// A line of 41 points: one more than the list holds.
std::string fortyone() {
  std::string t = "LINESTRING (0 0";
  for (int i = 1; i <= 40; ++i) t += ", " + std::to_string(i) + " 1";
  return t + ")";
}

class CaseListTest : public FilesTest {
 public:
  // Presses Alt+k on focus (nullptr: the form itself).
  void alt(forms::TControl* focus, Qt::Key k) {
    QWidget* w = focus ? focus->Widget() : Form1->Widget();
    Form1->Widget()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
    QTest::keyClick(w, k, Qt::AltModifier);
    pump();
  }
  void next(forms::TControl* focus = nullptr) { alt(focus, Qt::Key_PageDown); }
  void previous(forms::TControl* focus = nullptr) { alt(focus, Qt::Key_PageUp); }

  static std::string title() { return Form1->Caption(); }
  // The title on the top-level window too (a scrolling window holds the
  // client on a small screen).
  static void expecttitle(const std::string& t) {
    EXPECT_EQ(Form1->Caption(), t);
    EXPECT_EQ(Form1->Window()->windowTitle().toStdString(), t);
  }

  // The real clipboard's text pasted with Ctrl+V.
  void paste(const std::string& text) {
    setclipboard(text);
    ctrl(nullptr, Qt::Key_V);
  }

  // Opens file through Ctrl+O and the dialog seam.
  void open(const std::string& file, forms::TControl* focus = nullptr) {
    answers = {file};
    ctrl(focus, Qt::Key_O);
  }
};

// Modify mode and a snapshot held, the list's slots above 5 distinct.
void busywindow(CaseListTest& t) {
  t.click(Form1->modifyBtn);
  fillslots(squareb, 5);
  Unit1::redrawall();
  t.click(Form1->saveBtn);
  fillslots(square, 5);
  Unit1::redrawall();
  Unit1::filltable();
  ASSERT_EQ(Unit1::savedcount, 5);
}

TEST_F(CaseListTest, a_three_case_file_is_paged_through_to_its_ends) {
  const std::string file = path("cases.wkt");
  writefile(file, threecases());
  busywindow(*this);
  expecttitle("Marendo");
  const WindowState start = capture();

  open(file, Form1->clearbtn);
  EXPECT_EQ(message(), "opened case 1 of 3 from cases.wkt: 5 points");
  expecttitle("Marendo - cases.wkt (1 of 3)");
  EXPECT_TRUE(samebits(current(), square));
  EXPECT_EQ(Unit1::currentfile, "");  // a list is no file for Ctrl+S
  EXPECT_EQ(Unit1::caselistfile, file);
  {
    // Loaded as a paste loads: the snapshot, the mode and the slots above
    // the count stay; the plot is redrawn, the table rewritten.
    const WindowState s = capture();
    EXPECT_TRUE(samebits(s.saved, start.saved));
    EXPECT_EQ(s.savedcount, 5);
    EXPECT_EQ(s.editmode, 1);
    EXPECT_TRUE(samebits(s.listslots, start.listslots));
    expect_table(square);
    EXPECT_TRUE(s.screen == s.view);
  }

  // Before the first: a short message, nothing else changes.
  WindowState before = capture();
  previous(Form1->pointsgrid);
  EXPECT_EQ(message(), "no case before case 1 of 3");
  expectsame(before, capture());
  expecttitle("Marendo - cases.wkt (1 of 3)");

  struct Step {
    const char* name;
    bool forward;
    std::function<forms::TControl*()> focus;
    const Points* want;
    const char* said;
    const char* title;
  };
  const Step steps[] = {
      {"to 2 from the table", true, [] { return Form1->pointsgrid; }, &squareb,
       "case 2 of 3 from cases.wkt: 5 points", "Marendo - cases.wkt (2 of 3)"},
      {"to 3 from a push button", true, [] { return Form1->undoBtn; }, &line3,
       "case 3 of 3 from cases.wkt: 3 points", "Marendo - cases.wkt (3 of 3)"},
      {"back to 2 from the form", false, [] { return nullptr; }, &squareb,
       "case 2 of 3 from cases.wkt: 5 points", "Marendo - cases.wkt (2 of 3)"},
      {"to 3 again", true, [] { return nullptr; }, &line3, "case 3 of 3 from cases.wkt: 3 points",
       "Marendo - cases.wkt (3 of 3)"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.forward)
      next(s.focus());
    else
      previous(s.focus());
    EXPECT_EQ(message(), s.said);
    expecttitle(s.title);
    EXPECT_TRUE(samebits(current(), *s.want));
    // Slots above the count keep what they held (square's fifth, then the rest).
    for (int i = static_cast<int>(s.want->size()) + 1; i <= 40; ++i) {
      const fpoint& held = i <= 5 ? squareb[static_cast<std::size_t>(i) - 1]
                                  : start.listslots[static_cast<std::size_t>(i) - 1];
      EXPECT_EQ(std::memcmp(&pointlist[i], &held, sizeof(fpoint)), 0) << "slot " << i;
    }
    expect_table(*s.want);
    EXPECT_EQ(Unit1::savedcount, 5);
    EXPECT_EQ(Unit1::editmode, 1);
  }

  // After the last, with the table focused: the window takes the key
  // (the table's current cell stays), says so and changes nothing.
  Form1->pointsgrid->SetRow(7);
  before = capture();
  next(Form1->pointsgrid);
  EXPECT_EQ(message(), "no case after case 3 of 3");
  expectsame(before, capture());
  expecttitle("Marendo - cases.wkt (3 of 3)");

  // The table's own keys, plain, still move its current cell and page nothing.
  key(Form1->pointsgrid, Qt::Key_PageDown);
  EXPECT_EQ(Form1->pointsgrid->Row(), 40);
  key(Form1->pointsgrid, Qt::Key_PageUp);
  EXPECT_EQ(Form1->pointsgrid->Row(), 1);
  EXPECT_EQ(message(), "no case after case 3 of 3");
  EXPECT_TRUE(samebits(current(), line3));
  EXPECT_TRUE(errors.empty());
}

TEST_F(CaseListTest, lines_the_window_cannot_take_are_skipped_and_counted) {
  const std::string good = cases::writewkt(square);
  const std::string goodb = cases::writewkt(squareb);
  struct Case {
    const char* name;
    std::string text;
    std::string said;
    std::vector<int> lines;  // where the cases taken are
  };
  const Case cases[] = {
      {"one unreadable line", good + "\nPOLYGON ((0 0, 1 0, 1 1 0 0))\n" + goodb + "\n",
       "opened case 1 of 2 from list.wkt: 5 points; 1 line skipped: line 2", {1, 3}},
      {"unreadable, outside the drawing, too wide for the table, 41 points",
       "# skipped lines\n" + good + "\nPOINT (1 1 1)\nPOINT (900 0)\nLINESTRING (0 0, -100 0.5)\n" +
           fortyone() + "\n" + goodb,
       "opened case 1 of 2 from list.wkt: 5 points; 4 lines skipped, the first is line 3", {2, 7}},
      {"the first lines bad, the case taken is the third", "POINT (nan 0)\n\nPOINT (900 0)\n" + goodb,
       "opened case 1 of 1 from list.wkt: 5 points; 2 lines skipped, the first is line 1", {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writefile(path("list.wkt"), c.text);
    ASSERT_FALSE(cases::readwkt(c.text).ok);
    open(path("list.wkt"), Form1->pointsgrid);
    EXPECT_EQ(message(), c.said);
    ASSERT_EQ(Unit1::caselistcases.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(Unit1::caselistcases[i].line, c.lines[i]) << "case " << i + 1;
    expecttitle("Marendo - list.wkt (1 of " + std::to_string(c.lines.size()) + ")");
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(CaseListTest, a_file_of_which_no_line_can_be_taken_is_refused_as_before) {
  const std::string first = path("first.wkt");
  writefile(first, threecases());
  busywindow(*this);
  open(first);
  next();
  ASSERT_EQ(message(), "case 2 of 3 from first.wkt: 5 points");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"unreadable lines", "POLYGON ((0 0, 1 0, 1 1 0 0))\nPOINT (1)\n# nothing else\n"},
      {"corners outside the drawing", "POINT (900 0)\nPOINT (0 -900)\n"},
      {"one geometry over two lines, broken", "POLYGON ((0 0, 1 0,\n 1 1 0 0))\n"},
      {"only comments", "# nothing\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writefile(path("bad.wkt"), c.text);
    const WindowState before = capture();
    open(path("bad.wkt"));
    EXPECT_EQ(message(), "open refused: " + cases::readwkt(c.text).error + " in bad.wkt");
    expectsame(before, capture());
    expecttitle("Marendo - first.wkt (2 of 3)");
  }
  // The list that was open still pages.
  next();
  EXPECT_EQ(message(), "case 3 of 3 from first.wkt: 3 points");
  EXPECT_TRUE(errors.empty());
}

TEST_F(CaseListTest, the_title_names_the_file_last_opened_or_saved) {
  expecttitle("Marendo");
  next();
  EXPECT_EQ(message(), "no list of cases is open");
  expecttitle("Marendo");

  // One geometry, over several lines: today's rule reads it whole.
  const std::string single = path("square.wkt");
  writefile(single, "POLYGON ((0.25 0.25, 1.25 0.25,\n1.25 1.25, 0.25 1.25, 0.25 0.25))\n");
  open(single);
  EXPECT_EQ(message(), "opened 5 points from square.wkt");
  expecttitle("Marendo - square.wkt");
  EXPECT_EQ(Unit1::currentfile, single);
  previous();
  EXPECT_EQ(message(), "no list of cases is open");

  // A paste and a failed open keep it.
  setclipboard(cases::writewkt(squareb));
  ctrl(nullptr, Qt::Key_V);
  open(path("missing.wkt"));
  EXPECT_EQ(message().rfind("open failed: ", 0), 0u) << message();
  expecttitle("Marendo - square.wkt");

  // A list, then a save: the saved file, no place.
  writefile(path("cases.wkt"), threecases());
  open(path("cases.wkt"));
  expecttitle("Marendo - cases.wkt (1 of 3)");
  answers = {path("saved.wkt")};
  ctrl(nullptr, Qt::Key_S, true);
  EXPECT_EQ(message(), "saved 5 points to saved.wkt");
  expecttitle("Marendo - saved.wkt");
  next();
  EXPECT_EQ(message(), "no list of cases is open");
  EXPECT_TRUE(samebits(current(), square));

  // A single file opened after a list ends the list too.
  open(path("cases.wkt"));
  open(single);
  expecttitle("Marendo - square.wkt");
  EXPECT_EQ(Unit1::caselistfile, "");
  EXPECT_TRUE(errors.empty());
}

TEST_F(CaseListTest, ctrl_s_on_a_list_writes_the_case_into_its_line_and_ctrl_shift_s_asks) {
  const std::string list = path("cases.wkt");
  const std::string text = threecases();
  writefile(list, text);
  // A single file first: Ctrl+S would save to it, until the list opens.
  writefile(path("single.wkt"), cases::writewkt(squareb));
  open(path("single.wkt"));
  open(list);
  next();

  // Unchanged, Ctrl+S asks nothing and writes the same line back.
  const std::size_t asked0 = asked.size();
  ctrl(Form1->pointsgrid, Qt::Key_S);
  EXPECT_EQ(asked.size(), asked0);
  EXPECT_EQ(message(), "case 2 of 3 saved to cases.wkt");
  EXPECT_EQ(readfile(list), text);
  expecttitle("Marendo - cases.wkt (2 of 3)");

  // Ctrl+Shift+S still saves the one polygon to a file it asks for; the
  // list on disk stays whole.
  answers = {path("case2.wkt")};
  ctrl(nullptr, Qt::Key_S, true);
  EXPECT_EQ(asked.size(), asked0 + 1);
  EXPECT_EQ(asked.back().folder, dir);  // beside the list
  EXPECT_EQ(readfile(path("case2.wkt")), cases::writewkt(squareb) + "\n");
  EXPECT_EQ(readfile(list), text);
  EXPECT_EQ(readfile(path("single.wkt")), cases::writewkt(squareb));
  EXPECT_EQ(Unit1::currentfile, path("case2.wkt"));
  expecttitle("Marendo - case2.wkt");

  // From now on Ctrl+S saves there without asking.
  ctrl(nullptr, Qt::Key_S);
  EXPECT_EQ(asked.size(), asked0 + 1);
  EXPECT_TRUE(errors.empty());
}

// Every line but the one saved stays byte for byte, its ending too, whether
// the file's lines end in LF, in CRLF or in a mix, the last with none.
TEST_F(CaseListTest, a_saved_case_changes_its_own_line_and_no_other_byte) {
  const std::string a = cases::writewkt(square), b = cases::writewkt(squareb), c = cases::writewkt(line3);
  const std::string moved = "POLYGON ((0.25 0.25, 1.25 0.25, 1.25 1.25, 0.25 1.25, 0.25 0.25))";
  struct Case {
    const char* name;
    std::string file;
    std::string want;  // after case 2 became moved
  };
  const Case cases[] = {
      {"LF", "# x\n" + a + "\n" + b + "\n\n" + c + "\n", "# x\n" + a + "\n" + moved + "\n\n" + c + "\n"},
      {"CRLF", "# x\r\n" + a + "\r\n" + b + "\r\n\r\n" + c + "\r\n",
       "# x\r\n" + a + "\r\n" + moved + "\r\n\r\n" + c + "\r\n"},
      {"mixed, the last line without an ending", a + "\r\n" + b + "\n" + c,
       a + "\r\n" + moved + "\n" + c},
      {"the case on the last line, no ending", a + "\r\n" + b, a + "\r\n" + moved},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string list = path("lines.wkt");
    writefile(list, k.file);
    open(list);
    // The case holding squareb: the second one.
    next();
    ASSERT_TRUE(samebits(current(), squareb));
    paste(moved);
    ctrl(nullptr, Qt::Key_S);
    EXPECT_EQ(message(), "case 2 of " + std::to_string(Unit1::caselistcases.size()) + " saved to lines.wkt");
    EXPECT_EQ(readfile(list), k.want);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(CaseListTest, a_save_is_refused_when_the_line_no_longer_holds_the_case) {
  const std::string list = path("cases.wkt");
  writefile(list, threecases());
  open(list);
  next();
  paste(cases::writewkt(square));
  // Someone else changed the file since: line 4 holds another polygon.
  std::string changed = threecases();
  const std::string b = cases::writewkt(squareb);
  changed.replace(changed.find(b), b.size(), "POINT (1 1)");
  writefile(list, changed);
  ctrl(nullptr, Qt::Key_S);
  EXPECT_EQ(message(), "save refused: line 4 of cases.wkt no longer holds case 2 of 3 as it was opened");
  EXPECT_EQ(readfile(list), changed);
  // A file that went away is refused too.
  ASSERT_EQ(std::remove(list.c_str()), 0);
  ctrl(nullptr, Qt::Key_S);
  EXPECT_EQ(message().rfind("save refused: cannot read ", 0), 0u) << message();
  EXPECT_TRUE(errors.empty());
}

TEST_F(CaseListTest, each_case_keeps_its_edits_and_ctrl_z_across_a_page_brings_the_case_back) {
  const std::string list = path("cases.wkt");
  writefile(list, threecases());
  open(list);
  const Points edited = {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 0.5f}};
  paste(cases::writewkt(edited));
  next();
  expecttitle("Marendo - cases.wkt (2 of 3)");
  EXPECT_TRUE(samebits(current(), squareb));
  next();
  previous();
  previous();
  expecttitle("Marendo - cases.wkt (1 of 3)");
  EXPECT_EQ(message(), "case 1 of 3 from cases.wkt: 4 points");
  EXPECT_TRUE(samebits(current(), edited)) << "the edit came back with the case";

  // Back over the pages: each state brings its case and its polygon.
  ctrl(nullptr, Qt::Key_Z);  // the last page: to case 2 as it was
  expecttitle("Marendo - cases.wkt (2 of 3)");
  EXPECT_TRUE(samebits(current(), squareb));
  ctrl(nullptr, Qt::Key_Z);
  expecttitle("Marendo - cases.wkt (3 of 3)");
  EXPECT_TRUE(samebits(current(), line3));
  ctrl(nullptr, Qt::Key_Z);
  ctrl(nullptr, Qt::Key_Z);
  expecttitle("Marendo - cases.wkt (1 of 3)");
  EXPECT_TRUE(samebits(current(), edited));
  ctrl(nullptr, Qt::Key_Z);  // before the paste
  expecttitle("Marendo - cases.wkt (1 of 3)");
  EXPECT_TRUE(samebits(current(), square));
  // The working copies follow: case 1 is unedited now, and so the file
  // needs nothing saved.
  next();
  previous();
  EXPECT_TRUE(samebits(current(), square));
  EXPECT_EQ(Unit1::changedcases(), 0);
  EXPECT_TRUE(errors.empty());
}

TEST_F(CaseListTest, a_case_the_drawing_cannot_show_now_is_refused_and_the_place_kept) {
  // 807 * 40 + 480 = 32760 fits 16 bits; with the origin at 520 it is 32800.
  writefile(path("far.wkt"), cases::writewkt(square) + "\nPOINT (807 0)\n" + cases::writewkt(squareb) + "\n");
  open(path("far.wkt"));
  ASSERT_EQ(message(), "opened case 1 of 3 from far.wkt: 5 points");
  Unit1::originx = 520;
  Unit1::redrawall();
  const WindowState before = capture();
  next();
  EXPECT_EQ(message(), "case 2 of 3 refused: corner 1 (807 0) lies outside the drawing");
  expectsame(before, capture());
  expecttitle("Marendo - far.wkt (1 of 3)");
  previous();
  EXPECT_EQ(message(), "no case before case 1 of 3");
  Unit1::originx = 480;
  Unit1::redrawall();
  next();
  EXPECT_EQ(message(),
            "case 2 of 3 from far.wkt: 1 point; every corner lies outside the drawing area "
            "(Alt+Home brings them into view)");
  expecttitle("Marendo - far.wkt (2 of 3)");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
