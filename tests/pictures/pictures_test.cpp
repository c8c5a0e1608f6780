// The run record, the pictures' contents and the report's, and the atomic
// saving of both: in-process, without external tools.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "pictures/picture.h"
#include "pictures/report.h"
#include "tests/pictures/support.h"
#include "tests/support/tempfolder.h"

namespace picturetest {
namespace {

using pictures::geometryrun;
using testsupport::put;
using testsupport::slurp;

const std::vector<fpoint> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
const std::vector<fpoint> bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(time_histogram, median_is_the_lower_middle_of_whole_microseconds) {
  pictures::timehistogram h;
  EXPECT_EQ(h.median(), 0);
  struct Case {
    const char* name;
    std::vector<long long> times;
    long long median;
  };
  const Case cases[] = {
      {"one", {7}, 7},
      {"odd", {5, 1, 9}, 5},
      {"even takes the lower middle", {4, 1, 9, 2}, 2},
      {"repeats", {3, 3, 3, 8}, 3},
      {"beyond the array", {5000, 100000, 3, 70000}, 5000},
      {"below zero", {-5, -2, 4}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.clear();
    for (long long t : c.times) h.add(t);
    EXPECT_EQ(h.count(), c.times.size());
    EXPECT_EQ(h.median(), c.median);
  }
  pictures::timehistogram a, b;
  for (int t : {1, 2, 3}) a.add(t);
  for (int t : {10, 20, 9000}) b.add(t);
  a.merge(b);
  EXPECT_EQ(a.count(), 6u);
  EXPECT_EQ(a.median(), 3);
  b.clear();
  EXPECT_EQ(b.count(), 0u);
  b.add(6);
  EXPECT_EQ(b.median(), 6);
}

TEST(geometry_run, kept_steps_are_thinned_evenly_by_a_doubling_stride) {
  geometryrun r;
  r.start(0, 1, true, {square.data(), 5});
  for (int k = 1; k <= 199; ++k) r.step(0, 1, {square.data(), 5});
  EXPECT_EQ(r.drawn.size(), 199u);
  r.step(0, 1, {square.data(), 5});
  EXPECT_EQ(r.drawn.size(), 100u);
  EXPECT_EQ(r.stride, 2);
  for (int k = 201; k <= 5000; ++k) {
    fpoint p[5];
    for (int i = 0; i < 5; ++i) p[i] = fpoint{static_cast<float>(k), static_cast<float>(i)};
    r.step(0, 1, {p, 5});
  }
  // 5000 steps: the stride went 1, 2, 4, ... 32; kept are 32, 64, ..., 4992.
  EXPECT_EQ(r.stride, 32);
  ASSERT_EQ(r.drawn.size(), 156u);
  EXPECT_LE(r.drawn.size(), static_cast<std::size_t>(geometryrun::maxdrawn));
  for (std::size_t i = 0; i < r.drawn.size(); ++i) {
    if (32 * (i + 1) <= 200) continue;  // the square's own steps
    EXPECT_EQ(r.drawn[i].points[0].x, 32.0f * (i + 1)) << i;
  }
  EXPECT_EQ(r.okcount, 5000);
  EXPECT_EQ(r.maxx, 5000);
  // A refused step is counted but neither kept nor timed.
  r.step(5, 900, {square.data(), 5});
  EXPECT_EQ(r.refusedat, 5001);
  EXPECT_EQ(r.bycode[5], 1);
  EXPECT_EQ(r.times.count(), 5000u);
  // Starting again forgets the run.
  r.start(2, 7, false, {bowtie.data(), 5});
  EXPECT_TRUE(r.drawn.empty());
  EXPECT_EQ(r.steps, 0);
  EXPECT_EQ(r.id(), "f2-line-7");
}

TEST(geometry_run, a_large_polygon_keeps_few_steps_for_its_picture) {
  // 300,000 points: three copies fit the steps' budget of 2^20 corners, so
  // the stride doubles each time a third is kept.
  std::vector<fpoint> ring(300000, fpoint{0, 0});
  geometryrun r;
  r.start(0, 1, true, {ring.data(), static_cast<std::uint32_t>(ring.size())});
  for (int k = 1; k <= 20; ++k) {
    ring[0].x = static_cast<float>(k);  // each step's polygon says its step
    r.step(0, 1, {ring.data(), static_cast<std::uint32_t>(ring.size())});
  }
  ASSERT_EQ(r.drawn.size(), 2u);
  EXPECT_EQ(r.stride, 8);
  EXPECT_EQ(r.drawn[0].points[0].x, 8.0f);
  EXPECT_EQ(r.drawn[1].points[0].x, 16.0f);
  EXPECT_EQ(r.last.count(), 300000u);
  EXPECT_EQ(r.last.points[0].x, 20.0f);
  // A ring the budget holds twice at most still keeps two steps.
  EXPECT_EQ(geometryrun::drawnlimit(1u << 24), 2);
  EXPECT_EQ(geometryrun::drawnlimit(40), geometryrun::maxdrawn);
}

TEST(picture, draws_every_polygon_with_its_wkt_and_the_findings_in_red) {
  geometryrun r;
  rungeometry(r, square, false, 3, 12);
  std::string svg;
  pictures::drawsvg(svg, r);
  EXPECT_EQ(r.id(), "line-12");
  EXPECT_NE(svg.find("id=\"line-12\""), std::string::npos);
  EXPECT_NE(svg.find(">line 12: shrink, 3 steps, OK</text>"), std::string::npos);
  // Start, three steps, final: each polyline carries the writer's WKT.
  std::regex poly("<polyline[^>]*data-wkt=\"([^\"]*)\"");
  std::vector<std::string> wkts;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), poly); it != std::sregex_iterator();
       ++it)
    wkts.push_back((*it)[1]);
  ASSERT_EQ(wkts.size(), 5u);
  EXPECT_EQ(wkts[3], cases::writewkt(square));
  EXPECT_EQ(wkts[4], cases::writewkt(r.last.points.data(), 5));
  EXPECT_EQ(wkts[4], "POLYGON ((0.07500000298023224 0.07500000298023224, "
                     "0.9250000715255737 0.07500000298023224, "
                     "0.9250000715255737 0.9250000715255737, "
                     "0.07500000298023224 0.9250000715255737, "
                     "0.07500000298023224 0.07500000298023224))");
  EXPECT_EQ(count(svg, "#e00000"), 0);  // nothing refused, nothing red

