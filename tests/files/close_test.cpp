// Closing the window: with an open file whose working copy differs from it
// (the one polygon, or any case of a list) the close asks to save all,
// discard or cancel, through the question seam; with no file open, or
// nothing changed, it asks nothing. A close during a hold ends the hold
// first, then asks.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "tests/files/files.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"
#include "window/caselist.h"

namespace {

using testfiles::FilesTest;
using Points = testpolygon::Polygon;

const Points square = {{0.25f, 0.25f}, {1.25f, 0.25f}, {1.25f, 1.25f}, {0.25f, 1.25f}, {0.25f, 0.25f}};
const Points squareb = {{2.25f, 0.25f}, {3.25f, 0.25f}, {3.25f, 1.25f}, {2.25f, 1.25f}, {2.25f, 0.25f}};
const char* const triangle = "POLYGON ((0 0, 1 0, 0 1, 0 0))";

class CloseTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    forms::SetAskSaveChanges([this](forms::TForm*, const std::string& title, const std::string& text) {
      questions.push_back(title + ": " + text);
      asking.push_back(Unit1::repeating);
      return answer;
    });
  }
  void TearDown() override {
    forms::SetAskSaveChanges(nullptr);
    FilesTest::TearDown();
  }

 public:
  forms::TSaveAnswer answer = forms::TSaveAnswer::saCancel;
  std::vector<std::string> questions;
  std::vector<bool> asking;  // whether a hold still ran when it was asked

  void open(const std::string& file) {
    answers = {file};
    ctrl(nullptr, Qt::Key_O);
  }
  void paste(const std::string& text) {
    setclipboard(text);
    ctrl(nullptr, Qt::Key_V);
  }
  // Closes the window as its close button does; true when it closed.
  bool closewindow() {
    Form1->Close();
    pump();
    return !Form1->Window()->isVisible();
  }
};

