// The one grammar read without rings and with them, on the texts where the
// two part: each side keeps its own words, at the same place.
#include <gtest/gtest.h>

#include <string>

#include "cases/wkt.h"

namespace {

std::string outcome(const cases::readresult& r) { return r.ok ? "ok" : r.error; }

TEST(wktrings, each_side_keeps_its_words_where_the_grammars_part) {
  struct Case {
    const char* name;
    const char* text;
    long long most;
    const char* plain;  // read without rings, the stepper's limit of `most`
    const char* rings;
  };
  const Case cases[] = {
      {"glued Z tag on a multipolygon", "MULTIPOLYGONZ EMPTY", 100,
       "multi-part geometries are not supported at 1:1", "Z and M coordinates are not supported at 1:1"},
      {"Z tag after a multipolygon", "MULTIPOLYGON Z EMPTY", 100,
       "multi-part geometries are not supported at 1:1", "Z and M coordinates are not supported at 1:14"},
      {"other word glued to a multipolygon", "MULTIPOLYGONX EMPTY", 100,
       "multi-part geometries are not supported at 1:1", "multi-part geometries are not supported at 1:1"},
      {"neither hole nor end after the ring", "POLYGON ((0 0, 1 0, 1 1, 0 0) x", 100, "expected ')' at 1:31",
       "expected ',' or ')' at 1:31"},
      {"the text ends after the ring", "POLYGON ((0 0, 1 0, 1 1, 0 0)", 100, "expected ')' at 1:30",
       "expected ',' or ')' at 1:30"},
      // The caller of the rings read owns its text: a byte order mark there
      // is no part of the grammar.
      {"byte order mark", "\xEF\xBB\xBFPOINT (1 2)", 100, "ok",
       "expected POINT, LINESTRING, POLYGON or MULTIPOLYGON at 1:1"},
      {"one point past the limit", "LINESTRING (0 0, 1 0, 2 0, 3 0)", 3,
       "the geometry holds more than 3 points at 1:28", "the point list holds at most 3 points at 1:28"},
      {"a point past a limit of none", "POINT (1 2)", 0, "the geometry holds more than 0 points at 1:8",
       "the point list holds at most 0 points at 1:8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(cases::readwkt(c.text, cases::stepperlimit(c.most))), c.plain);
    const cases::readresult r = cases::readwktrings(c.text, c.most);
    EXPECT_EQ(outcome(r), c.rings);
    if (!r.ok) {
      EXPECT_TRUE(r.parts.empty());
    }
  }
}

// With rings the lists come as parts, never as points; without them parts
// stay empty.
TEST(wktrings, lists_come_as_parts_only_with_rings) {
  const char* text = "POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 3 3, 1 1))";
  const cases::readresult r = cases::readwktrings(text, 9);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.points.empty());
  ASSERT_EQ(r.parts.size(), 2u);
  EXPECT_EQ(r.parts[0].size(), 4u);
  EXPECT_EQ(r.parts[1].size(), 5u);
  EXPECT_TRUE(r.split);
  const cases::readresult one = cases::readwkt("POLYGON ((0 0, 4 0, 4 4, 0 0))", cases::stepperlimit());
  ASSERT_TRUE(one.ok);
  EXPECT_TRUE(one.parts.empty());
  EXPECT_FALSE(one.split);
  // The second ring's closing point counts against the limit too.
  EXPECT_EQ(cases::readwktrings(text, 8).error, "the point list holds at most 8 points at 1:53");
}

}  // namespace
