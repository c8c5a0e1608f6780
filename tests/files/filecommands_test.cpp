// The clipboard and file commands through real key events on the window and
// the real clipboard: Ctrl+C writes the exact text, Ctrl+V replaces the
// point list as a reload does, Ctrl+O and Ctrl+S read and write files
// through the (replaced) file dialog; every refusal and failure says why on
// the message line and leaves slots, count, snapshot, table and pixels alone.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QtTest/QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cases/files.h"
#include "cases/wkt.h"
#include "tests/files/files.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"
#include "window/message.h"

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

// A closed square; at the default origin its first corner is pixel (490, 390).
const Points square = {{0.25f, 0.25f}, {1.25f, 0.25f}, {1.25f, 1.25f}, {0.25f, 1.25f}, {0.25f, 0.25f}};
const char* const squaretext = "POLYGON ((0.25 0.25, 1.25 0.25, 1.25 1.25, 0.25 1.25, 0.25 0.25))";
// The same square two units to the right.
const Points squareb = {{2.25f, 0.25f}, {3.25f, 0.25f}, {3.25f, 1.25f}, {2.25f, 1.25f}, {2.25f, 0.25f}};
// Singles that only an exact text brings back: -0, the smallest subnormal,
// a value with no short decimal, the table's widest negative and a corner
// near the right end of the pixel range.
const Points tricky = {{-0.0f, 0.1f}, {2.5f, -1.0f}, {1e-45f, 3.0f},
                       {-99.99f, -5.5f}, {799.9f, 7.25f}, {-0.0f, 0.1f}};

// The point list shown: slots set, plot redrawn, table written.
void show(const Points& pts) {
  fillslots(pts, static_cast<std::uint8_t>(pts.size()));
  Unit1::redrawall();
  Unit1::filltable();
}

// Modify mode, a snapshot (squareb) drawn in grey, the point list square
// with distinct values in the slots above it, and a table that still shows
// the list from before a reload, so that any rewrite of it would show.
void busywindow(FilesTest& t) {
  t.click(Form1->modifyBtn);
  show(squareb);
  t.click(Form1->saveBtn);
  show(square);
  fillslots(square, 5);  // the slots above 5 differ from squareb's
  for (int i = 1; i <= 5; ++i) Unit1::savedpoints[i] = squareb[static_cast<std::size_t>(i) - 1];
  Unit1::redrawall();
  ASSERT_EQ(Unit1::savedcount, 5);
  ASSERT_EQ(Unit1::editmode, 1);
}