  // The bow-tie: its meeting edges and a cross at (1, 1); the caption says why.
  rungeometry(r, bowtie, true, 2, 3, 2);
  svg.clear();
  pictures::drawsvg(svg, r);
  EXPECT_NE(svg.find("id=\"f2-line-3\""), std::string::npos);
  EXPECT_NE(svg.find(">file 2, line 3: expand, 2 steps, refused at step 1: intersecting edges<"),
            std::string::npos);
  // Of another format, the caption names its place.
  r.place = "cases.xml:case 4 b#ring 2";
  svg.clear();
  pictures::drawsvg(svg, r);
  EXPECT_NE(svg.find(">cases.xml:case 4 b#ring 2: expand, 2 steps, refused at step 1: "
                     "intersecting edges<"),
            std::string::npos);
  r.place.clear();
  const std::size_t marks = svg.find("<g class=\"findings\"");
  ASSERT_NE(marks, std::string::npos);
  const std::string red = svg.substr(marks, svg.find("</g>", marks) - marks);
  EXPECT_NE(red.find("<line x1=\"0\" y1=\"0\" x2=\"2\" y2=\"2\"/>"), std::string::npos) << red;
  EXPECT_NE(red.find("<line x1=\"2\" y1=\"0\" x2=\"0\" y2=\"2\"/>"), std::string::npos) << red;
  EXPECT_EQ(count(red, "<path d=\"M"), 1);

  // A repeated corner gets a ring, an open list a square at each end.
  rungeometry(r, {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}, {0, 0}}, false, 1, 4);
  svg.clear();
  pictures::drawsvg(svg, r);
  EXPECT_EQ(count(svg, "<circle cx=\"2\" cy=\"0\""), 1);
  rungeometry(r, {{0, 0}, {1, 0}, {1, 1}}, false, 1, 5);
  svg.clear();
  pictures::drawsvg(svg, r);
  EXPECT_EQ(count(svg, "<rect x="), 2);  // one at each end
}

