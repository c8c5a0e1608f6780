// Ctrl+E through real key events and the (replaced) file dialog: a .png
// holds the drawing area's pixels exactly as the screen shows them, marks
// included while they show, the pointer's sprite left out; an .svg is a
// well-formed picture of the polygon, the grey snapshot and the findings;
// refusals and failures change nothing but the message line.
#include <QImage>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cases/files.h"
#include "cases/wkt.h"
#include "tests/marks/support.h"
#include "tests/support/process.h"
#include "window/Unit1.h"
#include "window/marks.h"

namespace {

using testmarks::at;
using testmarks::bowtie;
using testmarks::MarksTest;
using testmarks::red;
using testmarks::square;

class Export : public MarksTest {
 public:
  // The PNG file's pixels as words, empty when it cannot be read as 961 x 801.
  static std::vector<std::uint32_t> pngwords(const std::string& file) {
    QImage img;
    if (!img.load(QString::fromStdString(file), "PNG")) return {};
    img = img.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> out;
    if (img.width() != testmarks::width || img.height() != testmarks::height) return out;
    for (int y = 0; y < img.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < img.width(); ++x) out.push_back(line[x] & 0xFFFFFFu);
    }
    return out;
  }
  void exportto(const std::string& file) {
    answers = {file};
    ctrl(Form1->clearbtn, Qt::Key_E);
  }
};

TEST_F(Export, a_png_is_the_screen_pixel_for_pixel_with_the_marks_without_the_sprite) {
  show(bowtie);
  onestep(Form1->SpeedButton1);
  keyon(Qt::Key_F2);
  move(Form1->PaintBox1, 540, 380);  // the sprite over a marked edge
  exportto(path("marked.png"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, forms::TFileDialogKind::fdSavePicture);
  EXPECT_EQ(message(), "saved a picture of the drawing to marked.png");
  const std::vector<std::uint32_t> png = pngwords(path("marked.png"));
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(png[at(520, 360)], red);
  // On the screen only the sprite differs from the picture.
  for (std::size_t i : differ(onscreen(), png)) {
    const int x = static_cast<int>(i % 961), y = static_cast<int>(i / 961);
    EXPECT_TRUE(x >= 536 && x < 545 && y >= 376 && y < 385) << x << "," << y;
  }
  Form1->PaintBox1->Paint();  // the sprite wiped: the screen is the picture
  pump();
  EXPECT_TRUE(onscreen() == png);

  keyon(Qt::Key_F2);  // without the marks: the view layer as it is
  exportto(path("plain.png"));
  const std::vector<std::uint32_t> plain = pngwords(path("plain.png"));
  EXPECT_TRUE(plain == words(*Unit1::viewbmp));
  EXPECT_TRUE(plain == onscreen());
  EXPECT_TRUE(errors.empty());
}

TEST_F(Export, an_svg_is_well_formed_and_carries_the_polygon_the_snapshot_and_the_findings) {
  show(square);
  click(Form1->saveBtn);
  show(bowtie);
  onestep(Form1->SpeedButton1);
  const std::size_t found = Unit1::currentfindings().size();
  ASSERT_EQ(found, 2u);  // the meeting edges and the whole turn
  exportto(path("drawing.svg"));
  EXPECT_EQ(message(), "saved a picture of the drawing to drawing.svg");
  const std::string svg = readfile(path("drawing.svg"));
  EXPECT_EQ(testsupport::run({"xmllint", "--noout", path("drawing.svg")}).status, 0);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("data-wkt=\"" + cases::writewkt(bowtie) + "\""), std::string::npos);
  EXPECT_NE(svg.find("data-wkt=\"" + cases::writewkt(square) + "\""), std::string::npos);
  EXPECT_NE(svg.find("class=\"findings\""), std::string::npos);
  EXPECT_NE(svg.find("the drawing: 5 points, the snapshot in grey, 2 findings in red"),
            std::string::npos);

  // A valid polygon without a snapshot: no findings drawn.
  click(Form1->clearbtn);
  show(square);
  exportto(path("valid.svg"));
  const std::string valid = readfile(path("valid.svg"));
  EXPECT_EQ(testsupport::run({"xmllint", "--noout", path("valid.svg")}).status, 0);
  EXPECT_EQ(valid.find("class=\"findings\""), std::string::npos);
  EXPECT_NE(valid.find("the drawing: 5 points<"), std::string::npos);
  EXPECT_TRUE(errors.empty());
}

long nospace(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}

TEST_F(Export, refused_and_failed_saves_change_nothing_but_the_message_line) {
  const std::string old = "old picture\n";
  writefile(path("full.png"), old);
  ASSERT_EQ(::mkfifo(path("pipe.svg").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string file;
    bool fulldisk;
    std::string said;  // "" keeps the message as it was
  };
  const Case cases[] = {
      {"no picture's extension", path("drawing.wkt"), false,
       "picture not saved: the file name must end in .png or .svg"},
      {"no extension", path("drawing"), false,
       "picture not saved: the file name must end in .png or .svg"},
      {"a full disk", path("full.png"), true,
       "save failed, the old file is unchanged: cannot write " + path("full.png") +
           ": No space left on device"},
      {"a missing folder", path("none/x.svg"), false,
       "save failed: cannot write " + path("none/x.svg") + ": No such file or directory"},
      {"not a regular file", path("pipe.svg"), false,
       "save failed: " + path("pipe.svg") + " is not a regular file"},
      {"the dialog cancelled", "", false, ""},
  };
  show(bowtie);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string said = message();
    cases::setwritefunction(c.fulldisk ? nospace : nullptr);
    const testfiles::WindowState before = testfiles::capture();
    exportto(c.file);
    cases::setwritefunction(nullptr);
    EXPECT_EQ(message(), c.said.empty() ? said : c.said);
    testfiles::expectsame(before, testfiles::capture());
  }
  EXPECT_EQ(readfile(path("full.png")), old);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"full.png", "pipe.svg"})) << "a file left behind";
  EXPECT_TRUE(errors.empty());
}

}  // namespace
