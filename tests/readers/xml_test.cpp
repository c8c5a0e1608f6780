// XML test files: cases, their descriptions and geometries in WKT, EWKT and
// hex WKB, refusals placed in the file, and files badly formed or cut short.
#include <gtest/gtest.h>

#include <sstream>

#include "readers_support.h"

namespace {

using readerstest::readall;
using readerstest::summary;
using stepper::inputformat;

// Three cases as the peers write them; line numbers matter below.
const char* const sample =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"                                  // 1
    "<run>\n"                                                                        // 2
    "  <desc>offsets &amp; unions</desc>\n"                                          // 3
    "  <precisionModel type=\"FLOATING\"/>\n"                                        // 4
    "  <case>\n"                                                                     // 5
    "    <desc>  a square &lt;and&gt; a point  </desc>\n"                            // 6
    "    <a>POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))</a>\n"                               // 7
    "    <b>\n"                                                                      // 8
    "      0101000000000000000000F03F0000000000000040\n"                             // 9
    "    </b>\n"                                                                     // 10
    "    <test><op name=\"union\" arg1=\"A\" arg2=\"B\">POINT (9 9)</op></test>\n"  // 11
    "  </case>\n"                                                                    // 12
    "  <case>\n"                                                                     // 13
    "    <a>SRID=4326;LINESTRING (0 0, 2.5 0)</a>\n"                                 // 14
    "  </case>\n"                                                                    // 15
    "  <case>\n"                                                                     // 16
    "    <desc>a hole</desc>\n"                                                      // 17
    "    <a>POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 1))</a>\n"              // 18
    "  </case>\n"                                                                    // 19
    "</run>\n";

TEST(xml, cases_give_their_geometries_with_places_and_descriptions) {
  const auto items = readall(inputformat::xml, sample);
  EXPECT_EQ(summary(items),
            "t:case 1 a n=5\n"
            "t:case 1 b n=1\n"
            "t:case 2 a n=2\n"
            "18:37 a polygon with holes is not supported\n");
  EXPECT_EQ(items[0].desc, "a square <and> a point");
  EXPECT_TRUE(items[0].ring);
  EXPECT_EQ(items[1].desc, "a square <and> a point");
  EXPECT_EQ(items[1].points[0].x, 1.0f);
  EXPECT_EQ(items[1].points[0].y, 2.0f);
  EXPECT_EQ(items[2].desc, "");
  EXPECT_EQ(items[2].srid, 4326);
  EXPECT_FALSE(items[2].ring);
  EXPECT_EQ(items[3].place, "t:case 3 a");
  EXPECT_EQ(items[3].desc, "a hole");
  EXPECT_FALSE(items[3].fatal);
}

TEST(xml, rings_split_the_holes) {
  stepper::sourceoptions o;
  o.rings = true;
  const auto items = readall(inputformat::xml, sample, o);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[3].place, "t:case 3 a#ring 1");
  EXPECT_EQ(items[4].place, "t:case 3 a#ring 2");
  EXPECT_EQ(items[4].desc, "a hole");
}

TEST(xml, refusals_in_geometries_are_placed_in_the_file) {
  const char* text =
      "<run><case>\n"
      "  <a>\n"
      "     POLYGON ((0 0, 1 0, 1 1, 0 0)</a>\n"
      "  <b>01010000</b>\n"
      "  <a file=\"elsewhere.wkt\"/>\n"
      "  <b/>\n"
      "  <a>0101000000000000000000F03F000000000000004</a>\n"
      "</case></run>\n";
  const auto items = readall(inputformat::xml, text);
  EXPECT_EQ(summary(items),
            "3:35 expected ')'\n"
            "4:14 the WKB is cut short\n"
            "5:3 a geometry in another file is not read\n"
            "6:3 the text holds no geometry\n"
            "7:46 odd number of hex digits\n");
  EXPECT_EQ(items[0].place, "t:case 1 a");
  EXPECT_EQ(items[1].byte, 4);
  for (const auto& it : items) EXPECT_FALSE(it.fatal);
}

