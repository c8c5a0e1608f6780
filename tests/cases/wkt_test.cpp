// The point list as WKT text: the exact texts written, what is read back,
// every refusal with its position, and random round trips bit for bit.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cases/wkt.h"

namespace {

using cases::fpoint;

// Checks the WKT writer and reader against fixed texts and against each other. Tables of named
// cases pin the exact text, list or refusal, and the last test sends generated lists through
// writewkt, readwkt and writewkt again. Lists read back are compared through listbits as 32-bit
// patterns, because == on floats takes -0 for 0. The conversions copy bytes with memcpy, which is
// defined where reading through a cast pointer is not.
std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
// The inverse of bits, for values easier to name by pattern than by decimal: 0x3F800001 is the
// single just above 1.
float frombits(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// The lists as bit patterns, so that -0 and 0 differ and a failure shows them.
std::vector<std::uint32_t> listbits(const std::vector<fpoint>& pts) {
  // Each point gives two entries, x then y, so a difference at index 5 is the y of the third
  // point.
  std::vector<std::uint32_t> out;
  for (const fpoint& p : pts) {
    out.push_back(bits(p.x));
    out.push_back(bits(p.y));
  }
  return out;
}

const float big = std::numeric_limits<float>::max();
// denorm_min is the smallest subnormal, about 1.4e-45; min() would be the smallest normal single,
// about 1.2e-38.
const float tiny = std::numeric_limits<float>::denorm_min();

TEST(wkt_write, each_form_exactly_as_stored) {
  struct Case {
    const char* name;
    std::vector<fpoint> pts;
    const char* text;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"no points", {}, "LINESTRING EMPTY"},
      {"one point", {{1.5f, -2}}, "POINT (1.5 -2)"},
      {"two points", {{0, 0}, {1, 0}}, "LINESTRING (0 0, 1 0)"},
      {"three points closed stay a line", {{0, 0}, {1, 0}, {0, 0}}, "LINESTRING (0 0, 1 0, 0 0)"},
      {"closed square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
       "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))"},
      {"open square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "LINESTRING (0 0, 1 0, 1 1, 0 1)"},
      {"-0 does not close a ring that starts at 0", {{0, 0}, {1, 0}, {1, 1}, {-0.0f, 0}},
       "LINESTRING (0 0, 1 0, 1 1, -0 0)"},
      {"stepped corners keep every bit to double precision", {{0.025f, 0.975f}, {-0.025f, 1.025f}},
       "LINESTRING (0.02500000037252903 0.9750000238418579, -0.02500000037252903 1.024999976158142)"},
      {"binary fractions stay short", {{12.75f, -0.5f}, {500000.5f, 4000000.25f}},
       "LINESTRING (12.75 -0.5, 500000.5 4000000.25)"},
      {"the extremes of the single", {{big, -big}, {tiny, -tiny}},
       "LINESTRING (3.4028234663852886e+38 -3.4028234663852886e+38, 1.401298464324817e-45 "
       "-1.401298464324817e-45)"},
      {"non-finite values shown as they are", {{nan, inf}, {-inf, 0}}, "LINESTRING (nan inf, -inf 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cases::writewkt(c.pts), c.text);
    EXPECT_EQ(cases::writewkt(c.pts.data(), static_cast<int>(c.pts.size())), c.text);
  }
  // Any number of points is written; a negative count is a fault of the caller.
  std::vector<fpoint> many;
  for (int i = 0; i < 41; ++i) many.push_back(fpoint{static_cast<float>(i), 0});
  const std::string text = cases::writewkt(many);
  EXPECT_EQ(text.substr(0, 26), "LINESTRING (0 0, 1 0, 2 0,");
  EXPECT_EQ(text.substr(text.size() - 13), ", 39 0, 40 0)");
  EXPECT_EQ(cases::writewkt(many.data(), 41), text);
  try {
    cases::writewkt(many.data(), -1);
    ADD_FAILURE() << "a negative count was written";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "negative point count -1");
  }
}

// Every finite single is written so that a reader in double precision gets
// the single's exact value, with no digit more than that needs; a number a
// few bits long (every position of the window's grid) is as short as the
// single's own shortest decimal.
TEST(wkt_write, numbers_read_back_exactly_in_double_precision) {
  std::mt19937 rng(20270103);
  std::uniform_int_distribution<std::uint32_t> any;
  for (int i = 0; i < 200000; ++i) {
    float f;
    do f = frombits(any(rng));
    while (!std::isfinite(f));
    const std::string text = cases::wktnumber(f);
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), static_cast<double>(f)) << text;
    // One digit fewer, rounded either way, is another double.
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, e);
    if (digits.find('.') != std::string::npos && digits.size() > 3) {
      digits.pop_back();
      const std::string rest = e == std::string::npos ? "" : text.substr(e);
      ASSERT_NE(std::strtod((digits + rest).c_str(), nullptr), static_cast<double>(f)) << text;
    }
  }
  const float few[] = {0, 0.25f, -0.75f, 12.5f, 1000.125f, -3.0f / 64, 500000.5f, 4000000.25f, 1e10f};
  const char* const texts[] = {"0", "0.25", "-0.75", "12.5", "1000.125", "-0.046875", "500000.5",
                               "4000000.25", "1e+10"};
  for (std::size_t i = 0; i < sizeof few / sizeof few[0]; ++i) EXPECT_EQ(cases::wktnumber(few[i]), texts[i]);
  for (int k = -4000; k <= 4000; ++k) {
    const float grid = static_cast<float>(k) / 4;  // a grid position in world units
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, grid);
    ASSERT_EQ(cases::wktnumber(grid), std::string(buf, r.ptr));
  }
  EXPECT_EQ(cases::wktnumber(-0.0f), "-0");
}