std::set<std::string> filesin(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// ---- copy ----

TEST_F(FilesTest, copy_puts_the_exact_text_on_the_clipboard_whichever_control_has_focus) {
  struct Case {
    const char* name;
    std::function<forms::TControl*()> focus;
    Points pts;
    const char* text;
    const char* said;
  };
  const Case cases[] = {
      {"a push button", [] { return Form1->clearbtn; }, square, squaretext,
       "copied 5 points to the clipboard"},
      {"the table", [] { return Form1->pointsgrid; }, {{-0.0f, 0.1f}, {2.5f, -1.0f}, {1e-45f, 3.0f}},
       "LINESTRING (-0 0.10000000149011612, 2.5 -1, 1.401298464324817e-45 3)",
       "copied 3 points to the clipboard"},
      {"no control, the form", [] { return nullptr; }, {{3.0f, -2.0f}}, "POINT (3 -2)",
       "copied 1 point to the clipboard"},
      {"another push button, empty list", [] { return Form1->BitBtn1; }, {}, "LINESTRING EMPTY",
       "copied 0 points to the clipboard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.pts);
    setclipboard("something else");
    const WindowState before = capture();
    ctrl(c.focus(), Qt::Key_C);
    EXPECT_EQ(clipboard(), c.text);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat("text/plain"));
    EXPECT_EQ(message(), c.said);
    // Nothing else moves: on the table Ctrl+C is no cell key either.
    expectsame(before, capture());
  }
  // The table's own keys still work.
  const int row = Form1->pointsgrid->Row();
  key(Form1->pointsgrid, Qt::Key_Down);
  EXPECT_EQ(Form1->pointsgrid->Row(), row + 1);
  EXPECT_TRUE(errors.empty());
}

// ---- paste ----

TEST_F(FilesTest, paste_replaces_the_point_list_as_a_reload_does) {
  busywindow(*this);
  const WindowState before = capture();
  setclipboard("polygon((-0 0.1,\n 2.5 -1, 1E-45 3, -99.99 -5.5, 7.999e2 7.25, -0 0.1 ))");
  ctrl(Form1->pointsgrid, Qt::Key_V);

  EXPECT_EQ(message(), "pasted 6 points from the clipboard");
  EXPECT_TRUE(samebits(current(), tricky));
  for (int i = 7; i <= 40; ++i) {  // above the new count, as a reload leaves them
    EXPECT_EQ(std::memcmp(&pointlist[i], &before.listslots[static_cast<std::size_t>(i) - 1], sizeof(fpoint)), 0)
        << "slot " << i;
  }
  const WindowState after = capture();
  EXPECT_TRUE(samebits(after.saved, before.saved));
  EXPECT_EQ(after.savedcount, 5);
  EXPECT_EQ(after.editmode, 1);
  expect_table(tricky);
  // The plot was redrawn: what a full redraw shows, on the screen too.
  EXPECT_FALSE(after.view == before.view);
  EXPECT_TRUE(after.screen == after.view);
  click(Form1->repaintBtn);
  const WindowState redrawn = capture();
  EXPECT_TRUE(redrawn.base == after.base);
  EXPECT_TRUE(redrawn.view == after.view);
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilesTest, a_paste_gives_the_rounding_note_after_its_text) {
  setclipboard("POLYGON ((0 0, 2 0.123456789, 2 2, 0 0))");
  ctrl(Form1->pointsgrid, Qt::Key_V);
  EXPECT_EQ(message(),
            "pasted 4 points from the clipboard; 0.123456789 is held as 0.12345679 "
            "(single precision; 1 number of this geometry changed)");
  EXPECT_EQ(pointcount, 4);
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilesTest, copy_then_paste_gives_back_every_bit) {
  show(tricky);
  ctrl(Form1->clearbtn, Qt::Key_C);
  EXPECT_EQ(clipboard(), cases::writewkt(tricky));
  click(Form1->clearbtn);
  ASSERT_EQ(pointcount, 0);
  ctrl(nullptr, Qt::Key_V);
  EXPECT_TRUE(samebits(current(), tricky));
  // Twice the same: nothing drifts.
  ctrl(Form1->undoBtn, Qt::Key_C);
  EXPECT_EQ(clipboard(), cases::writewkt(tricky));
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilesTest, a_refused_paste_changes_nothing_and_says_why) {
  std::string many = "LINESTRING (0 0";
  for (int i = 1; i <= 40; ++i) many += ", " + std::to_string(i % 10) + " 1";
  many += ")";
  const std::string huge = std::string(cases::maxtextbytes, ' ') + "POINT (1 1)";
  const std::string reader = "paste refused: ";
  struct Case {
    const char* name;
    std::string text;
    std::string said;
  };
  const Case cases[] = {
      {"no text", "", "paste refused: the clipboard holds no text"},
      {"a syntax error", "POLYGON ((0 0, 1 0, 1 1 0 0))", ""},
      {"an open ring", "POLYGON ((0 0, 1 0, 1 1, 0 1))", ""},
      {"41 points", many, ""},
      {"over 1 MB", huge, ""},
      {"beyond the pixel range to the right", "POINT (807.5 0)",
       "paste refused: corner 1 (807.5 0) lies outside the drawing"},
      {"the third corner below the range", "LINESTRING (0 0, 1 0, 0 -820)",
       "paste refused: corner 3 (0 -820) lies outside the drawing"},
      {"a coordinate the table cannot show", "LINESTRING (0 0, -100 0.5)",
       "paste refused: corner 2 (-100 0.5) does not fit the table"},
  };
  busywindow(*this);
  Form1->pointsgrid->SetRow(7);
  bool ongrid = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string said = c.said.empty() ? reader + cases::readwkt(c.text).error : c.said;
    ASSERT_NE(said, reader);
    setclipboard(c.text);
    const WindowState before = capture();
    ctrl(ongrid ? static_cast<forms::TControl*>(Form1->pointsgrid) : Form1->repaintBtn, Qt::Key_V);
    ongrid = !ongrid;
    EXPECT_EQ(message(), said);
    expectsame(before, capture());
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilesTest, the_pixel_range_is_the_one_at_the_current_origin) {
  struct Case {
    const char* name;
    std::int16_t ox, oy;
    const char* text;
    bool taken;
  };
  // 807 * 40 + 480 = 32760 fits; with the origin at 920 it is 33200.
  // 400 - 830 * 40 = -32800 does not fit; with the origin at 760 it is -32440.
  const Case cases[] = {
      {"right, origin 480", 480, 400, "POINT (807 0)", true},
      {"right, origin 920", 920, 400, "POINT (807 0)", false},
      {"above, origin 400", 480, 400, "POINT (0 830)", false},
      {"above, origin 760", 480, 760, "POINT (0 830)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit1::originx = c.ox;
    Unit1::originy = c.oy;
    show(square);
    setclipboard(c.text);
    const WindowState before = capture();
    ctrl(Form1->clearbtn, Qt::Key_V);
    if (c.taken) {
      // Far outside the view: the message line says so and names the key.
      EXPECT_EQ(message(),
                "pasted 1 point from the clipboard; every corner lies outside the drawing area "
                "(Alt+Home brings them into view)");
      EXPECT_EQ(pointcount, 1);
    } else {
      EXPECT_EQ(message(), std::string("paste refused: corner 1 (") + (c.text + 7) + " lies outside the drawing");
      expectsame(before, capture());
    }
  }
  EXPECT_TRUE(errors.empty());  // no redraw met a range error
}

// The plot draws more than the text: the snapshot, and for an empty list
// the marker of slot 1. Left out of range by an origin move (every redraw
// fails there already), they refuse the paste rather than let it half happen.
TEST_F(FilesTest, a_paste_is_refused_while_the_rest_of_the_plot_cannot_be_drawn) {
  struct Case {
    const char* name;
    Points held;
    bool snapshot;
    const char* text;
    const char* said;
  };
  const Case cases[] = {
      {"the snapshot", {{0.0f, 0.0f}, {800.0f, 0.0f}, {800.0f, 1.0f}}, true, "POINT (1 1)",
       "paste refused: saved corner 2 (800 0) lies outside the drawing"},
      {"slot 1 under an empty list", {{800.0f, 0.0f}, {1.0f, 1.0f}}, false, "LINESTRING EMPTY",
       "paste refused: the old corner 1 (800 0) lies outside the drawing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit1::originx = 480;
    show(c.held);
    Unit1::savedcount = 0;
    if (c.snapshot) click(Form1->saveBtn);
    Unit1::originx = 920;  // 800 * 40 + 920 = 32920: beyond 16 bits
    setclipboard(c.text);
    const WindowState before = capture();
    ctrl(Form1->clearbtn, Qt::Key_V);
    EXPECT_EQ(message(), c.said);
    expectsame(before, capture());
  }
  EXPECT_TRUE(errors.empty());
}

// Pressed while an offset button is held, Ctrl+V runs inside the hold
// loop's message pumping; the loop's next passes step the pasted list.
TEST_F(FilesTest, a_paste_during_a_hold_is_stepped_by_the_passes_after_it) {
  const Points heptagon = {{0.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 1.0f}, {2.0f, 2.0f},
                           {1.0f, 3.0f}, {0.0f, 2.0f}, {0.0f, 0.0f}};
  show(heptagon);
  setclipboard(cases::writewkt(squareb));
  forms::TSpeedButton* expand = Form1->SpeedButton2;
  const int x = expand->Width() / 2, y = expand->Height() / 2;
  bool pasted = false;
  int polls = 0;
  // Released once a pass has stepped the pasted square (it grew to the
  // lower left), or after five seconds of waiting for one.
  std::function<void()> releasewhengrown = [&] {
    if ((pointcount == 5 && pointlist[1].x < squareb[0].x) || ++polls > 500) {
      release(expand, x, y);
      return;
    }
    after(10, releasewhengrown);
  };
  after(100, [&] {
    QTest::keyClick(Form1->pointsgrid->Widget(), Qt::Key_V, Qt::ControlModifier);
    pasted = pointcount == 5 && samebits(current(), squareb);
    releasewhengrown();
  });
  Form1->pointsgrid->Widget()->setFocus(Qt::OtherFocusReason);
  press(expand, x, y);  // returns when the loop has ended
  EXPECT_TRUE(pasted);
  ASSERT_EQ(pointcount, 5);
  EXPECT_LT(pointlist[1].x, squareb[0].x);
  EXPECT_LT(pointlist[1].y, squareb[0].y);
  EXPECT_EQ(message().rfind("OK", 0), 0u) << message();
  expect_table(current());
  EXPECT_TRUE(errors.empty());
}

// ---- open ----

TEST_F(FilesTest, open_reads_the_file_chosen_in_the_dialog) {
  const std::string file = path("square.wkt");
  writefile(file, std::string("# a square\n") + squaretext + "\n");
  busywindow(*this);
  answers = {file};
  ctrl(Form1->clearbtn, Qt::Key_O);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, forms::TFileDialogKind::fdOpen);
  EXPECT_EQ(asked[0].folder, "");  // no file yet: the working folder
  EXPECT_EQ(message(), "opened 5 points from square.wkt");
  EXPECT_TRUE(samebits(current(), square));
  EXPECT_EQ(Unit1::currentfile, file);
  EXPECT_EQ(Unit1::savedcount, 5);
  EXPECT_EQ(Unit1::editmode, 1);
  expect_table(square);

  // Cancelled: nothing at all changes; the dialog starts beside the last file.
  const WindowState before = capture();
  ctrl(Form1->pointsgrid, Qt::Key_O);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].folder, dir);
  EXPECT_EQ(message(), "opened 5 points from square.wkt");
  expectsame(before, capture());

  // Ctrl+S now saves to the opened file without asking.
  show(squareb);
  ctrl(nullptr, Qt::Key_S);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(readfile(file), cases::writewkt(squareb) + "\n");
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilesTest, a_failed_open_changes_nothing_and_says_why) {
  const std::string good = path("good.wkt");
  writefile(good, squaretext);
  writefile(path("big.wkt"), std::string(cases::maxtextbytes, ' ') + "POINT (1 1)");
  writefile(path("bad.wkt"), "POLYGON ((0 0, 1 0, 1 1, 0 1))");
  writefile(path("far.wkt"), "POINT (900 0)");
  std::filesystem::create_directory(path("folder.wkt"));
  struct Case {
    const char* name;
    std::string file;
    std::string said;
  };
  const Case cases[] = {
      {"a missing file", path("missing.wkt"),
       "open failed: cannot read " + path("missing.wkt") + ": No such file or directory"},
      {"a folder", path("folder.wkt"), "open failed: cannot read " + path("folder.wkt") + ": Is a directory"},
      {"over 1 MB", path("big.wkt"), "open failed: " + path("big.wkt") + " is larger than 1 MB"},
      {"malformed", path("bad.wkt"),
       "open refused: " + cases::readwkt("POLYGON ((0 0, 1 0, 1 1, 0 1))").error + " in bad.wkt"},
      {"a corner beyond the pixel range", path("far.wkt"),
       "open refused: corner 1 (900 0) lies outside the drawing in far.wkt"},
  };
  busywindow(*this);
  ASSERT_TRUE(Unit1::openfile(good));
  click(Form1->BitBtn1);  // the snapshot back, the table still showing good.wkt
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers = {c.file};
    const WindowState before = capture();
    ctrl(Form1->pointsgrid, Qt::Key_O);
    EXPECT_EQ(message(), c.said);
    expectsame(before, capture());  // Ctrl+S still saves to good.wkt
  }
  EXPECT_TRUE(errors.empty());
}

