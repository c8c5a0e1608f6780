// The formats' names and sniffing, and the two line formats read through
// the common interface.
#include <gtest/gtest.h>

#include <sstream>

#include "readers_support.h"
#include "stepper/sources.h"

namespace {

using readerstest::readall;
using readerstest::summary;
using stepper::inputformat;

TEST(detectformat, first_meaningful_line_decides) {
  struct Case {
    const char* name;
    const char* text;
    inputformat want;
  };
  const Case cases[] = {
      {"empty", "", inputformat::wkt},
      {"wkt", "POLYGON ((0 0, 1 0, 1 1, 0 0))\n", inputformat::wkt},
      {"ewkt", "SRID=4326;POINT (1 2)", inputformat::wkt},
      {"xml declaration", "<?xml version=\"1.0\"?>\n<run>", inputformat::xml},
      {"xml after blanks and bom", "\xEF\xBB\xBF  \n\t<run>", inputformat::xml},
      {"caption", "CAPTION: 1.\nSUBJECTS\n", inputformat::caption},
      {"caption after comments", "# offsets\n\n  CAPTION: x", inputformat::caption},
      {"little endian wkb", "0101000000000000000000F03F0000000000000040\n", inputformat::wkb},
      {"big endian wkb", "00000000013FF00000000000004000000000000000", inputformat::wkb},
      {"wkb after a comment", "# points\n01010000", inputformat::wkb},
      {"hex word but no order flag", "0201000000", inputformat::wkt},
      {"a lone digit", "0\n", inputformat::wkt},
      {"hex glued to other text", "0101zz", inputformat::wkt},
      {"only comments", "# nothing\n#\n", inputformat::wkt},
      {"caption in lower case is no caption", "caption: 1", inputformat::wkt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stepper::detectformat(c.text), c.want);
  }
}

TEST(detectformat, names_round_trip_and_unknown_names_are_none) {
  for (inputformat f : {inputformat::wkt, inputformat::wkb, inputformat::xml, inputformat::caption})
    EXPECT_EQ(stepper::formatnamed(stepper::formatname(f)), f);
  EXPECT_EQ(stepper::formatnamed("WKT"), std::nullopt);
  EXPECT_EQ(stepper::formatnamed(""), std::nullopt);
  EXPECT_EQ(stepper::formatnamed("ewkb"), std::nullopt);
}

TEST(sniff, stops_after_the_first_meaningful_line_and_hands_the_bytes_on) {
  std::istringstream in("# c\n\nPOINT (1 2)\nPOINT (3 4)\n");
  const std::string first = stepper::sniff(in);
  EXPECT_EQ(first, "# c\n\nPOINT (1 2)\n");
  EXPECT_EQ(stepper::detectformat(first), inputformat::wkt);
  // The source reads the sniffed bytes first, then the rest of the stream:
  // line numbers count both.
  auto s = stepper::opensource(stepper::detectformat(first), in, "f.wkt", {}, first);
  stepper::sourceitem it;
  ASSERT_TRUE(s->next(it));
  EXPECT_EQ(it.place, "f.wkt:3");
  ASSERT_TRUE(s->next(it));
  EXPECT_EQ(it.place, "f.wkt:4");
  EXPECT_EQ(it.points.size(), 1u);
  EXPECT_FALSE(s->next(it));
}

TEST(sniff, a_short_input_is_read_whole) {
  std::istringstream in("<run/>");
  EXPECT_EQ(stepper::sniff(in), "<run/>");
}

TEST(sourceitem, error_gives_line_column_and_byte) {
  stepper::sourceitem it;
  it.reason = "unknown WKB geometry type 9";
  it.line = 3;
  it.column = 3;
  it.byte = 1;
  EXPECT_EQ(it.error(), "unknown WKB geometry type 9 at 3:3 (byte 1)");
  it.byte = -1;
  EXPECT_EQ(it.error(), "unknown WKB geometry type 9 at 3:3");
  EXPECT_EQ(it.status(), stepper::statusbadinput);
  it.ok = true;
  EXPECT_EQ(it.status(), 0);
}

TEST(wktlines, places_count_every_line_and_skip_blanks_and_comments) {
  const auto items = readall(inputformat::wkt,
                             "\xEF\xBB\xBFPOINT (1 2)\n"
                             "\n"
                             "   # a comment\n"
                             "LINESTRING (0 0, 1 1)\r\n"
                             "POLYGON ((0 0, 1 0, 1 1, 0 0))");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(summary(items), "t:1 n=1\nt:4 n=2\nt:5 n=4\n");
  EXPECT_FALSE(items[0].ring);
  EXPECT_FALSE(items[1].ring);
  EXPECT_TRUE(items[2].ring);
  EXPECT_FALSE(items[2].srid.has_value());
  EXPECT_EQ(items[0].points[0].x, 1.0f);
  EXPECT_EQ(items[0].points[0].y, 2.0f);
}

TEST(wktlines, refusals_carry_their_line_and_the_reading_goes_on) {
  stepper::sourceoptions o;
  std::istringstream in("POINT (1 2)\nPOINT (1 2\nPOLYGON ((0 0, 1 0, 1 1, 0 0), (0 0, 1 0, 1 1, 0 0))\nPOINT (5 6)\n");
  auto s = stepper::opensource(inputformat::wkt, in, "c.wkt", o);
  std::vector<stepper::sourceitem> items;
  stepper::sourceitem it;
  EXPECT_EQ(s->status(), 0);
  while (s->next(it)) items.push_back(it);
  EXPECT_EQ(summary(items),
            "c.wkt:1 n=1\n"
            "2:11 expected ')'\n"
            "3:30 a polygon with holes is not supported\n"
            "c.wkt:4 n=1\n");
  EXPECT_EQ(items[1].place, "c.wkt:2");
  EXPECT_EQ(items[1].error(), "expected ')' at 2:11");
  EXPECT_EQ(s->status(), stepper::statusbadinput);
}

TEST(wktlines, ewkt_srid_is_kept_and_columns_stay_those_of_the_line) {
  const auto items = readall(inputformat::wkt,
                             "SRID=4326;POINT (1 2)\n"
                             "  srid=-1;LINESTRING (0 0, 1 1)\n"
                             "SRID=3857;POINT (1 2 3)\n"
                             "SRID=x;POINT (1 2)\n"
                             "SRID=12 POINT (1 2)\n"
                             "SRID=99999999999;POINT (1 2)\n"
                             "SRID;POINT (1 2)\n");
  ASSERT_EQ(items.size(), 7u);
  ASSERT_TRUE(items[0].ok);
  EXPECT_EQ(items[0].srid, 4326);
  ASSERT_TRUE(items[1].ok);
  EXPECT_EQ(items[1].srid, -1);
  EXPECT_EQ(summary({items.begin() + 2, items.end()}),
            "3:22 Z and M coordinates are not supported\n"
            "4:6 malformed SRID\n"
            "5:8 expected ';' after the SRID\n"
            "6:6 the SRID is out of range\n"
            "7:1 expected POINT, LINESTRING or POLYGON\n");
}

TEST(wkblines, hex_lines_read_with_their_places_and_refusals) {
  const auto items = readall(inputformat::wkb,
                             "# two points\n"
                             "0101000000000000000000F03F0000000000000040\n"
                             "  00000000013FF00000000000004000000000000000  \n"
                             "0101000000000000000000F03F00000000000000\n"
                             "0101000000000000000000F03F000000000000004\n");
  EXPECT_EQ(summary(items),
            "t:2 n=1\n"
            "t:3 n=1\n"
            "4:41 the WKB is cut short\n"
            "5:41 odd number of hex digits\n");
  EXPECT_EQ(items[1].points[0].x, 1.0f);
  EXPECT_EQ(items[1].points[0].y, 2.0f);
  EXPECT_EQ(items[2].byte, 20);
}

TEST(lines, a_line_over_the_limit_is_refused_at_its_start) {
  stepper::sourceoptions o;
  o.maxpoints = 1;  // the limit is then a little over 1 MiB
  std::string text = "POINT (1 2)\n" + std::string(2 << 20, ' ') + "POINT (1 2)\nPOINT (3 4)\n";
  const auto items = readall(inputformat::wkt, text, o);
  ASSERT_EQ(items.size(), 3u) << summary(items);
  EXPECT_TRUE(items[0].ok);
  EXPECT_FALSE(items[1].ok);
  EXPECT_EQ(items[1].line, 2);
  EXPECT_EQ(items[1].column, 1);
  EXPECT_NE(items[1].reason.find("the line is longer than"), std::string::npos);
  EXPECT_EQ(items[2].place, "t:3");
}

}  // namespace