TEST(xml, a_file_cut_short_keeps_what_was_read_and_ends) {
  const std::string whole = sample;
  const std::string cut = whole.substr(0, whole.find("<case>\n    <a>SRID") + 12);
  std::istringstream in(cut);
  auto s = stepper::opensource(inputformat::xml, in, "cut.xml", {});
  std::vector<stepper::sourceitem> items;
  stepper::sourceitem it;
  while (s->next(it)) items.push_back(it);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0].ok);
  EXPECT_TRUE(items[1].ok);
  const stepper::sourceitem& last = items[2];
  EXPECT_FALSE(last.ok);
  EXPECT_TRUE(last.fatal);
  EXPECT_EQ(last.place, "cut.xml");
  EXPECT_EQ(last.reason.rfind("the XML is cut short: ", 0), 0u) << last.reason;
  EXPECT_EQ(last.line, 14);
  EXPECT_GT(last.column, 0);
  EXPECT_EQ(s->status(), stepper::statusbadinput);
  EXPECT_FALSE(s->next(it));
}

TEST(xml, badly_formed_files_end_at_the_fault) {
  struct Case {
    const char* name;
    const char* text;
    const char* reason;
    long long line, column;
    std::size_t before;  // items yielded before the fault
  };
  const Case cases[] = {
      {"mismatched tag", "<run><case><a>POINT (1 2)</a></b></case></run>", "badly formed XML: mismatched tag", 1,
       32, 1},
      {"junk after the document", "<run/>\n<run/>", "badly formed XML: junk after document element", 2, 1, 0},
      {"not xml at all", "POINT (1 2)", "badly formed XML: syntax error", 1, 1, 0},
      {"empty", "", "the XML is cut short: no element found", 1, 1, 0},
      {"unclosed tag", "<run><case><a>POINT (1 2)</a", "the XML is cut short: unclosed token", 1, 26, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto items = readall(inputformat::xml, c.text);
    ASSERT_EQ(items.size(), c.before + 1);
    const auto& last = items.back();
    EXPECT_TRUE(last.fatal);
    EXPECT_EQ(last.reason, c.reason);
    EXPECT_EQ(last.line, c.line);
    EXPECT_EQ(last.column, c.column);
  }
}

TEST(xml, files_larger_than_one_piece_are_read_through) {
  std::string text = "<run>\n";
  for (int k = 1; k <= 3000; ++k)
    text += "<case><desc>case " + std::to_string(k) + "</desc><a>POINT (" + std::to_string(k) +
            " 0.5)</a></case>\n";
  text += "</run>\n";
  ASSERT_GT(text.size(), 2u * 64 * 1024);
  const auto items = readall(inputformat::xml, text);
  ASSERT_EQ(items.size(), 3000u);
  for (std::size_t k = 0; k < items.size(); ++k) {
    ASSERT_TRUE(items[k].ok) << items[k].error();
    ASSERT_EQ(items[k].place, "t:case " + std::to_string(k + 1) + " a");
    ASSERT_EQ(items[k].desc, "case " + std::to_string(k + 1));
    ASSERT_EQ(items[k].points[0].x, static_cast<float>(k + 1));
  }
}

TEST(xml, only_a_and_b_directly_in_a_case_are_geometries) {
  const char* text =
      "<run><a>POINT (1 1)</a><case><x><a>POINT (2 2)</a></x><b>POINT (3 3)</b>"
      "<case><a>POINT (4 4)</a></case></case></run>";
  const auto items = readall(inputformat::xml, text);
  EXPECT_EQ(summary(items), "t:case 1 b n=1\n");
}

}  // namespace

namespace {

// Entities that expand a thousand million times are refused at once, as a
// badly formed file, instead of being expanded.
TEST(xml, entity_expansion_is_refused) {
  std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE run [\n<!ENTITY e0 \"POINT (1 2)\">\n";
  for (int k = 1; k <= 9; ++k) {
    text += "<!ENTITY e" + std::to_string(k) + " \"";
    for (int r = 0; r < 10; ++r) text += "&e" + std::to_string(k - 1) + ";";
    text += "\">\n";
  }
  text += "]>\n<run><case><desc>&e9;</desc><a>&e9;</a></case></run>\n";
  const auto items = readall(inputformat::xml, text);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].fatal);
  EXPECT_EQ(items[0].reason.rfind("badly formed XML: ", 0), 0u) << items[0].reason;
  EXPECT_GT(items[0].line, 0);
}

}  // namespace
