// The window's texts under the locale a user's environment names. The
// application object sets the C library's locale from LANG; with a decimal
// comma there every text must still be what it is in the C locale.
#include <QTest>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "platform/runtime.h"
#include "tests/window/fixture.h"
#include "window/Unit1.h"

namespace {

// The locale of this run: MARENDO_TEST_LOCALE, nl_NL.UTF-8 when unset.
std::string wanted() {
  const char* v = std::getenv("MARENDO_TEST_LOCALE");
  return v && *v ? v : "nl_NL.UTF-8";
}

// Runs before main, so before the application object reads the environment.
bool chooselocale() {
  for (const char* v : {"LC_ALL", "LC_NUMERIC", "LANGUAGE"}) unsetenv(v);
  setenv("LANG", wanted().c_str(), 1);
  setenv("LOCPATH", MARENDO_LOCALES, 1);
  return true;
}
const bool chosen = chooselocale();

std::string printed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// The run cannot pass without its locale: the C library really formats
// with it (a comma for the two test locales).
TEST(locale, the_environment_s_locale_is_in_effect) {
  ASSERT_TRUE(chosen);
  const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
  EXPECT_EQ(numeric, wanted());
  EXPECT_EQ(printed(1.5), wanted() == "C" ? "1.5" : "1,5");
}

TEST(locale, number_texts_keep_the_point) {
  EXPECT_EQ(platform::formatfloat(12.5L), "12.5");
  EXPECT_EQ(platform::formatfloat(-1.0625L), "-1.063");
  EXPECT_EQ(Unit1::coordtext(-0.025f), " -0.025");
  EXPECT_EQ(Unit1::coordtext(100.125f), "100.125");
}

// An offset button pressed and let go at once: one step.
void offsetclick(forms::TControl* button) {
  QWidget* w = button->Widget();
  QTimer::singleShot(0, [w] { QTest::mouseRelease(w, Qt::LeftButton); });
  QTest::mousePress(w, Qt::LeftButton);
}

// The five rows of the table hold these x and y texts.
using Rows = const char* [5][2];
void expect_rows(const Rows& rows) {
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(WindowTest::cell(1, r), rows[r - 1][0]);
    EXPECT_EQ(WindowTest::cell(2, r), rows[r - 1][1]);
  }
}

std::string xlabel() { return Form1->xposlabel->Caption(); }
std::string ylabel() { return Form1->yposlabel->Caption(); }

using LocaleWindowTest = DrawingAreaTest;

// Pointer moves, a drawn rectangle with quarter units, one step out and one
// back, a ruler click: labels, table and message line as in the C locale,
// and no error on the way.
TEST_F(LocaleWindowTest, pointer_drawing_and_steps_show_the_c_locale_texts) {
  to(490, 390);
  EXPECT_EQ(xlabel(), "  0.25");
  EXPECT_EQ(ylabel(), "  0.25");
  to(470, 420);
  EXPECT_EQ(xlabel(), " -0.25");
  EXPECT_EQ(ylabel(), " -0.5");

  // (-1, 1) (1.25, 1) (1.25, -1.25) (-1, -1.25), closed on the first corner.
  gesture({440, 360}, {{530, 360}});
  gesture({530, 360}, {{530, 450}});
  gesture({530, 450}, {{440, 450}});
  gesture({440, 450}, {{440, 360}});
  EXPECT_EQ(xlabel(), " -1");
  EXPECT_EQ(ylabel(), "  1");
  ASSERT_EQ(poly_unit::pointcount, 5);
  const Rows drawn = {{" -1", "  1"},       {"  1.25", "  1"}, {"  1.25", " -1.25"},
                      {" -1", " -1.25"}, {" -1", "  1"}};
  expect_rows(drawn);

  offsetclick(Form1->SpeedButton2);
  EXPECT_TRUE(std::regex_match(message(), std::regex("OK  time= [0-9]+ usecs"))) << message();
  expect_rows({{" -1.025", "  1.025"},
               {"  1.275", "  1.025"},
               {"  1.275", " -1.275"},
               {" -1.025", " -1.275"},
               {" -1.025", "  1.025"}});

  offsetclick(Form1->SpeedButton1);
  EXPECT_TRUE(std::regex_match(message(), std::regex("OK  time= [0-9]+ usecs"))) << message();
  expect_rows(drawn);

  // Over the drawing again after the steps: the labels follow the pointer.
  to(500, 410);
  EXPECT_EQ(xlabel(), "  0.5");
  EXPECT_EQ(ylabel(), " -0.25");

  QTest::mouseClick(Form1->Hbox->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 8));
  EXPECT_EQ(message(), "600");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