TEST(wkt_read, accepted_texts_and_their_lists) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<fpoint> pts;
  };
  // The closing point stays in the list, so a square has five points. The list does not keep the
  // type word: a polygon and a closed line read back the same.
  const std::vector<fpoint> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  // The last case catches rounding twice. Its second number lies just below the midpoint between
  // 0x3F800001 and 0x3F800002. Read as a double first it would become that midpoint, and the tie
  // would then go to the even 0x3F800002; rounded once it gives 0x3F800001.
  const Case cases[] = {
      {"line empty", "LINESTRING EMPTY", {}},
      {"polygon empty, lower case", "polygon empty", {}},
      {"point empty", "Point Empty", {}},
      {"point", "POINT (1.5 -2)", {{1.5f, -2}}},
      {"polygon", "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))", square},
      {"closed line is the same list", "LINESTRING (0 0, 1 0, 1 1, 0 1, 0 0)", square},
      {"no blanks around brackets and commas", "polygon((0 0,1 0,1 1,0 1,0 0))", square},
      {"any white space, over lines", "\t POLYGON\r\n(\n( 0\t0 ,1 0,\v1 1 ,0  1,\f0 0 ) )\r\n", square},
      {"comment lines around", "# saved polygon\n  # indented comment\nPOINT (1 2)\n# end\n",
       {{1, 2}}},
      {"number forms", "LINESTRING (+3e-2 .5, 1. -0.0, 2E1 -1e+0, 0.000 1000e-3)",
       {{0.03f, 0.5f}, {1, -0.0f}, {20, -1}, {0, 1}}},
      {"the extremes of the single", "LINESTRING (3.4028235e+38 -3.4028235e38, 1e-45 -1.4e-45)",
       {{big, -big}, {tiny, -tiny}}},
      {"byte order mark", "\xEF\xBB\xBFPOINT (1 2)", {{1, 2}}},
      {"a subnormal that is not the smallest", "POINT (1e-40 0)", {{1e-40f, 0}}},
      {"zero with a huge exponent is still zero", "POINT (0e99999999999 -0e-99999)",
       {{0, -0.0f}}},
      {"long decimals round once, to the nearest single",
       "POINT (0.1000000000000000055511151231257827 1.0000001788139343261718749)",
       {{0.1f, frombits(0x3F800001)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cases::readresult r = cases::readwkt(c.text);
    ASSERT_TRUE(r.ok) << r.error;
    // Compared by bits, so a "-0.0" in the text has to come back as -0.
    EXPECT_EQ(listbits(r.points), listbits(c.pts));
    EXPECT_EQ(r.error, "");
  }
}

TEST(wkt_read, refusals_name_the_reason_and_where) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  std::string fortyone = "LINESTRING (";
  for (int i = 0; i < 41; ++i) fortyone += (i ? ", " : "") + std::to_string(i) + " 0";
  fortyone += ")";
  const Case cases[] = {
      {"missing comma", "LINESTRING (0 0, 1 0, 1 1 ]", "expected ',' or ')' at 1:27"},
      {"unknown type", "CIRCLE (0 0, 1)", "expected POINT, LINESTRING or POLYGON at 1:1"},
      {"no type", "(0 0)", "expected POINT, LINESTRING or POLYGON at 1:1"},
      {"nothing", "", "the text holds no geometry at 1:1"},
      {"only comments", "# nothing here\n\n", "the text holds no geometry at 3:1"},
      {"multi polygon", "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))",
       "multi-part geometries are not supported at 1:1"},
      {"collection", "  GeometryCollection (POINT (1 2))",
       "multi-part geometries are not supported at 1:3"},
      {"Z tag", "POINT Z (1 2 3)", "Z and M coordinates are not supported at 1:7"},
      {"M tag", "LINESTRING M (1 2 3, 4 5 6)", "Z and M coordinates are not supported at 1:12"},
      {"ZM word", "POLYGONZM ((0 0 0 0))", "Z and M coordinates are not supported at 1:1"},
      {"third coordinate", "POINT (1 2 3)", "Z and M coordinates are not supported at 1:12"},
      {"hole", "POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 1))",
       "a polygon with holes is not supported at 1:30"},
      {"ring not closed", "POLYGON ((0 0, 1 0, 1 1, 0 1))", "the polygon ring is not closed at 1:26"},
      {"ring closed only by -0 == 0", "POLYGON ((0 0, 1 0, 1 1, -0 0))",
       "the polygon ring is not closed at 1:26"},
      {"ring of three", "POLYGON ((0 0, 1 0, 0 0))", "a polygon ring needs at least 4 points at 1:24"},
      {"line of one", "LINESTRING (1 2)", "a line needs at least 2 points at 1:16"},
      {"forty-one points", fortyone,
       "the point list holds at most 40 points (this one has 41; marendo-step takes it) at 1:243"},
      {"infinity", "POINT (inf 0)", "the coordinate is not a finite number at 1:8"},
      {"negative NaN", "POINT (0 -nan)", "the coordinate is not a finite number at 1:10"},
      {"overflow", "POINT (1e39 0)", "number too large for a single at 1:8"},
      {"just past the largest single", "POINT (0 -3.4028236e38)",
       "number too large for a single at 1:10"},
      {"huge exponent", "POINT (1e99999999999999999999 0)", "number too large for a single at 1:8"},
      {"underflow to zero", "POINT (1e-50 0)", "number too small for a single at 1:8"},
      {"below half the smallest subnormal", "POINT (0 7e-46)", "number too small for a single at 1:10"},
      {"two points in a number", "POINT (1.2.3 0)", "malformed number at 1:8"},
      {"exponent without digits", "POINT (1e 0)", "malformed number at 1:8"},
      {"double sign", "POINT (--1 0)", "malformed number at 1:8"},
      {"letters after digits", "POINT (12abc 0)", "malformed number at 1:8"},
      {"a lone point", "POINT (. 0)", "malformed number at 1:8"},
      {"comma inside a point", "POINT (1,2)", "expected a number at 1:9"},
      {"word for a number", "POINT (x 2)", "expected a number at 1:8"},
      {"missing bracket", "POINT 1 2", "expected EMPTY or '(' at 1:7"},
      {"other word for EMPTY", "LINESTRING NONE", "expected EMPTY or '(' at 1:12"},
      {"point not closed", "POINT (1 2", "expected ')' at 1:11"},
      {"polygon without inner bracket", "POLYGON (0 0, 1 0, 1 1, 0 0)", "expected '(' at 1:10"},
      {"polygon not closed", "POLYGON ((0 0, 1 0, 1 1, 0 0)", "expected ')' at 1:30"},
      {"columns count after a byte order mark", "\xEF\xBB\xBFPOINT (1 2", "expected ')' at 1:11"},
      {"a byte order mark inside the text", "POINT (1 2)\n\xEF\xBB\xBFPOINT (3 4)",
       "expected the end of the text at 2:1"},
      {"trailing text", "POINT (1 2) x", "expected the end of the text at 1:13"},
      {"no comment after a geometry", "POINT (1 2) # note", "expected the end of the text at 1:13"},
      {"second geometry", "POINT (1 2)\nPOINT (3 4)", "expected the end of the text at 2:1"},
      {"the open ring's last point is named on its own line",
       "POLYGON ((0 0, 1 0,\n  1 1, 0 1\n  )\n)", "the polygon ring is not closed at 2:8"},
      {"position on a later line", "# header\nLINESTRING (0 0,\n  1 0,\n  1 1 1)",
       "Z and M coordinates are not supported at 4:7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cases::readresult r = cases::readwkt(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.points.empty());
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.error, r.reason + " at " + std::to_string(r.line) + ":" + std::to_string(r.column));
  }
}

// A Z, M or ZM tag glued to the type word, a tag after it, or a third
// number: one refusal, at the tag or the number.
TEST(wkt_read, z_and_m_tags_by_one_rule) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Glued tags are named at the start of the word and separate ones at the tag. Only Z, M and ZM
  // count: MZ is just a word where EMPTY or a bracket should stand.
  const Case cases[] = {
      {"POINTM (1 2 3)", "Z and M coordinates are not supported at 1:1"},
      {"linestringz (1 2 3, 4 5 6)", "Z and M coordinates are not supported at 1:1"},
      {"point zm (1 2 3 4)", "Z and M coordinates are not supported at 1:7"},
      {"POLYGON M EMPTY", "Z and M coordinates are not supported at 1:9"},
      {"LINESTRING (0 0 ,1 0 -1)", "Z and M coordinates are not supported at 1:22"},
      {"POINT (1 2 z)", "Z and M coordinates are not supported at 1:12"},
      // Not tags: other suffixes and words are what they are.
      {"POINTS (1 2)", "expected POINT, LINESTRING or POLYGON at 1:1"},
      {"POINTZZ (1 2)", "expected POINT, LINESTRING or POLYGON at 1:1"},
      {"POINT MZ (1 2)", "expected EMPTY or '(' at 1:7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cases::readwkt(c.text).error, c.error);
  }
}

TEST(wkt_read, texts_over_one_megabyte_are_refused_whole) {
  // 11 is the length of "POINT (1 2)", which brings the text exactly to the limit. With the
  // geometry at the very end, reading it shows that the last byte is still taken.
  std::string text(cases::maxtextbytes - 11, ' ');
  text += "POINT (1 2)";
  ASSERT_EQ(text.size(), cases::maxtextbytes);
  EXPECT_TRUE(cases::readwkt(text).ok);

  text.insert(0, " ");
  const cases::readresult r = cases::readwkt(text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "the text is larger than 1 MB");
  EXPECT_EQ(r.line, 0);
  const std::vector<cases::wktline> lines = cases::readwktlines(text);
  // The refusal comes as one entry and not as an empty list, which would look like a text without
  // geometries.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].result.error, "the text is larger than 1 MB");
}

TEST(wkt_lines, one_geometry_per_line_with_its_line_number) {
  const std::string text =
      "# three geometries\n"
      "POINT (1 2)\n"
      "\n"
      "   \t\r\n"
      "  # indented comment\n"
      "linestring (0 0, 1 1)\r\n"
      "POINT (1 2\n"
      "POLYGON ((0 0, 1 0, 1 1, 0 0))";
  const std::string bom = "\xEF\xBB\xBF";
  const std::vector<cases::wktline> lines = cases::readwktlines(text);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].line, 2);
  EXPECT_TRUE(lines[0].result.ok);
  EXPECT_EQ(listbits(lines[0].result.points), listbits({{1, 2}}));
  EXPECT_EQ(lines[1].line, 6);
  EXPECT_TRUE(lines[1].result.ok);
  EXPECT_EQ(listbits(lines[1].result.points), listbits({{0, 0}, {1, 1}}));
  // A geometry cannot go on to the next line here.
  EXPECT_EQ(lines[2].line, 7);
  // Column 11 is one past the ten characters of "POINT (1 2", and the line is that of the whole
  // text.
  EXPECT_EQ(lines[2].result.error, "expected ')' at 7:11");
  // A refused line does not stop the reading, and the last line needs no line break.
  EXPECT_EQ(lines[3].line, 8);
  EXPECT_TRUE(lines[3].result.ok);
  EXPECT_EQ(lines[3].result.points.size(), 4u);

  const std::vector<cases::wktline> withbom = cases::readwktlines(bom + text);
  ASSERT_EQ(withbom.size(), 4u);
  EXPECT_EQ(withbom[0].line, 2);
  EXPECT_EQ(withbom[2].result.error, "expected ')' at 7:11");
  // Here the geometry shares its line with the byte order mark. Were the mark's three bytes
  // counted, the column would be 14.
  EXPECT_EQ(cases::readwktlines(bom + "POINT (1 2").at(0).result.error, "expected ')' at 1:11");

  EXPECT_TRUE(cases::readwktlines("").empty());
  EXPECT_TRUE(cases::readwktlines("\n# only a comment\n\n").empty());
}

