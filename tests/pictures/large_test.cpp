// Large polygons in pictures: drawn at the picture's resolution, covering
// the same pixels as every corner would, carrying their place instead of
// their WKT, in a size bounded by the picture's area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pictures/picture.h"

namespace picturetest {
namespace {

using poly_unit::cornerspan;
using poly_unit::fpoint;

cornerspan spanof(const std::vector<fpoint>& p) {
  return {p.data(), static_cast<std::uint32_t>(p.size())};
}

// A grid of 361 x 241 pixels over the box [0, 360/s] x [0, 240/s].
pictures::pixelgrid gridfor(double scale) {
  pictures::pixelgrid g;
  g.scale = scale;
  g.minx = 0;
  g.maxy = 240 / scale;
  g.width = 361;
  g.height = 241;
  return g;
}

// Shapes of n corners that fill the box of a grid of the given scale.
std::vector<fpoint> shape(const std::string& kind, std::uint32_t n, double scale) {
  std::vector<fpoint> p;
  const double w = 360 / scale, h = 240 / scale;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> step(-1, 1);
  double x = w / 2, y = h / 2;
  for (std::uint32_t k = 0; k + 1 < n; ++k) {
    const double t = static_cast<double>(k) / (n - 1);
    if (kind == "walk") {
      // A random walk kept in the box: a country's outline at a coarse look.
      x = std::fmin(w, std::fmax(0, x + step(rng) * w / 300));
      y = std::fmin(h, std::fmax(0, y + step(rng) * h / 300));
      p.push_back({static_cast<float>(x), static_cast<float>(y)});
    } else if (kind == "spiral") {
      const double a = t * 6.283185307179586 * 60, r = 0.5 * t;
      p.push_back({static_cast<float>(w / 2 + r * w * std::cos(a)),
                   static_cast<float>(h / 2 + r * h * std::sin(a))});
    } else {  // "circle": a fine, smooth outline
      const double a = t * 6.283185307179586;
      p.push_back({static_cast<float>(w / 2 + 0.45 * w * std::cos(a)),
                   static_cast<float>(h / 2 + 0.45 * h * std::sin(a))});
    }
  }
  p.push_back(p.front());
  return p;
}

// The pixels the drawn path of a <path> of runs covers: "Mi jhL" each.
std::vector<std::uint8_t> runsof(const std::string& svg, const pictures::pixelgrid& g) {
  std::vector<std::uint8_t> px(std::size_t{g.width} * g.height, 0);
  const std::size_t d = svg.find(" d=\"");
  if (d == std::string::npos) return px;
  const char* c = svg.c_str() + d + 4;
  while (*c == 'M') {
    char* end = nullptr;
    const long i = std::strtol(c + 1, &end, 10);
    const long j = std::strtol(end + 1, &end, 10);
    const long len = std::strtol(end + 1, &end, 10);  // after the 'h'
    for (long k = 0; k <= len; ++k) px[static_cast<std::size_t>(j) * g.width + i + k] = 1;
    c = end;
  }
  return px;
}

TEST(large_polygons, are_drawn_at_the_pictures_resolution_within_its_area) {
  struct Case {
    const char* kind;
    std::uint32_t corners;
    double scale;
    const char* element;  // what they come out as
    std::size_t mostbytes;
  };
  const Case cases[] = {
      {"circle", 20000, 1, "<polyline", 100000},
      {"circle", 1000000, 1e-3, "<polyline", 100000},
      {"spiral", 1000000, 1, "<path", 1000000},
      {"walk", 1000000, 0.01, "<path", 1000000},
      {"walk", 100000, 3, "<path", 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " of " + std::to_string(c.corners));
    const std::vector<fpoint> p = shape(c.kind, c.corners, c.scale);
    const pictures::pixelgrid g = gridfor(c.scale);
    std::string out;
    pictures::drawpolygon(out, spanof(p), g, {"final", "#0000ff", 2}, "big.wkt:12");
    EXPECT_EQ(out.rfind(c.element, 0), 0u) << out.substr(0, 80);
    EXPECT_LE(out.size(), c.mostbytes);
    EXPECT_NE(out.find(" class=\"final\""), std::string::npos);
    EXPECT_NE(out.find(" data-source=\"big.wkt:12\""), std::string::npos);
    EXPECT_EQ(out.find("data-wkt"), std::string::npos);
    const std::vector<std::uint8_t> all = pictures::coveredpixels(spanof(p), g);
    if (std::string(c.element) == "<path") {
      // The runs are exactly the pixels every segment passes through.
      EXPECT_TRUE(runsof(out, g) == all);
      continue;
    }
    // The merged corners cover the same pixels, the ends kept.
    const std::vector<std::uint32_t> kept = pictures::mergedcorners(spanof(p), g);
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept.front(), 0u);
    EXPECT_EQ(kept.back(), c.corners - 1);
    std::vector<fpoint> merged;
    for (std::uint32_t k : kept) merged.push_back(p[k]);
    EXPECT_LT(merged.size(), p.size() / 4);
    EXPECT_TRUE(pictures::coveredpixels(spanof(merged), g) == all);
  }
}

TEST(large_polygons, keep_every_corner_and_the_wkt_up_to_ten_thousand) {
  const pictures::pixelgrid g = gridfor(1);
  const std::vector<fpoint> at = shape("circle", pictures::exactcorners, 1);
  const std::vector<fpoint> over = shape("circle", pictures::exactcorners + 1, 1);
  std::string small, large;
  pictures::drawpolygon(small, spanof(at), g, {"start", "#303030", 1.5}, "here");
  pictures::drawpolygon(large, spanof(over), g, {"start", "#303030", 1.5}, "here");
  EXPECT_NE(small.find(" data-wkt=\"POLYGON (("), std::string::npos);
  EXPECT_EQ(small.find("data-source"), std::string::npos);
  const std::size_t commas = static_cast<std::size_t>(
      std::count(small.begin() + static_cast<long>(small.find(" points=")), small.end(), ','));
  EXPECT_EQ(commas, at.size());
  EXPECT_EQ(large.find("data-wkt"), std::string::npos);
  EXPECT_NE(large.find(" data-source=\"here\""), std::string::npos);
  EXPECT_LT(large.size(), small.size() / 4);
  // A place is escaped like any attribute; a polygon with a point that is
  // no number is not drawn at all.
  std::string odd;
  pictures::drawpolygon(odd, spanof(over), g, {}, "a \"b\" & <c>");
  EXPECT_NE(odd.find(" data-source=\"a &quot;b&quot; &amp; &lt;c&gt;\""), std::string::npos);
  std::vector<fpoint> bad = over;
  bad[5].x = std::nanf("");
  odd.clear();
  pictures::drawpolygon(odd, spanof(bad), g, {}, "x");
  EXPECT_EQ(odd, "");
}

TEST(large_polygons, the_steps_of_a_large_polygon_take_the_room_of_one) {
  const pictures::pixelgrid g = gridfor(1);
  // 200 kept steps of a spiral of 20,000 corners, each a little larger,
  // between two small polygons.
  std::vector<std::vector<fpoint>> rings;
  rings.push_back({{1, 1}, {3, 1}, {3, 3}, {1, 1}});
  for (int k = 0; k < 200; ++k) {
    std::vector<fpoint> p = shape("spiral", 20000, 1);
    for (fpoint& q : p) q = {q.x * (0.5f + k / 400.0f), q.y * (0.5f + k / 400.0f)};
    rings.push_back(p);
  }
  rings.push_back({{5, 5}, {7, 5}, {7, 7}, {5, 5}});
  std::vector<cornerspan> spans;
  for (const auto& r : rings) spans.push_back(spanof(r));
  std::string out;
  pictures::drawpolygons(out, spans, g, {"", nullptr, 0.6}, "many:3");
  // The small ones first, each as ever; then one path of every large one's pixels.
  std::string first, last;
  pictures::drawpolygon(first, spans.front(), g, {"", nullptr, 0.6}, "many:3");
  pictures::drawpolygon(last, spans.back(), g, {"", nullptr, 0.6}, "many:3");
  EXPECT_EQ(out.rfind(first + last + "<path", 0), 0u);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
  EXPECT_LE(out.size(), 600000u);
  std::vector<std::uint8_t> all(std::size_t{g.width} * g.height, 0);
  for (std::size_t k = 1; k + 1 < spans.size(); ++k) {
    const std::vector<std::uint8_t> one = pictures::coveredpixels(spans[k], g);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] |= one[i];
  }
  EXPECT_TRUE(runsof(out, g) == all);
  // One large polygon alone is drawn as drawpolygon draws it.
  std::string one, alone;
  pictures::drawpolygons(one, {spans[1]}, g, {"", nullptr, 0.6}, "x");
  pictures::drawpolygon(alone, spans[1], g, {"", nullptr, 0.6}, "x");
  EXPECT_EQ(one, alone);
}

TEST(large_polygons, covered_pixels_are_those_each_segment_passes_through) {
  const pictures::pixelgrid g = gridfor(1);  // one world unit a pixel, y down from 240
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    std::vector<std::pair<int, int>> pixels;  // (across, down)
  };
  const Case cases[] = {
      {"one point", {{3.5f, 236.5f}}, {{3, 3}}},
      {"across", {{0.5f, 239.5f}, {3.5f, 239.5f}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"down a column", {{2.5f, 239.5f}, {2.5f, 237.5f}}, {{2, 0}, {2, 1}, {2, 2}}},
      {"slanted", {{0.5f, 239.5f}, {2.5f, 238.5f}}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
      {"backwards", {{2.5f, 238.5f}, {0.5f, 239.5f}}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
      {"kept on the grid", {{-50, 300}, {0.5f, 239.5f}}, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> px = pictures::coveredpixels(spanof(c.pts), g);
    std::vector<std::uint8_t> want(px.size(), 0);
    for (const auto& ij : c.pixels)
      want[static_cast<std::size_t>(ij.second) * g.width + static_cast<std::size_t>(ij.first)] = 1;
    EXPECT_TRUE(px == want);
  }
}

}  // namespace
}  // namespace picturetest
