// CAPTION blocks: their sections, paths closed or open, and every refusal
// at its line and column.
#include <gtest/gtest.h>

#include "readers_support.h"

namespace {

using readerstest::readall;
using readerstest::summary;
using stepper::inputformat;

// A sample of our own in the blocks' layout.
const char* const sample =
    "CAPTION: 1. a square and its clip\n"      // 1
    "CLIPTYPE: INTERSECTION\n"                 // 2
    "FILLRULE: EVENODD\n"                      // 3
    "SUBJECTS\n"                               // 4
    "0,0, 100,0, 100,100, 0,100\n"             // 5
    "10 10 20 10 20 20 10 10\n"                // 6
    "CLIPS\n"                                  // 7
    "50,50,150,50,150,150\n"                   // 8
    "SOL_AREA: 2500\n"                         // 9
    "\n"                                       // 10
    "CAPTION: 2.\n"                            // 11
    "SUBJECTS_OPEN\n"                          // 12
    "  -5,-5, 10,20, 30,20\n"                  // 13
    "SUBJECTS\n"                               // 14
    "0,0 3,0 3,3\n";                           // 15

// The 1-based path number runs per kind within a case, so the open path ahead of case 2's SUBJECTS
// takes no number from subject 1. The CLIPTYPE, FILLRULE and SOL_AREA lines yield neither an item
// nor a refusal.
TEST(caption, blocks_give_each_path_with_its_place) {
  const auto items = readall(inputformat::caption, sample);
  EXPECT_EQ(summary(items),
            "t:case 1 subject 1 n=5\n"
            "t:case 1 subject 2 n=4\n"
            "t:case 1 clip 1 n=4\n"
            "t:case 2 open 1 n=3\n"
            "t:case 2 subject 1 n=4\n");
  // The caption's text comes without the blank after the colon, and it is the whole rest of the
  // line, not just the number.
  EXPECT_EQ(items[0].desc, "1. a square and its clip");
  EXPECT_EQ(items[3].desc, "2.");
  // Closed paths get their first point again; one that ends there keeps it.
  for (int k : {0, 1, 2, 4}) {
    // Index 3 is left out of the loop because it is the open path, which must not be closed.
    SCOPED_TRACE(k);
    EXPECT_TRUE(items[k].ring);
    EXPECT_EQ(items[k].points.front().x, items[k].points.back().x);
    EXPECT_EQ(items[k].points.front().y, items[k].points.back().y);
  }
  EXPECT_EQ(items[0].points[2].x, 100.0f);
  EXPECT_EQ(items[0].points[2].y, 100.0f);
  // An open path keeps its own ends: -5 first and 30 last, with no copy of the first point behind
  // them.
  EXPECT_FALSE(items[3].ring);
  EXPECT_EQ(items[3].points.front().x, -5.0f);
  EXPECT_EQ(items[3].points.back().x, 30.0f);
}

TEST(caption, refusals_at_their_line_and_column_and_reading_goes_on) {
  const char* text =
      "# made by hand\n"                        // 1
      "SUBJECTS\n"                              // 2
      "CAPTION: bad paths\n"                    // 3
      "1,2\n"                                   // 4
      "SUBJECTS\n"                              // 5
      "0,0, 1.5,0, 1,1\n"                       // 6
      "0,0, 4,0, 4,4, 7\n"                      // 7
      "0,0, 4,0\n"                              // 8
      "0,0, 99999999999999999999999999999999999999999,0, 4,4\n"  // 9
      "0,0, 4,0, 4,4\n"                         // 10
      "0,0; 4,0, 4,4\n"                         // 11
      "SUBJECTS_OPEN\n"                         // 12
      "3,3\n"                                   // 13
      "CLIPS_OPEN\n"                            // 14
      "1,1, 2,2\n"                              // 15
      "CLIPS\n"                                 // 16
      "0,0, 1,0, 1,1\n";                        // 17
  const auto items = readall(inputformat::caption, text);
  EXPECT_EQ(summary(items),
            "2:1 expected a CAPTION: line\n"
            "4:1 a path outside a SUBJECTS, CLIPS or SUBJECTS_OPEN section\n"
            "6:7 expected an integer\n"
            "7:16 a coordinate pair is missing its y\n"
            "8:1 a closed path needs at least 3 points\n"
            "9:6 number too large for a single\n"
            "t:case 1 subject 5 n=4\n"
            "11:4 expected an integer\n"
            "13:1 an open path needs at least 2 points\n"
            "14:1 unknown section 'CLIPS_OPEN'\n"
            "t:case 1 clip 1 n=4\n");
  // Before the first CAPTION there is no case to name, so the place is the bare file name.
  // Refusals inside a section carry the place the path would have had.
  EXPECT_EQ(items[0].place, "t");
  EXPECT_EQ(items[2].place, "t:case 1 subject 1");
  EXPECT_EQ(items[8].place, "t:case 1 open 1");
}

// A missing subject is known only once the next CAPTION or the end of the text is reached. The
// refusal therefore comes after the block's other items, yet it points back at the caption's line.
TEST(caption, blocks_without_subjects_are_refused_at_their_caption) {
  const char* text =
      "CAPTION: only clips\n"   // 1
      "CLIPS\n"                 // 2
      "0,0, 1,0, 1,1\n"         // 3
      "CAPTION: empty\n"        // 4
      "SUBJECTS\n"              // 5
      "CAPTION: fine\n"         // 6
      "SUBJECTS\n"              // 7
      "0,0, 1,0, 1,1\n"         // 8
      "CAPTION: last\n";        // 9
  const auto items = readall(inputformat::caption, text);
  // Case 2 has a SUBJECTS heading with no path under it, which counts as no subjects. Refused
  // blocks keep their number, so the good block is case 3.
  EXPECT_EQ(summary(items),
            "t:case 1 clip 1 n=4\n"
            "1:1 the block holds no subject paths\n"
            "4:1 the block holds no subject paths\n"
            "t:case 3 subject 1 n=4\n"
            "9:1 the block holds no subject paths\n");
  EXPECT_EQ(items[1].place, "t:case 1");
  EXPECT_EQ(items[1].desc, "only clips");
}

// With a limit of 4, three written points plus the closing one just fit. Four distinct points need
// a fifth to close, refused at 4:16, one past the line's last character. Where the fifth pair is
// written out, closed or open, the refusal is at that pair, column 17.
TEST(caption, the_points_limit_counts_the_closing_point) {
  stepper::sourceoptions o;
  o.maxpoints = 4;
  const auto items = readall(inputformat::caption,
                             "CAPTION: x\nSUBJECTS\n0,0 1,0 1,1\n0,0 1,0 1,1 0,1\n0,0 1,0 1,1 0,1 0,0\n"
                             "SUBJECTS_OPEN\n0,0 1,0 1,1 0,1 5,5\n",
                             o);
  EXPECT_EQ(summary(items),
            "t:case 1 subject 1 n=4\n"
            "4:16 the point list holds at most 4 points\n"
            "5:17 the point list holds at most 4 points\n"
            "7:17 the point list holds at most 4 points\n");
}

}  // namespace