namespace {

TEST(sources, geometries_carry_where_their_text_starts) {
  struct Case {
    const char* name;
    inputformat format;
    const char* text;
    long long line, column;
  };
  const Case cases[] = {
      {"wkt", inputformat::wkt, "\n   POINT (1 2)", 2, 4},
      {"ewkt", inputformat::wkt, "  SRID=1;POINT (1 2)", 1, 3},
      {"wkb", inputformat::wkb, "# x\n\t0101000000000000000000F03F0000000000000040", 2, 2},
      {"xml", inputformat::xml, "<run><case>\n<a>\n  POINT (1 2)</a></case></run>", 3, 3},
      {"xml hex", inputformat::xml, "<run><case><b>0101000000000000000000F03F0000000000000040</b></case></run>", 1, 15},
      {"caption", inputformat::caption, "CAPTION: 1\nSUBJECTS\n  0,0 1,0 1,1\n", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto items = readall(c.format, c.text);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items[0].ok) << items[0].error();
    EXPECT_EQ(items[0].line, c.line);
    EXPECT_EQ(items[0].column, c.column);
  }
}

// Text too long for one geometry is refused where it starts, without
// being held, and the reading goes on.
TEST(sources, overlong_geometries_in_xml_and_captions) {
  stepper::sourceoptions o;
  o.maxpoints = 1;  // about 1 MiB of text
  const std::string blanks(3 << 20, ' ');
  const auto xml = readall(inputformat::xml,
                           "<run><case>\n<a>" + blanks + "POINT (1 2)</a><b>POINT (3 4)</b></case></run>", o);
  ASSERT_EQ(xml.size(), 2u);
  EXPECT_FALSE(xml[0].ok);
  EXPECT_EQ(xml[0].reason.rfind("the geometry's text is longer than ", 0), 0u) << xml[0].reason;
  EXPECT_EQ(xml[0].line, 2);
  EXPECT_EQ(xml[0].column, 4);
  EXPECT_TRUE(xml[1].ok);
  const auto caption =
      readall(inputformat::caption, "CAPTION: x\nSUBJECTS\n" + blanks + "1,1\n0,0 1,0 1,1\n", o);
  EXPECT_EQ(summary(caption), "3:1 the line is longer than 1048672 bytes\n4:5 the point list holds at most 1 points\n");
}

}  // namespace