// The same picture of a polygon a million times larger: every figure in
// world units scales with it, so the pixels stay the same.
TEST(picture, stroke_widths_follow_the_scale) {
  auto widths = [](const std::vector<fpoint>& pts) {
    geometryrun r;
    r.start(0, 1, true, {pts.data(), static_cast<std::uint32_t>(pts.size())});
    std::string svg;
    pictures::drawpanel(svg, r);
    std::vector<double> w;
    std::regex width("stroke-width=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), width);
         it != std::sregex_iterator(); ++it)
      w.push_back(std::stod((*it)[1]));
    return w;
  };
  std::vector<fpoint> big;
  for (const fpoint& p : square) big.push_back({p.x * 1048576, p.y * 1048576});
  const std::vector<double> small = widths(square), large = widths(big);
  ASSERT_EQ(small.size(), large.size());
  ASSERT_FALSE(small.empty());
  for (std::size_t i = 0; i < small.size(); ++i)
    EXPECT_NEAR(large[i] / small[i], 1048576, 1) << i;
  // 240 pixels for the unit square's side: the final stroke of 2 pixels.
  EXPECT_NEAR(small.back(), 2.0 / 240, 1e-6);
}

class saving : public testsupport::TempFolderTest {};

TEST_F(saving, pictures_and_reports_appear_whole_only_when_closed) {
  const std::string svgpath = dir + "/runs.svg", htmlpath = dir + "/report.html";
  put(svgpath, "old");
  pictures::svgfile svg;
  pictures::reportfile report;
  ASSERT_EQ(svg.open(svgpath), "");
  ASSERT_EQ(report.open(htmlpath, true), "");
  geometryrun r;
  rungeometry(r, square, false, 2, 1);
  r.setexact(0.481);
  svg.add(r);
  report.add(r);
  rungeometry(r, bowtie, false, 2, 2);
  svg.add(r);
  report.add(r);
  // Nothing is in place while the files are written.
  EXPECT_EQ(slurp(svgpath), "old");
  EXPECT_FALSE(std::filesystem::exists(htmlpath));
  ASSERT_EQ(svg.close(), "");
  ASSERT_EQ(report.close(), "");
  const std::string s = slurp(svgpath), h = slurp(htmlpath);
  // The size is patched in at the end: the two pictures one under the other.
  const double height = 2 * pictures::measure(r).height;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(s, m, std::regex("height=\"(\\d+)\" viewBox=\"0 0 388 (\\d+)\"")));
  EXPECT_EQ(std::stod(m[1]), std::ceil(height));
  EXPECT_EQ(std::stod(m[2]), std::ceil(height));
  EXPECT_EQ(count(s, "<g id=\"line-"), 2);
  EXPECT_NE(s.find("<g id=\"line-2\" transform=\"translate(0 "), std::string::npos);
  // The report: one row each, the summary last in the file.
  EXPECT_EQ(count(h, "<tr id=\"row-line-"), 2);
  EXPECT_LT(h.find("row-line-2"), h.find("<section id=\"summary\">"));
  EXPECT_NE(h.find("<th>OK steps</th><td class=\"n\">2</td>"), std::string::npos);
  EXPECT_NE(h.find("<th>refused: 5 intersecting edges</th><td class=\"n\">2</td>"),
            std::string::npos);
  EXPECT_NE(h.find("<td class=\"n\">0.49 ulp</td>"), std::string::npos);  // rounded up
  EXPECT_NE(h.find("<td>edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)</td>"),
            std::string::npos);
  EXPECT_NE(h.find("<code>POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))</code>"), std::string::npos);
  EXPECT_EQ(h.find("<script"), std::string::npos);
  for (const char* elsewhere : {"src=", "href=", "url(", "@import"})
    EXPECT_EQ(h.find(elsewhere), std::string::npos) << elsewhere;
  // No temporary file is left beside them.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(saving, a_failed_or_abandoned_file_leaves_the_old_one_whole) {
  const std::string path = file("keep.svg", "old picture");
  {
    pictures::svgfile svg;
    ASSERT_EQ(svg.open(path), "");
    geometryrun r;
    rungeometry(r, square, true, 1, 1);
    svg.add(r);
  }  // never closed
  EXPECT_EQ(slurp(path), "old picture");
  pictures::reportfile report;
  EXPECT_EQ(report.open(dir + "/no/such/folder/r.html", false),
            "cannot write " + dir + "/no/such/folder/r.html: No such file or directory");
  EXPECT_EQ(report.close(), "cannot write the report: it was not opened");
  EXPECT_EQ(report.open(dir, false), "cannot write " + dir + ": Is a directory");
  cases::outfile full;
  EXPECT_EQ(full.open("/dev/full"), "cannot write /dev/full: not a regular file");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace picturetest
