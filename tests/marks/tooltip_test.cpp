// The message line's tooltip, brought the way the platform brings one (the
// pointer rests on the line): after a refusal where it was refused and
// every finding, with the marks on the screen for as long as it shows;
// the whole text of a message that does not fit; after an OK step that
// step's exact error, never worked out while a hold runs.
#include <QToolTip>
#include <QtTest/QTest>

#include <regex>
#include <string>
#include <vector>

#include "engine/findings.h"
#include "exact/steperror.h"
#include "tests/marks/support.h"
#include "window/Unit1.h"
#include "window/marks.h"
#include "window/message.h"

namespace {

using testmarks::at;
using testmarks::bowtie;
using testmarks::MarksTest;
using testmarks::Points;
using testmarks::red;
using testmarks::square;
using testpolygon::current;

class Tooltip : public MarksTest {
 public:
  void TearDown() override {
    QToolTip::hideText();
    MarksTest::TearDown();
  }
  static std::string tip() { return QToolTip::text().toStdString(); }
  // A click on the message line: the platform takes the tooltip off.
  void endtip() {
    click(Form1->msgtext, 100, 12);
    ASSERT_TRUE(waitfor([] { return !QToolTip::isVisible(); }));
  }
};

TEST_F(Tooltip, after_a_refusal_it_lists_every_finding_and_the_marks_show_while_it_does) {
  show(bowtie);
  onestep(Form1->SpeedButton1);
  ASSERT_EQ(message(), "intersecting edges");
  std::string want = poly_unit::refusalwhere() + "\nthe drawing marks every finding in red:";
  const std::vector<poly_unit::finding> found = poly_unit::findings();
  ASSERT_GE(found.size(), 2u);  // the meeting edges and the whole turn
  for (const poly_unit::finding& f : found) want += "\n  " + poly_unit::findingtext(f);
  const std::vector<std::uint32_t> plain = words(Form1->PaintBox1->Surface());
  EXPECT_FALSE(Unit1::marksshowing());
  EXPECT_TRUE(onscreen() == plain);

  ASSERT_TRUE(hover(Form1->msgtext, 100, 12));
  EXPECT_EQ(tip(), want);
  EXPECT_TRUE(Unit1::marksshowing());
  std::vector<std::uint32_t> shown = onscreen();
  EXPECT_EQ(shown[at(520, 360)], red);
  for (std::size_t i : differ(shown, plain)) EXPECT_EQ(shown[i], red);
  EXPECT_TRUE(words(Form1->PaintBox1->Surface()) == plain);

  endtip();
  EXPECT_TRUE(waitfor([] { return !Unit1::marksshowing(); }));
  EXPECT_TRUE(onscreen() == plain);
  // The refusal's place stays where it was kept: on the message line.
  EXPECT_EQ(Unit1::msgline().where(), poly_unit::refusalwhere());
  EXPECT_TRUE(errors.empty());
}

// The marks hear of a new text from the message line itself: whoever
// writes it, the tooltip about the refusal goes and its marks with it;
// F2's marks stay.
TEST_F(Tooltip, a_new_text_on_the_message_line_takes_the_tooltip_and_its_marks_away) {
  show(bowtie);
  onestep(Form1->SpeedButton1);
  const std::vector<std::uint32_t> plain = words(Form1->PaintBox1->Surface());
  ASSERT_TRUE(hover(Form1->msgtext, 100, 12));
  ASSERT_TRUE(Unit1::marksshowing());
  Unit1::msgline().set("a text of no step");
  pump();
  EXPECT_EQ(message(), "a text of no step");
  EXPECT_FALSE(Unit1::marksshowing());
  EXPECT_FALSE(Form1->msgtext->HintShowing());
  EXPECT_TRUE(waitfor([&] { return onscreen() == plain; })) << "marks left on the screen";

  onestep(Form1->SpeedButton1);  // refused again, the same polygon
  keyon(Qt::Key_F2);
  ASSERT_TRUE(Unit1::marksshowing());
  Unit1::msgline().set("another text");
  pump();
  EXPECT_TRUE(Unit1::marksshowing());
  EXPECT_TRUE(waitfor([] { return onscreen()[at(520, 360)] == red; }));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Tooltip, after_the_polygon_changed_it_says_nothing_is_marked) {
  show(Points{{0, 0}, {2, 0}, {2, 2}, {0, 2}});  // open
  onestep(Form1->SpeedButton1);
  ASSERT_EQ(message(), "polygon not closed");
  const std::string where = poly_unit::refusalwhere();
  // Draw on from the last corner, (0, 2) at pixel (480, 320): the message stays.
  move(Form1->PaintBox1, 480, 320);
  press(Form1->PaintBox1, 480, 320);
  move(Form1->PaintBox1, 460, 320);
  move(Form1->PaintBox1, 440, 320);
  release(Form1->PaintBox1, 440, 320);
  ASSERT_EQ(poly_unit::pointcount, 5);
  ASSERT_EQ(message(), "polygon not closed");
  const std::vector<std::uint32_t> plain = words(Form1->PaintBox1->Surface());

  ASSERT_TRUE(hover(Form1->msgtext, 100, 12));
  EXPECT_EQ(tip(), where + "\nthe polygon has changed since, so nothing is marked");
  EXPECT_FALSE(Unit1::marksshowing());
  EXPECT_TRUE(onscreen() == plain);
  EXPECT_TRUE(errors.empty());
}

TEST_F(Tooltip, a_message_that_does_not_fit_shows_whole_and_one_that_fits_shows_none) {
  // A file name long enough to push the message past the line's end.
  answers.push_back(path(std::string(120, 'n') + ".wkt"));
  ctrl(nullptr, Qt::Key_O);
  const std::string long_ = message();
  ASSERT_EQ(long_.rfind("open failed: ", 0), 0u) << long_;
  EXPECT_FALSE(Form1->msgtext->CaptionFits());
  ASSERT_TRUE(hover(Form1->msgtext, 100, 12));
  EXPECT_EQ(tip(), long_);
  EXPECT_FALSE(Unit1::marksshowing());

  // Text that looks like markup is shown as it is, not as markup.
  answers.push_back(path("<b>" + std::string(120, 'b') + "</b>.wkt"));
  ctrl(nullptr, Qt::Key_O);
  ASSERT_FALSE(Form1->msgtext->CaptionFits());
  ASSERT_TRUE(hover(Form1->msgtext, 110, 12));
  EXPECT_NE(tip().find("&lt;b&gt;"), std::string::npos) << tip();

  // A new text takes the tooltip about the old one away.
  click(Form1->saveBtn);
  EXPECT_EQ(message(), "points saved");
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_TRUE(Form1->msgtext->CaptionFits());
  EXPECT_FALSE(hover(Form1->msgtext, 120, 12));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Tooltip, after_an_ok_step_it_gives_the_exact_error_of_that_step) {
  show(square);
  onestep(Form1->SpeedButton2);
  ASSERT_EQ(message().rfind("OK  time= ", 0), 0u) << message();
  exact::measure m;
  const Points after = current();
  ASSERT_TRUE(exact::steperror(square.data(), after.data(), 5, true, m));
  const std::string want = "corners within " + m.text + " ulp of the exact offset";
  EXPECT_TRUE(std::regex_match(want, std::regex("corners within [0-9]+\\.[0-9]{2} ulp of the exact offset")))
      << want;
  ASSERT_TRUE(hover(Form1->msgtext, 100, 12));
  EXPECT_EQ(tip(), want);
  EXPECT_TRUE(errors.empty());
}

TEST_F(Tooltip, while_a_hold_runs_it_gives_no_exact_error_and_after_it_the_last_steps) {
  show(square);
  Form1->Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  bool during = true;
  int steps = 0;
  // The pointer rests on the message line while the button is held, long
  // enough for a tooltip to be asked for.
  after(50, [&] { move(Form1->msgtext, 100, 12); });
  after(1400, [&] {
    during = QToolTip::isVisible();
    release(Form1->SpeedButton2, 27, 27);
  });
  press(Form1->SpeedButton2, 27, 27);
  EXPECT_FALSE(during) << tip();
  ASSERT_EQ(message().rfind("OK  time= ", 0), 0u) << message();

  // The step the message line shows: from the polygon one step short of it.
  const Points now = current();
  Points before;
  for (int k = 1; k < 100 && before.empty(); ++k)
    if (testpolygon::samebits(
            testpolygon::enginesteps(square, true, k, &Unit1::redrawall, &Unit1::stepmsg), now))
      before = testpolygon::enginesteps(square, true, k - 1, &Unit1::redrawall, &Unit1::stepmsg);
  ASSERT_FALSE(before.empty());
  steps = static_cast<int>(now.size());
  exact::measure m;
  ASSERT_TRUE(exact::steperror(before.data(), now.data(), steps, true, m));
  ASSERT_TRUE(hover(Form1->msgtext, 130, 12));
  EXPECT_EQ(tip(), "corners within " + m.text + " ulp of the exact offset");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