namespace {

// A single has 24 significant bits, so above 2^24 some integers get rounded. The path is still
// accepted, and its one note holds the count of such integers with the text and column of the
// first.
TEST(caption, integers_a_single_does_not_hold_are_noted_once_a_path) {
  struct Case {
    const char* path;
    long long count;  // 0: no note
    const char* text;
    const char* heldas;
    int column;
  };
  // 16777217 lies halfway between two singles and goes to the even one, 16777216. Near 10^8
  // singles are 8 apart, so -99999999 becomes -100000000. 1234568000 reads as the single
  // 1234567936 but is that single's shortest decimal form, so it earns no note. The note keeps the
  // digits as written, leading zeros included.
  const Case cases[] = {
      {"0,0, 100,0, 100,100", 0, "", "", 0},
      // 2^24 and the single's own digits, exact or shortest, hold nothing more.
      {"0,0, 16777216,0, 1234567936,9, 1234568000,9", 0, "", "", 0},
      {"0,0, 16777217,0, 0,-99999999", 2, "16777217", "16777216", 6},
      {"0,0, 5,5, -99999999,3", 1, "-99999999", "-100000000", 11},
      {"0,0, 5,5, 000000016777217,3", 1, "000000016777217", "16777216", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto items = readall(inputformat::caption, std::string("CAPTION: 1.\nSUBJECTS\n") + c.path + "\n");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].note.count, c.count);
    // Without a note only the count is checked; the other columns of the table are fillers there.
    if (c.count == 0) continue;
    EXPECT_EQ(items[0].note.text, c.text);
    EXPECT_EQ(items[0].note.heldas, c.heldas);
    EXPECT_EQ(items[0].note.line, 3);
    EXPECT_EQ(items[0].note.column, c.column);
  }
}

}  // namespace
