// The file named on the command line, opened as the program's entry does
// it: the window is created (layout, FormCreate), then the file is opened,
// then the window is shown and its first paint shows the polygon.
#include <QWidget>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "tests/files/files.h"
#include "window/Unit1.h"
#include "window/commandline.h"

namespace {

using testfiles::FilesTest;

// What main does between the application object and its message loop.
void startwindow(const std::vector<const char*>& args) {
  // A Form1 from the fixture or from an earlier call may still stand. It is destroyed before the
  // program's state is reset, so the form created below starts from the reset state.
  forms::Application->DestroyMainForm();
  Unit1::resetstate();
  poly_unit::pointcount = 0;
  // The list is used from slot 1 to maxpoints inclusive. Every slot is zeroed, not just the count,
  // so no point of an earlier start stays behind the new ones.
  for (int i = 1; i <= poly_unit::maxpoints; ++i) poly_unit::pointlist[i] = poly_unit::fpoint{0, 0};
  // Built like main's arguments: the name first, a null pointer last that the count leaves out.
  // One file gives a vector of 3 and a count of 2, no file a count of 1.
  std::vector<const char*> argv = {"marendo"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  const commandline::options o = commandline::readoptions(static_cast<int>(argv.size()) - 1, argv.data());
  forms::Application->CreateForm(Form1);
  commandline::openatstart(o);
  Form1->Show();
}

TEST_F(FilesTest, the_file_argument_is_open_when_the_window_first_shows) {
  const std::string file = path("start.wkt");
  // The ring is closed, its last corner repeating the first, and the repeat counts: 5 points for 4
  // corners.
  writefile(file, "POLYGON ((0.25 0.25, 1.25 0.25, 1.25 1.25, 0.25 1.25, 0.25 0.25))\n");
  startwindow({file.c_str()});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Widget()));
  pump();
  EXPECT_EQ(message(), "opened 5 points from start.wkt");
  EXPECT_EQ(poly_unit::pointcount, 5);
  EXPECT_EQ(Unit1::currentfile, file);
  EXPECT_EQ(Form1->Caption(), "Marendo - start.wkt");
  // Row 0 is the heading and column 1 holds x, so row 2 is the second corner, x = 1.25.
  EXPECT_EQ(Form1->pointsgrid->Cells(1, 2), Unit1::coordtext(1.25f));
  // The first corner's marker, pixel (490, 390), on the drawing area's screen.
  Form1->PaintBox1->Paint();
  EXPECT_EQ(screen(490, 390), graphics::clBlack);
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilesTest, a_list_of_cases_as_the_file_argument_opens_as_ctrl_o_opens_it) {
  const std::string file = path("cases.wkt");
  writefile(file,
            "# two cases, a bad line between\n"
            "POLYGON ((0.25 0.25, 1.25 0.25, 1.25 1.25, 0.25 1.25, 0.25 0.25))\n"
            "POLYGON ((0 0, 1 0))\n"
            "POINT (2 -1)\n");
  startwindow({file.c_str()});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Widget()));
  pump();
  EXPECT_EQ(message(), "opened case 1 of 2 from cases.wkt: 5 points; 1 line skipped: line 3");
  EXPECT_EQ(Form1->Caption(), "Marendo - cases.wkt (1 of 2)");
  EXPECT_EQ(Form1->Window()->windowTitle().toStdString(), "Marendo - cases.wkt (1 of 2)");
  EXPECT_EQ(poly_unit::pointcount, 5);
  // A list of cases leaves no file for Ctrl+S to save to, though the caption names the list.
  EXPECT_EQ(Unit1::currentfile, "");
  Form1->PaintBox1->Paint();
  EXPECT_EQ(screen(490, 390), graphics::clBlack);
  // The next case with the real key.
  Form1->Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  QTest::keyClick(Form1->Widget(), Qt::Key_PageDown, Qt::AltModifier);
  pump();
  EXPECT_EQ(message(), "case 2 of 2 from cases.wkt: 1 point");
  EXPECT_EQ(Form1->Caption(), "Marendo - cases.wkt (2 of 2)");
  EXPECT_EQ(poly_unit::pointcount, 1);
  EXPECT_EQ(Form1->pointsgrid->Cells(1, 1), Unit1::coordtext(2.0f));
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilesTest, a_file_argument_that_fails_leaves_the_window_as_it_starts) {
  startwindow({});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Widget()));
  pump();
  Form1->PaintBox1->Paint();
  // Copied out of the surface, because the second start destroys this form. The copy is the
  // reference for the picture after the failed opening.
  const std::vector<std::uint32_t> plain(Form1->PaintBox1->Surface().Bits(),
                                         Form1->PaintBox1->Surface().Bits() + 961 * 801);
  EXPECT_EQ(message(), "welcome at the Marendo");
  EXPECT_EQ(Form1->Caption(), "Marendo");

  const std::string missing = path("missing.wkt");
  startwindow({missing.c_str()});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Widget()));
  pump();
  EXPECT_EQ(message(),
            "open failed: cannot read " + missing + ": No such file or directory");
  EXPECT_EQ(poly_unit::pointcount, 0);
  EXPECT_EQ(Unit1::currentfile, "");
  EXPECT_EQ(Form1->Caption(), "Marendo");
  Form1->PaintBox1->Paint();
  const std::vector<std::uint32_t> shown(Form1->PaintBox1->Surface().Bits(),
                                         Form1->PaintBox1->Surface().Bits() + 961 * 801);
  // Compared as one truth value, so a difference fails without listing any of the 769761 pixels.
  EXPECT_TRUE(shown == plain);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
