// Polygons with holes and multipolygons taken ring by ring, and the WKT the
// cases module reads read the same with rings as without.
#include <gtest/gtest.h>

#include <cstring>

#include "cases/wkt.h"
#include "readers_support.h"
#include "stepper/rings.h"

namespace {

using readerstest::readall;
using readerstest::summary;
using stepper::inputformat;
using stepper::readers::fpoint;

stepper::sourceoptions withrings() {
  stepper::sourceoptions o;
  o.rings = true;
  return o;
}

// Compares bits, not values, so 0 and -0 count as different. The empty check keeps memcmp away
// from the null pointers an empty vector may return.
bool samepoints(const std::vector<fpoint>& a, const std::vector<fpoint>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(fpoint)) == 0);
}

// One text yields several items, numbered from 1 in the order written. The second ring must also
// match, bit for bit, the same ring read alone as a polygon by the cases module.
TEST(rings, a_polygon_with_holes_gives_each_ring_exterior_first) {
  const char* text = "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 1 2, 2 2, 1 1), (5 5, 5 6, 6 6, 5 5))";
  const auto items = readall(inputformat::wkt, text, withrings());
  EXPECT_EQ(summary(items), "t:1#ring 1 n=5\nt:1#ring 2 n=4\nt:1#ring 3 n=4\n");
  for (const auto& it : items) EXPECT_TRUE(it.ring);
  const cases::readresult hole = cases::readwkt("POLYGON ((1 1, 1 2, 2 2, 1 1))");
  ASSERT_TRUE(hole.ok);
  EXPECT_TRUE(samepoints(items[1].points, hole.points));
}

// Numbering does not restart at each polygon, and an EMPTY polygon takes no number. The ring
// starting at 10 10 is therefore ring 3, after the two rings of the first polygon.
TEST(rings, multipolygon_rings_count_across_the_polygons) {
  const char* text =
      "MULTIPOLYGON (((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 1)), EMPTY, ((10 10, 11 10, 11 11, 10 10)))";
  const auto items = readall(inputformat::wkt, text, withrings());
  EXPECT_EQ(summary(items), "t:1#ring 1 n=4\nt:1#ring 2 n=4\nt:1#ring 3 n=4\n");
  EXPECT_EQ(items[2].points[0].x, 10.0f);
}

TEST(rings, what_holds_one_ring_or_none) {
  struct Case {
    const char* name;
    const char* text;
    const char* want;
  };
  // The #ring suffix depends on the kind of geometry as well as the count: a polygon with one ring
  // goes without it, a multipolygon with one ring has it. A geometry with no rings still gives one
  // item, with zero points.
  const Case cases[] = {
      {"polygon without holes keeps its place", "POLYGON ((0 0, 1 0, 1 1, 0 0))", "t:1 n=4\n"},
      {"a multipolygon of one ring is still split", "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))",
       "t:1#ring 1 n=4\n"},
      {"multipolygon empty", "MULTIPOLYGON EMPTY", "t:1 n=0\n"},
      {"empty polygons only", "MULTIPOLYGON (EMPTY, EMPTY)", "t:1 n=0\n"},
      {"point", "POINT (1 2)", "t:1 n=1\n"},
      {"line", "LINESTRING (0 0, 1 1)", "t:1 n=2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summary(readall(inputformat::wkt, c.text, withrings())), c.want);
  }
}

// Column 30 is the comma after the exterior ring, the first sign of a hole. A multipolygon is
// refused at its keyword, even with a single ring, and each line is refused on its own.
TEST(rings, without_rings_holes_and_multipolygons_are_refused_as_before) {
  const auto items = readall(inputformat::wkt,
                             "POLYGON ((0 0, 1 0, 1 1, 0 0), (0 0, 1 0, 1 1, 0 0))\n"
                             "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))\n");
  EXPECT_EQ(summary(items),
            "1:30 a polygon with holes is not supported\n"
            "2:1 multi-part geometries are not supported\n");
}

// A bad ring refuses the whole geometry: the sound exterior ring ahead of a bad hole gives no
// item. Only the refusal comes out.
TEST(rings, refusals_inside_rings_name_their_place) {
  struct Case {
    const char* name;
    const char* text;
    const char* want;
  };
  // An unclosed ring is reported at its last point, column 48 in the first case, but a ring that
  // is too short at its closing bracket, column 46. Text of blanks alone gives neither an item nor
  // a refusal.
  const Case cases[] = {
      {"hole not closed", "POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 2))",
       "1:48 the polygon ring is not closed\n"},
      {"hole too short", "POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 1 1))",
       "1:46 a polygon ring needs at least 4 points\n"},
      {"second polygon unclosed bracket", "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((0 0, 1 0, 1 1, 0 0)",
       "1:60 expected ',' or ')'\n"},
      {"z tag", "MULTIPOLYGON Z (((0 0 0, 1 0 0, 1 1 0, 0 0 0)))", "1:14 Z and M coordinates are not supported\n"},
      {"glued m tag", "MULTIPOLYGONM EMPTY", "1:1 Z and M coordinates are not supported\n"},
      {"third number", "POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1 1, 2 1, 2 2, 1 1))",
       "1:37 Z and M coordinates are not supported\n"},
      {"multilinestring", "MULTILINESTRING ((0 0, 1 1))", "1:1 multi-part geometries are not supported\n"},
      {"collection", "GEOMETRYCOLLECTION EMPTY", "1:1 multi-part geometries are not supported\n"},
      {"unknown word", "TRIANGLE ((0 0, 1 0, 1 1, 0 0))",
       "1:1 expected POINT, LINESTRING, POLYGON or MULTIPOLYGON\n"},
      {"trailing text", "POLYGON ((0 0, 1 0, 1 1, 0 0)) x", "1:32 expected the end of the text\n"},
      {"bad number in a hole", "POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 1e99 2, 1 1))",
       "1:43 number too large for a single\n"},
      {"empty text", "   \t", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summary(readall(inputformat::wkt, c.text, withrings())), c.want);
  }
}

// The limit holds for the sum over the rings, not for each one. Two rings of 4 just reach 8; with
// a hole of 5 the ninth point, at column 53, is refused, and the exterior ring is not given
// either.
TEST(rings, the_points_limit_counts_every_ring) {
  stepper::sourceoptions o = withrings();
  o.maxpoints = 8;
  const auto ok = readall(inputformat::wkt, "POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 1))", o);
  EXPECT_EQ(summary(ok), "t:1#ring 1 n=4\nt:1#ring 2 n=4\n");
  const auto over = readall(inputformat::wkt, "POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 3 3, 1 1))", o);
  EXPECT_EQ(summary(over), "1:53 the point list holds at most 8 points\n");
}

// The SRID is written once, before the geometry, and must be copied to each ring's item.
TEST(rings, ewkt_srid_goes_with_every_ring) {
  const auto items =
      readall(inputformat::wkt, "SRID=25832;POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 1))", withrings());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].srid, 25832);
  EXPECT_EQ(items[1].srid, 25832);
}