// ---- save ----

TEST_F(FilesTest, save_asks_the_first_time_and_save_as_every_time) {
  show(square);
  answers = {path("a.wkt")};
  const WindowState before = capture();
  ctrl(nullptr, Qt::Key_S);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, forms::TFileDialogKind::fdSave);
  EXPECT_EQ(readfile(path("a.wkt")), std::string(squaretext) + "\n");
  EXPECT_EQ(message(), "saved 5 points to a.wkt");
  WindowState expected = before;
  expected.file = path("a.wkt");
  expectsame(expected, capture());  // a save draws and moves nothing

  show(tricky);
  ctrl(Form1->pointsgrid, Qt::Key_S);
  EXPECT_EQ(asked.size(), 1u);  // the same file, no question
  const cases::readresult back = cases::readwkt(readfile(path("a.wkt")));
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_TRUE(samebits(back.points, tricky));

  answers = {path("b.wkt")};
  show(squareb);
  ctrl(Form1->clearbtn, Qt::Key_S, true);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].kind, forms::TFileDialogKind::fdSave);
  EXPECT_EQ(asked[1].folder, dir);
  EXPECT_EQ(readfile(path("b.wkt")), cases::writewkt(squareb) + "\n");
  EXPECT_TRUE(samebits(cases::readwkt(readfile(path("a.wkt"))).points, tricky));
  EXPECT_EQ(Unit1::currentfile, path("b.wkt"));

  // Save as, cancelled: no file, no message, nothing else.
  const WindowState keep = capture();
  ctrl(Form1->clearbtn, Qt::Key_S, true);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(message(), "saved 5 points to b.wkt");
  expectsame(keep, capture());
  EXPECT_EQ(filesin(dir), (std::set<std::string>{"a.wkt", "b.wkt"}));
  EXPECT_TRUE(errors.empty());
}

