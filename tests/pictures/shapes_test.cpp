// The findings' shapes, the one list the window's marks and the pictures
// draw: what each kind of finding becomes, in which order, and what gives
// nothing; and the SVG drawing exactly the shapes of its findings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/findings.h"
#include "pictures/picture.h"
#include "pictures/shapes.h"
#include "tests/pictures/support.h"

namespace picturetest {
namespace {

using pictures::shape;
using pictures::shapekind;
using poly_unit::finding;
using poly_unit::findingkind;

// A shape as text, so that a table can say it: "edge 0,0 2,2", "ring 2,0".
std::string said(const shape& s) {
  // %g drops trailing zeros, so 2.0f reads "2" and 0.5f reads "0.5", and the tables can hold the
  // short form.
  auto pt = [](const fpoint& p) {
    char b[64];
    std::snprintf(b, sizeof b, "%g,%g", static_cast<double>(p.x), static_cast<double>(p.y));
    return std::string(b);
  };
  // Only an edge has a second point to print; the other kinds are said by point a alone. The
  // return after the switch is reached only by a value that is none of the named kinds.
  switch (s.kind) {
    case shapekind::dot: return "dot " + pt(s.a);
    case shapekind::ring: return "ring " + pt(s.a);
    case shapekind::openend: return "end " + pt(s.a);
    case shapekind::edge: return "edge " + pt(s.a) + " " + pt(s.b);
    case shapekind::crossing: return "cross " + pt(s.a);
  }
  return "?";
}

std::vector<std::string> saidall(const std::vector<finding>& found, const std::vector<fpoint>& pts) {
  std::vector<std::string> out;
  for (const shape& s :
       pictures::findingshapes(found, {pts.data(), static_cast<std::uint32_t>(pts.size())}))
    out.push_back(said(s));
  return out;
}

// Builds a finding by hand, so that a test can give edge numbers and points the engine need not
// produce itself. Points left out are 0,0.
finding made(findingkind kind, int first, int second = 0, fpoint a = {}, fpoint b = {}) {
  finding f;
  f.kind = kind;
  f.first = first;
  f.second = second;
  f.a = a;
  f.b = b;
  return f;
}

TEST(finding_shapes, each_finding_becomes_its_shapes_with_every_crossing_last) {
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    std::vector<std::string> shapes;
  };
  // Edge n runs from corner n to corner n + 1, counted from 1. In the repeated corner's list,
  // edges 1 and 4, 1 and 5, 2 and 4, 2 and 5 meet at 2,0, and 3 and 5 at 1,1: ten edge texts, then
  // five crosses. An edge in several pairs is listed once for each.
  const Case cases[] = {
      {"a bow tie: both edges, then the cross",
       {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}},
       {"edge 0,0 2,2", "edge 2,0 0,2", "cross 1,1"}},
      {"two points: a dot at each", {{0, 0}, {1, 3}}, {"dot 0,0", "dot 1,3"}},
      {"an open list: a square at each end", {{0, 0}, {1, 0}, {1, 1}}, {"end 0,0", "end 1,1"}},
      {"a repeated corner: its ring, then each pair of edges that meet, then the crosses",
       {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}, {0, 0}},
       {"ring 2,0", "edge 0,0 2,0", "edge 1,1 2,0", "edge 0,0 2,0", "edge 2,0 0,2",
        "edge 2,0 2,2", "edge 1,1 2,0", "edge 2,0 2,2", "edge 2,0 0,2", "edge 2,2 1,1",
        "edge 2,0 0,2", "cross 2,0", "cross 2,0", "cross 2,0", "cross 2,0", "cross 1,1"}},
      {"a clockwise square: the turn, nothing to point at",
       {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}},
       {}},
      {"a valid square: nothing", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The findings come from the engine's own check, and their corner numbers refer to this list,
    // so the same points must go to saidall.
    const std::vector<finding> found =
        poly_unit::polygonfindings(c.pts.data(), static_cast<int>(c.pts.size()));
    EXPECT_EQ(saidall(found, c.pts), c.shapes);
  }
}

TEST(finding_shapes, edges_that_turned_round_and_numbers_outside_the_list) {
  // Four corners make three edges, so 1 to 3 are the valid edge numbers here.
  const std::vector<fpoint> pts = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  const std::vector<finding> found = {
      made(findingkind::turnedround, 2),
      made(findingkind::meetingedges, 1, 3, {0.5f, 0.5f}),
      made(findingkind::turnedround, 0),  // no edge 0
      made(findingkind::turnedround, 4),  // edge 4 would need a fifth corner
      made(findingkind::meetingedges, 3, 9, {2, 2}),
      made(findingkind::signedarea, 0),
      made(findingkind::nonumber, 0),
  };
  // Edge 2 gives the first text, edges 1 and 3 the next two. The pair 3 and 9 keeps edge 3 and its
  // cross at 2,2, though there is no edge 9. Numbers 0 and 4, the area and the nonumber finding
  // give nothing.
  EXPECT_EQ(saidall(found, pts),
            (std::vector<std::string>{"edge 1,0 1,1", "edge 0,0 1,0", "edge 1,1 0,0",
                                      "edge 1,1 0,0", "cross 0.5,0.5", "cross 2,2"}));
  // A crossing carries its own point, so it needs no corner to be looked up.
  EXPECT_TRUE(saidall(found, {}).size() == 2u) << "no corners: the crossings alone";
}

// The picture's red group holds one element per shape, in the list's order.
TEST(finding_shapes, the_svg_draws_exactly_the_shapes_of_its_findings) {
  const std::vector<fpoint> pts = {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {0, 2}, {0, 0}};
  pictures::geometryrun r;
  rungeometry(r, pts, false, 1, 4);
  const std::vector<shape> shapes =
      pictures::findingshapes(r.found, r.last.span());
  // With no shapes expected, a picture without any marks would pass the comparison below.
  ASSERT_FALSE(shapes.empty());
  std::string svg;
  pictures::drawsvg(svg, r);
  const std::size_t from = svg.find("<g class=\"findings\"");
  ASSERT_NE(from, std::string::npos);
  std::vector<std::string> drawn;
  // The scan starts behind the group's own opening tag.
  for (std::size_t at = svg.find('<', svg.find('>', from)); at != std::string::npos;
       at = svg.find('<', at + 1)) {
    const std::string tag = svg.substr(at + 1, svg.find_first_of(" >", at) - at - 1);
    // The end of a nested group must not stop the scan, so /g counts only once enough elements are
    // collected. A surplus element before it is still collected and makes the lists differ.
    if (tag == "/g" && drawn.size() >= shapes.size()) break;
    if (tag == "circle" || tag == "rect" || tag == "line" || tag == "path") drawn.push_back(tag);
  }
  std::vector<std::string> want;
  // Tags alone are compared, in order; a dot and a ring both count as a circle.
  for (const shape& s : shapes)
    want.push_back(s.kind == shapekind::edge       ? "line"
                   : s.kind == shapekind::crossing ? "path"
                   : s.kind == shapekind::openend  ? "rect"
                                                   : "circle");
  EXPECT_EQ(drawn, want);
}

}  // namespace
}  // namespace picturetest