TEST_F(CloseTest, nothing_open_or_nothing_changed_closes_without_asking) {
  paste(triangle);  // changes, but no file is open
  EXPECT_TRUE(closewindow());
  EXPECT_TRUE(questions.empty());

  Form1->Show();
  writefile(path("one.wkt"), cases::writewkt(square) + "\n");
  open(path("one.wkt"));
  paste(triangle);
  paste(cases::writewkt(square));  // back to what the file holds
  EXPECT_TRUE(closewindow());
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(CloseTest, a_changed_polygon_asks_and_each_answer_does_what_it_says) {
  const std::string file = path("one.wkt");
  const std::string text = cases::writewkt(square) + "\n";
  writefile(file, text);
  open(file);
  paste(triangle);

  answer = forms::TSaveAnswer::saCancel;
  EXPECT_FALSE(closewindow()) << "cancel keeps the window open";
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "close Marendo: The polygon differs from one.wkt.");
  EXPECT_EQ(readfile(file), text);

  answer = forms::TSaveAnswer::saDiscard;
  EXPECT_TRUE(closewindow());
  EXPECT_EQ(readfile(file), text) << "discard writes nothing";

  Form1->Show();
  answer = forms::TSaveAnswer::saSave;
  EXPECT_TRUE(closewindow());
  EXPECT_EQ(readfile(file), std::string(triangle) + "\n");
  EXPECT_EQ(questions.size(), 3u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(CloseTest, save_all_writes_every_changed_case_and_a_refused_save_keeps_the_window) {
  const std::string list = path("cases.wkt");
  const std::string a = cases::writewkt(square), b = cases::writewkt(squareb);
  const std::string text = "# two\r\n" + a + "\r\n" + b + "\r\n";
  writefile(list, text);
  open(list);
  paste(triangle);  // case 1
  QTest::keyClick(Form1->Widget(), Qt::Key_PageDown, Qt::AltModifier);
  pump();
  ASSERT_EQ(Unit1::caselistplace, 2);
  paste(triangle);  // case 2
  EXPECT_EQ(Unit1::changedcases(), 2);

  // The file changed meanwhile: the save is refused, the window stays.
  const std::string changed = "# two\r\n" + a + "\r\nPOINT (1 1)\r\n";
  writefile(list, changed);
  answer = forms::TSaveAnswer::saSave;
  EXPECT_FALSE(closewindow());
  EXPECT_EQ(message(), "save refused: line 3 of cases.wkt no longer holds case 2 of 2 as it was opened");
  EXPECT_EQ(readfile(list), changed);

  writefile(list, text);
  EXPECT_TRUE(closewindow());
  EXPECT_EQ(readfile(list), "# two\r\n" + std::string(triangle) + "\r\n" + triangle + "\r\n");
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[1], "close Marendo: cases.wkt has 2 changed cases not saved.");
  EXPECT_TRUE(errors.empty());
}

TEST_F(CloseTest, a_close_during_a_hold_ends_the_hold_then_asks) {
  const std::string file = path("one.wkt");
  writefile(file, cases::writewkt(square) + "\n");
  open(file);
  answer = forms::TSaveAnswer::saCancel;
  QWidget* w = Form1->SpeedButton2->Widget();
  // The close comes from the loop's pumping, after its first steps; should
  // it not end the hold, a release does later. Both timers go with the test,
  // so that neither reaches a window of a later one.
  QTimer close, release;
  close.setSingleShot(true);
  release.setSingleShot(true);
  QObject::connect(&close, &QTimer::timeout, [] { Form1->Close(); });
  QObject::connect(&release, &QTimer::timeout, [w] { QTest::mouseRelease(w, Qt::LeftButton); });
  close.start(150);
  release.start(2000);
  QTest::mousePress(w, Qt::LeftButton);
  EXPECT_TRUE(release.isActive()) << "the close ended the hold, not the release";
  ASSERT_EQ(asking.size(), 1u);
  EXPECT_FALSE(asking[0]) << "the hold was let go before the question";
  EXPECT_FALSE(Unit1::repeating);
  EXPECT_TRUE(Form1->Window()->isVisible()) << "cancel keeps the window open";
  QTest::mouseRelease(w, Qt::LeftButton);  // QTest's own record of held buttons
  EXPECT_TRUE(errors.empty());
}

TEST_F(CloseTest, opening_another_file_over_changes_asks_as_the_close_does) {
  const std::string list = path("cases.wkt"), other = path("other.wkt");
  const std::string a = cases::writewkt(square), b = cases::writewkt(squareb);
  const std::string text = a + "\n" + b + "\n";
  writefile(list, text);
  writefile(other, std::string(triangle) + "\n");
  open(list);
  open(other);  // nothing changed: no question
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(message(), "opened 4 points from other.wkt");

  struct Case {
    const char* name;
    forms::TSaveAnswer answer;
    bool opened;      // other.wkt was opened after the question
    std::string file;  // what cases.wkt then holds
  };
  const Case cases[] = {
      {"cancel keeps the changes and opens nothing", forms::TSaveAnswer::saCancel, false, text},
      {"discard opens without writing", forms::TSaveAnswer::saDiscard, true, text},
      {"save all writes the case, then opens", forms::TSaveAnswer::saSave, true,
       std::string(triangle) + "\n" + b + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writefile(list, text);
    open(list);
    paste(triangle);
    questions.clear();
    answer = c.answer;
    open(other);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "open polygon: cases.wkt has 1 changed case not saved.");
    EXPECT_EQ(readfile(list), c.file);
    EXPECT_EQ(Unit1::caselistfile.empty(), c.opened);
    if (!c.opened) {
      EXPECT_EQ(Unit1::changedcases(), 1) << "the working copy is kept";
      EXPECT_EQ(poly_unit::pointcount, 4);
    }
  }
  // A file of one polygon is asked about too; a cancelled dialog asks nothing.
  open(other);
  paste(cases::writewkt(square));
  questions.clear();
  answers = {""};
  ctrl(nullptr, Qt::Key_O);
  EXPECT_TRUE(questions.empty());
  answer = forms::TSaveAnswer::saCancel;
  open(list);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "open polygon: The polygon differs from other.wkt.");
  EXPECT_EQ(Unit1::currentfile, other);
  // An open that fails, or that the window refuses, loses nothing: no question.
  questions.clear();
  writefile(path("far.wkt"), "POLYGON ((0 0, 900 0, 0 1, 0 0))\n");
  open(path("missing.wkt"));
  EXPECT_EQ(message().rfind("open failed: ", 0), 0u) << message();
  open(path("far.wkt"));
  EXPECT_EQ(message().rfind("open refused: ", 0), 0u) << message();
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(Unit1::currentfile, other);
  EXPECT_TRUE(errors.empty());
}

// The platform's own box: three buttons with these words, each giving its
// answer; the box shows the question.
TEST_F(CloseTest, the_real_question_box_offers_save_all_discard_and_cancel) {
  forms::SetAskSaveChanges(nullptr);
  struct Case {
    const char* button;
    forms::TSaveAnswer answer;
  };
  const Case cases[] = {{"Save all", forms::TSaveAnswer::saSave},
                        {"Discard", forms::TSaveAnswer::saDiscard},
                        {"Cancel", forms::TSaveAnswer::saCancel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    std::vector<std::string> buttons;
    std::string question;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      poll.stop();
      question = box->text().toStdString();
      for (QAbstractButton* b : box->buttons()) buttons.push_back(b->text().toStdString());
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8(c.button)) b->click();
    });
    poll.start(10);
    const forms::TSaveAnswer got = forms::AskSaveChanges(Form1, "close Marendo", "The polygon differs from one.wkt.");
    EXPECT_EQ(got, c.answer);
    EXPECT_EQ(question, "The polygon differs from one.wkt.");
    EXPECT_EQ(buttons.size(), 3u);
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), c.button), buttons.end());
  }
  EXPECT_TRUE(errors.empty());
}

}  // namespace