long nospace(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}

TEST_F(FilesTest, a_failed_save_leaves_the_old_file_whole_and_says_so) {
  const bool root = ::geteuid() == 0;
  const std::string old = "POINT (7 7)\n";
  writefile(path("full.wkt"), old);
  std::filesystem::create_directory(path("locked"));
  writefile(path("locked/old.wkt"), old);
  std::filesystem::create_directory(path("folder.wkt"));
  ASSERT_EQ(::mkfifo(path("pipe.wkt").c_str(), 0600), 0);
  // As root no folder of ours is unwritable; /sys takes no new files from anyone.
  const std::string locked = root ? "/sys/marendo-files-test.wkt" : path("locked/old.wkt");
  struct Case {
    const char* name;
    std::string file;
    bool fulldisk;
    std::string said;
  };
  const Case cases[] = {
      {"a full disk", path("full.wkt"), true,
       "save failed, the old file is unchanged: cannot write " + path("full.wkt") +
           ": No space left on device"},
      {"a missing folder", path("none/x.wkt"), false,
       "save failed: cannot write " + path("none/x.wkt") + ": No such file or directory"},
      {"an unwritable folder", locked, false,
       std::string(root ? "save failed: " : "save failed, the old file is unchanged: ") + "cannot write " +
           locked + ": Permission denied"},
      {"a folder in the way", path("folder.wkt"), false,
       "save failed, the old file is unchanged: cannot write " + path("folder.wkt") + ": Is a directory"},
      {"not a regular file", path("pipe.wkt"), false,
       "save failed: " + path("pipe.wkt") + " is not a regular file"},
  };
  show(square);
  answers = {path("good.wkt")};
  ctrl(nullptr, Qt::Key_S);
  ASSERT_EQ(Unit1::currentfile, path("good.wkt"));
  if (!root) std::filesystem::permissions(path("locked"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
  const std::set<std::string> files = filesin(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cases::setwritefunction(c.fulldisk ? nospace : nullptr);
    answers = {c.file};
    const WindowState before = capture();
    ctrl(Form1->clearbtn, Qt::Key_S, true);
    cases::setwritefunction(nullptr);
    EXPECT_EQ(message(), c.said);
    expectsame(before, capture());  // Ctrl+S still saves to good.wkt
    EXPECT_EQ(filesin(dir), files);  // no temporary file left behind
  }
  EXPECT_EQ(readfile(path("full.wkt")), old);
  EXPECT_EQ(readfile(path("locked/old.wkt")), old);
  struct stat st;
  ASSERT_EQ(::stat(path("pipe.wkt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(errors.empty());
}

// Without the test's answers the commands ask the platform's own file
// dialog: an open dialog for Ctrl+O, a save dialog that adds ".wkt" for
// Ctrl+Shift+S. The test answers it as a user would, from a timer.
TEST_F(FilesTest, the_commands_ask_the_real_file_dialog) {
  forms::SetAskFileName(nullptr);
  struct Seen {
    int tries = 0;
    QString title;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool found = false;
    std::function<void()> poll;  // holds the poll; the poll holds Seen weakly
  };
  // Picks name in the dialog once it is up; gives up (closing whatever is
  // modal) after two seconds, so a missing dialog cannot hang the test.
  auto answer = [this](const std::shared_ptr<Seen>& seen, const std::string& name) {
    seen->poll = [weak = std::weak_ptr<Seen>(seen), name] {
      const std::shared_ptr<Seen> s = weak.lock();
      if (!s) return;
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* d = qobject_cast<QFileDialog*>(modal)) {
        s->found = true;
        s->title = d->windowTitle();
        s->mode = d->acceptMode();
        // Typed into the file name field, which has the focus, then taken.
        if (auto* field = d->findChild<QLineEdit*>("fileNameEdit")) {
          field->setText(QString::fromStdString(name));
          static_cast<QDialog*>(d)->accept();  // QFileDialog::accept, as its button does
        }
        if (d->isVisible()) d->reject();  // the name was not taken: the test fails, not hangs
        return;
      }
      if (++s->tries > 100) {
        if (modal) modal->close();
        return;
      }
      QTimer::singleShot(20, qApp, s->poll);
    };
    after(20, seen->poll);
  };
  writefile(path("in.wkt"), squaretext);

  auto opened = std::make_shared<Seen>();
  answer(opened, path("in.wkt"));
  ctrl(Form1->clearbtn, Qt::Key_O);
  ASSERT_TRUE(opened->found);
  EXPECT_EQ(opened->title.toStdString(), "open polygon");
  EXPECT_EQ(opened->mode, QFileDialog::AcceptOpen);
  EXPECT_EQ(message(), "opened 5 points from in.wkt");

  auto saved = std::make_shared<Seen>();
  answer(saved, path("out"));
  ctrl(Form1->clearbtn, Qt::Key_S, true);
  ASSERT_TRUE(saved->found);
  EXPECT_EQ(saved->title.toStdString(), "save polygon");
  EXPECT_EQ(saved->mode, QFileDialog::AcceptSave);
  EXPECT_EQ(message(), "saved 5 points to out.wkt");
  EXPECT_EQ(readfile(path("out.wkt")), std::string(squaretext) + "\n");
  EXPECT_TRUE(errors.empty());
}

// ---- the message line's tooltip ----

TEST_F(FilesTest, a_refused_step_leaves_where_on_the_message_line_until_the_next_message) {
  forms::TStaticText* line = Form1->msgtext;
  // The tooltip is made when it is asked for; the control's own hint plays
  // no part.
  EXPECT_FALSE(line->ShowHint());
  forms::TSpeedButton* shrink = Form1->SpeedButton1;
  const int x = shrink->Width() / 2, y = shrink->Height() / 2;

  show({{0.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 2.0f}});  // not closed
  postrelease(shrink, x, y);
  press(shrink, x, y);
  EXPECT_EQ(message(), "polygon not closed");
  const std::string where = poly_unit::refusalwhere();
  EXPECT_FALSE(where.empty());
  EXPECT_EQ(Unit1::msgline().text(), "polygon not closed");
  EXPECT_EQ(Unit1::msgline().where(), where);
  EXPECT_NE(Unit1::msgline().tooltip(true).find(where), std::string::npos);
  EXPECT_FALSE(line->ShowHint());
  EXPECT_EQ(line->Hint(), "");

  click(Form1->saveBtn);  // any other text ends it
  EXPECT_EQ(message(), "points saved");
  EXPECT_EQ(Unit1::msgline().where(), "");
  EXPECT_EQ(Unit1::msgline().tooltip(true), "");

  show(square);  // a successful step leaves no place
  postrelease(shrink, x, y);
  press(shrink, x, y);
  EXPECT_EQ(message().rfind("OK", 0), 0u) << message();
  EXPECT_EQ(Unit1::msgline().where(), "");
  EXPECT_FALSE(line->ShowHint());
  EXPECT_TRUE(errors.empty());
}

}  // namespace