// Singles a point list can hold, weighted towards the awkward ones.
float awkwardsingle(std::mt19937& rng) {
  // Kinds 0 to 5 come up once in ten draws each; 6 to 9 fall to the default, so four draws in ten
  // take any finite pattern.
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<std::uint32_t> any;
  switch (kind(rng)) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return (any(rng) & 1) ? big : -big;
    // The mask keeps the sign and the 23 fraction bits and clears the exponent. Setting the lowest
    // bit keeps the value from being zero.
    case 3: return frombits((any(rng) & 0x807FFFFFu) | 1u);  // subnormal
    case 4: return (any(rng) & 1) ? std::numeric_limits<float>::min() : -tiny;
    // Multiples of 0.025 from -25 to 25: a draw that leaves 1500 gives 500 and so 12.5. The
    // remainder is taken while the number is unsigned, so it lies in 0 to 2000.
    case 5: return static_cast<float>(static_cast<int>(any(rng) % 2001) - 1000) * 0.025f;
    default: {
      // Any finite bit pattern.
      float f;
      // Infinities and NaNs are drawn again, because readwkt would refuse them. They are one
      // pattern in 256, so the loop is short.
      do f = frombits(any(rng));
      while (!std::isfinite(f));
      return f;
    }
  }
}

TEST(wkt_roundtrip, random_lists_read_back_bit_for_bit) {
  // The fixed seed repeats the same lists on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<int> countdist(0, cases::maxpoints);
  for (int round = 0; round < 20000; ++round) {
    // The first rounds take their own number as the count, so each length from 0 to the maximum
    // occurs at least once; after that the lengths are random.
    const int count = round <= cases::maxpoints ? round : countdist(rng);
    std::vector<fpoint> pts;
    // Braces evaluate from left to right, so x is drawn before y and the sequence stays fixed.
    for (int i = 0; i < count; ++i) pts.push_back(fpoint{awkwardsingle(rng), awkwardsingle(rng)});
    // With four or more points a closed list is written as POLYGON, with two or three still as
    // LINESTRING, so both forms are read back.
    if (count >= 2 && (round & 1)) pts.back() = pts.front();  // closed half the time
    const std::string text = cases::writewkt(pts);
    const cases::readresult r = cases::readwkt(text);
    // ASSERT stops at the first bad list and prints its text, which is enough to repeat the case
    // alone.
    ASSERT_TRUE(r.ok) << text << ": " << r.error;
    ASSERT_EQ(listbits(r.points), listbits(pts)) << text;
    // Writing the list that was read must give the same text, so saving a loaded list again
    // changes nothing.
    ASSERT_EQ(cases::writewkt(r.points), text);
  }
}

}  // namespace