// Whatever the cases module reads (one ring or none), the ring reader reads
// to the same bits, and refuses with the same words at the same place.
TEST(rings, agrees_with_the_cases_reader_on_single_geometries) {
  // The list mixes accepted and refused texts: odd but valid number forms, empties, rings not
  // closed or too short, values outside a single's range, and Z or M tags.
  const char* texts[] = {
      "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))",
      "polygon((0.1 1e-3,4000000.25 -0,.5 1.,0.1 1e-3))",
      "LINESTRING (0 0, 2.5 0, 2.5 -1.25)",
      "LINESTRING (0 0, 1 0, 1 1, 0 0)",
      "POINT (0.25 -3)",
      "POINT EMPTY",
      "POLYGON EMPTY",
      "POLYGON ((0 0, 1 0, 1 1, 0 1))",
      "POLYGON ((0 0, 1 0, 0 0))",
      "LINESTRING (1 1)",
      "POINT (1 2",
      "POINT (1 1.2.3)",
      "POINT (1e39 0)",
      "POINT (1e-50 0)",
      "POINT (nan 0)",
      "POINT (-inf 0)",
      "POINT Z (1 2 3)",
      "POINTM (1 2)",
      "LINESTRING EMPTY extra",
      "LINESTRING (0 0,, 1 1)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const cases::readresult want = cases::readwkt(text);
    const auto got = readall(inputformat::wkt, text, withrings());
    // Each text must give exactly one item, good or refused, before got[0] is looked at.
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].ok, want.ok);
    if (want.ok) {
      // With rings asked for, a lone geometry still has no #ring suffix.
      EXPECT_EQ(got[0].place, "t:1");
      EXPECT_TRUE(samepoints(got[0].points, want.points));
    } else {
      EXPECT_EQ(got[0].reason, want.reason);
      EXPECT_EQ(got[0].line, want.line);
      EXPECT_EQ(got[0].column, want.column);
    }
  }
}

TEST(rings, positions_shift_to_where_the_text_starts) {
  using stepper::readers::textat;
  // A text that starts at 7:12 of its file, a refusal on its second line.
  const auto p = stepper::readers::readwkttext("POLYGON ((0 0, 1 0,\n 1 1, 0 0), x)", textat{7, 12}, withrings());
  ASSERT_FALSE(p.ok);
  EXPECT_EQ(p.reason, "expected '('");
  EXPECT_EQ(p.at.line, 8);
  EXPECT_EQ(p.at.column, 13);
  // Here the x is on the first line at column 10, and a start at column 12 adds 11, giving 21.
  const auto q = stepper::readers::readwkttext("POINT (1 x)", textat{7, 12}, {});
  EXPECT_EQ(q.at.line, 7);
  EXPECT_EQ(q.at.column, 21);
}

}  // namespace
