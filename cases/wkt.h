// Module cases: the point list as WKT text, exact to the single. The
// writer is in wktwriter.cpp, the reader in wkttokenizer.cpp (the tokens and
// their places) and wktreader.cpp (the grammar); the files that hold the
// text are in files.h. No Qt, no display.
//
// Writing. A list of 0..maxpoints points, exactly as stored:
//   0 points                               LINESTRING EMPTY
//   1 point                                POINT (x y)
//   >= 4 points, last == first bit for bit POLYGON ((x1 y1, ..., xn yn))
//   otherwise                              LINESTRING (x1 y1, ..., xn yn)
// Each single is the shortest decimal that reads back to the same single
// (-0 stays "-0", 1e-45 is the smallest subnormal). A coordinate that is not
// a finite number is written as "nan", "inf" or "-inf"; the reader refuses
// those, so such a list is shown truthfully but does not read back.
//
// Reading. The forms above, and POLYGON EMPTY and POINT EMPTY (no points).
// Keywords in any case, any white space (blank, tab, CR, LF, VT, FF) between
// tokens and none needed around '(' ',' ')'; the two coordinates of a point
// are separated by white space. Numbers: an optional sign, digits with an
// optional '.', an optional exponent ("1", "-2.5", ".5", "1.", "+3e-2"),
// each read straight to the nearest single. So every written list reads back
// bit-identical. A LINESTRING whose last point equals its first gives the
// same list as the POLYGON with that ring. Lines whose first non-blank
// character is '#' are comments. A UTF-8 byte order mark at the start is
// skipped; columns count from after it.
//
// Refusals. Nothing is returned but the reason and its position, line and
// column, both 1-based, the column counted in bytes:
//   "expected ',' or ')' at 1:27"             (and other syntax errors)
//   "malformed number at 1:9"                 ("1.2.3", "1e", "12abc")
//   "the coordinate is not a finite number at 1:8"   (inf, nan)
//   "number too large for a single at 1:8"    (it would round to infinity)
//   "number too small for a single at 1:8"    (a nonzero text that would
//                                              round to 0; subnormals are fine)
//   "Z and M coordinates are not supported at 1:7"   (one rule: a Z, M or ZM
//                                              tag glued to the type word or
//                                              after it, or a third number)
//   "multi-part geometries are not supported at 1:1"   (MULTI*, GEOMETRYCOLLECTION)
//   "a polygon with holes is not supported at 1:40"
//   "the polygon ring is not closed at 1:30"  (its last point, compared bit for bit)
//   "a polygon ring needs at least 4 points at 1:30"
//   "a line needs at least 2 points at 1:20"
//   "the point list holds at most 40 points at 1:400"  (the 41st point)
//   "the text holds no geometry at 1:1"
//   "the text is larger than 1 MB"            (no position: line = column = 0)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cases/text.h"

namespace cases {

// The text of pts[0..count-1]; count must be 0..maxpoints
// (std::invalid_argument otherwise).
std::string writewkt(const fpoint* pts, int count);
std::string writewkt(const std::vector<fpoint>& pts);

struct readresult {
  bool ok = false;
  std::vector<fpoint> points;  // the list read; empty after a refusal
  std::string reason;          // the refusal without its position: "expected ',' or ')'"
  std::string error;           // the reason with it: "expected ',' or ')' at 1:27"
  int line = 0;                // where the refusal is, 1-based; 0 when ok or without position
  int column = 0;
};

// Exactly one geometry; comment lines and white space around it are fine.
// Texts over maxtextbytes are refused before they are looked at.
readresult readwkt(std::string_view text);

// One geometry per line, for the stepper: every line that is neither blank
// nor a comment gives one entry, in order, refused or not; line numbers
// count every line of the text. Over maxtextbytes: one refusal, line 0.
struct wktline {
  int line = 0;       // the line the geometry is on, 1-based
  readresult result;  // positions in it count lines of the whole text
};
std::vector<wktline> readwktlines(std::string_view text);

}  // namespace cases
