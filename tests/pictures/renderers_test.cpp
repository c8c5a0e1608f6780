// The pictures and the report in the tools people open them with: xmllint
// checks the documents, rsvg-convert renders the SVG file, and headless
// Chromium shows the report; in the pixels every picture shows its blue
// final polygon, and the refused ones their red findings. Needs the
// packages libxml2-utils, librsvg2-bin and chromium.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "pictures/report.h"
#include "tests/pictures/support.h"
#include "tests/support/process.h"
#include "tests/support/tempfolder.h"

namespace picturetest {
namespace {

using pictures::geometryrun;
using testsupport::run;

// A tool run in the test's own environment, killed after timeout seconds.
testsupport::runoptions tool(double timeout) {
  testsupport::runoptions o;
  o.env = testsupport::currentenvironment();
  o.timeout = timeout;
  return o;
}

struct Geometry {
  const char* name;
  std::vector<fpoint> pts;
  bool expand;
  int steps;
  bool refused;
  int minred;  // red pixels at least, when refused
};

// Small and huge, OK and refused: a tiny square, a large star, a bow-tie,
// a repeated corner, an open list, a collapse (whose last polygon is flat:
// its long sides met, and its short ones turned round to a point each).
const std::vector<Geometry>& geometries() {
  static const std::vector<Geometry> all = {
      {"tiny square", {{0, 0}, {0.001f, 0}, {0.001f, 0.001f}, {0, 0.001f}, {0, 0}}, true, 5, false, 0},
      {"large triangle", {{-20000, -9000}, {30000, -9000}, {0, 40000}, {-20000, -9000}}, false, 30,
       false, 0},
      {"bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}, true, 2, true, 300},
      {"repeated corner", {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}, {0, 0}}, false, 1, true, 300},
      {"open", {{0, 0}, {3, 0}, {3, 2}, {0, 2}}, false, 1, true, 100},
      {"collapse", {{-3, -2}, {3, -2}, {3, 2}, {-3, 2}, {-3, -2}}, false, 90, true, 4},
  };
  return all;
}

// Runs of rows that hold the colour, apart by more than gap rows without it.
std::vector<std::pair<int, int>> bands(const image& img, bool (*colour)(const std::uint8_t*),
                                       int gap) {
  std::vector<std::pair<int, int>> out;
  int lastrow = -1000000;
  for (int y = 0; y < img.height; ++y) {
    bool has = false;
    for (int x = 0; x < img.width && !has; ++x) has = colour(img.at(x, y));
    if (!has) continue;
    if (y - lastrow > gap) out.push_back({y, y});
    out.back().second = y;
    lastrow = y;
  }
  return out;
}

int pixels(const image& img, bool (*colour)(const std::uint8_t*), int y0, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = 0; x < img.width; ++x) n += colour(img.at(x, y)) ? 1 : 0;
  return n;
}

class renderers : public testsupport::TempFolderTest {
 protected:
  void SetUp() override {
    testsupport::TempFolderTest::SetUp();
    for (const char* program : {"xmllint", "rsvg-convert", "chromium"})
      ASSERT_TRUE(testsupport::found(program)) << program << " is not installed (packages libxml2-utils, "
                                            "librsvg2-bin, chromium)";
  }
};

TEST_F(renderers, the_svg_file_is_well_formed_and_shows_every_picture) {
  const std::string svgpath = dir + "/runs.svg", pngpath = dir + "/runs.png";
  pictures::svgfile svg;
  ASSERT_EQ(svg.open(svgpath), "");
  std::vector<double> tops;
  double height = 0;
  geometryrun r;
  int line = 1;
  for (const Geometry& g : geometries()) {
    rungeometry(r, g.pts, g.expand, g.steps, line++, 0, true);
    ASSERT_EQ(r.refusedat > 0, g.refused) << g.name;
    svg.add(r);
    tops.push_back(height);
    height += pictures::measure(r).height;
  }
  tops.push_back(height);
  ASSERT_EQ(svg.close(), "");
  testsupport::runresult said = run({"xmllint", "--noout", svgpath}, tool(60));
  ASSERT_EQ(said.status, 0) << said.out << said.err;
  said = run({"rsvg-convert", "-o", pngpath, svgpath}, tool(60));
  ASSERT_EQ(said.status, 0) << said.out << said.err;
  image img;
  ASSERT_TRUE(readpng(pngpath, img));
  EXPECT_EQ(img.width, 388);
  EXPECT_EQ(img.height, static_cast<int>(std::ceil(height)));
  // Each picture's own band: its blue outline of a few pixels' width, so a
  // tiny and a huge polygon show alike; red only where a step was refused.
  std::vector<int> blues;
  for (std::size_t k = 0; k < geometries().size(); ++k) {
    SCOPED_TRACE(geometries()[k].name);
    const int y0 = static_cast<int>(tops[k]), y1 = static_cast<int>(tops[k + 1]);
    blues.push_back(pixels(img, &blue, y0, y1));
    EXPECT_GT(blues.back(), 100);
    if (geometries()[k].refused) {
      EXPECT_GE(pixels(img, &red, y0, y1), geometries()[k].minred);
    } else {
      EXPECT_EQ(pixels(img, &red, y0, y1), 0);
    }
  }
  // The tiny square's outline and the large triangle's are of one width:
  // about 2 pixels along some 900 to 1000 pixels of outline each.
  EXPECT_GT(blues[0], 1200);
  EXPECT_LT(blues[0], 3000);
  EXPECT_GT(blues[1], 1000);
  EXPECT_LT(blues[1], 3000);
}

TEST_F(renderers, the_report_is_well_formed_and_chromium_shows_every_picture) {
  const std::string htmlpath = dir + "/report.html", pngpath = dir + "/report.png";
  pictures::reportfile report;
  ASSERT_EQ(report.open(htmlpath, true), "");
  geometryrun r;
  int line = 1;
  const int shown = 4;  // a small report: four rows fit a tall window
  for (int k = 0; k < shown; ++k) {
    const Geometry& g = geometries()[static_cast<std::size_t>(k)];
    rungeometry(r, g.pts, g.expand, g.steps, line++, 0, true);
    if (!g.refused) r.setexact(0.5);
    report.add(r);
  }
  ASSERT_EQ(report.close(), "");
  testsupport::runresult said = run({"xmllint", "--noout", htmlpath}, tool(60));
  ASSERT_EQ(said.status, 0) << said.out << said.err;

  // A profile folder of its own for every run, so that no state is shared.
  const std::string profile = dir + "/profile";
  std::vector<std::string> argv = {"chromium",
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile,
                                   "--screenshot=" + pngpath,
                                   "--window-size=1400,2200"};
  if (::geteuid() == 0) argv.push_back("--no-sandbox");
  argv.push_back("file://" + htmlpath);
  said = run(argv, tool(120));
  ASSERT_EQ(said.status, 0) << said.out << said.err;
  image img;
  ASSERT_TRUE(readpng(pngpath, img)) << said.out << said.err;
  EXPECT_EQ(img.width, 1400);
  // Every picture's blue outline, one under the other; the pictures are
  // apart by their captions and the rows' borders, far more than 30 rows.
  const std::vector<std::pair<int, int>> found = bands(img, &blue, 30);
  ASSERT_EQ(found.size(), static_cast<std::size_t>(shown));
  for (const auto& b : found) EXPECT_GT(b.second - b.first, 100);
  // The last picture ends inside the window.
  EXPECT_LT(found.back().second, img.height - 10);
  // The refused ones show their findings.
  EXPECT_GT(pixels(img, &red, found[2].first, found[2].second + 1), 50);
  EXPECT_GT(pixels(img, &red, found[3].first, found[3].second + 1), 50);
  EXPECT_EQ(pixels(img, &red, found[0].first, found[1].second + 1), 0);
}

}  // namespace
}  // namespace picturetest
