// Module cases: the point list as WKT text, exact to the single. The
// writer is in wktwriter.cpp, the reader in wkttokenizer.cpp (the tokens and
// their places) and wktreader.cpp (the grammar); the files that hold the
// text are in files.h. No Qt, no display.
//
// Writing. A list of any number of points, exactly as stored:
//   0 points                               LINESTRING EMPTY
//   1 point                                POINT (x y)
//   >= 4 points, last == first bit for bit POLYGON ((x1 y1, ..., xn yn))
//   otherwise                              LINESTRING (x1 y1, ..., xn yn)
// Each single is the shortest decimal that reads back, as a double, to the
// single's exact value (0.975f is "0.9750000238418579", 4000000.25 stays
// "4000000.25", a position of the window's grid such as 12.75 stays as it
// is), so a reader in double precision reads exactly our polygon, and ours
// reads it back to the same single. -0 stays "-0". A coordinate that is not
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
// Rounding notes. A number whose text is neither the shortest decimal of its
// single nor the shortest that reads back in double precision to the
// single's exact value, as above, nor that exact value to its last digit,
// says more than a single keeps ("4000000.1" is held as 4000000): a read that
// succeeds returns the first such number, where it is, and how many numbers
// of the geometry are like it. The digits are compared, not the texts, so
// "1.50" is "1.5". 0.1, 0.975, 78.85628 and every number this program writes
// or wrote get none; 4000000.1 and 0.123456789 get one.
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
//   "the point list holds at most 40 points (this one has 212; marendo-step
//    takes it) at 1:400"                      (the window's reads, at the 41st
//                                              point of an otherwise good text)
//   "the geometry holds more than 1000 points at 1:24000"   (the stepper's
//                                              reads, at the point past the limit)
//   "the text holds no geometry at 1:1"
//   "the text is larger than 1 MB"            (the window's reads; no
//                                              position: line = column = 0)
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cases/text.h"

namespace cases {

// The text of pts[0..count-1], any count >= 0 (std::invalid_argument for a
// negative one).
std::string writewkt(const fpoint* pts, long long count);
std::string writewkt(const std::vector<fpoint>& pts);
// The same text appended to out, which holds it with no copy made: the
// final polygon of a ring of 10^6 corners is some 40 MB of text.
void appendwkt(std::string& out, const fpoint* pts, long long count);
// One coordinate as the writer writes it.
std::string wktnumber(float v);

// How many points a read takes, and how it says that a text holds more.
struct pointlimit {
  long long most = maxpoints;
  // The window's list: the refusal counts every point of the text and says
  // that marendo-step takes it. Otherwise it stops at the first point past
  // the limit.
  bool window = true;
};
constexpr pointlimit windowlimit{};
// The stepper's default, 2^24 points.
constexpr long long stepperpoints = 1LL << 24;
constexpr pointlimit stepperlimit(long long most = stepperpoints) { return pointlimit{most, false}; }

// The numbers of a geometry that single precision rounds away from what
// their text says (see "Rounding notes" above).
struct roundingnote {
  long long count = 0;  // how many; 0 when no note is due
  std::string text;     // the first one as written (cut to 40 bytes, "..." after)
  int line = 0;         // where it is, 1-based
  int column = 0;
  std::string heldas;   // its single as the shortest decimal: "4000000"
};
// "4000000.1 is held as 4000000 (single precision; 3 numbers of this
// geometry changed)"; empty when note.count is 0.
std::string notetext(const roundingnote& note);

struct readresult {
  bool ok = false;
  std::vector<fpoint> points;  // the list read; empty after a refusal, and with rings
  std::string reason;          // the refusal without its position: "expected ',' or ')'"
  std::string error;           // the reason with it: "expected ',' or ')' at 1:27"
  int line = 0;                // where the refusal is, 1-based; 0 when ok or without position
  int column = 0;
  roundingnote note;           // after a read that succeeded
  // Read with rings (readwktrings) only: every list of the geometry in order,
  // and whether they are rings taken one by one (a polygon's holes, or any
  // MULTIPOLYGON that holds a ring).
  std::vector<std::vector<fpoint>> parts;
  bool split = false;
};

// Exactly one geometry; comment lines and white space around it are fine.
// The window's read: texts over maxtextbytes are refused before they are
// looked at, and at most 40 points are taken.
readresult readwkt(std::string_view text);
// The same for a text of any size, taking at most limit.most points.
readresult readwkt(std::string_view text, pointlimit limit);

// The same grammar and rules with rings, for the stepper: a polygon's holes
// and a MULTIPOLYGON's polygons are read too, ring by ring, each exterior
// first, into parts (points stays empty):
//   POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 1))    two parts, split
//   MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), EMPTY)              one part, split
//   POLYGON ((0 0, 1 0, 1 1, 0 0))                           one part
//   POINT (1 2)  or  LINESTRING (0 0, 1 1)                   one part
//   MULTIPOLYGON EMPTY  or  MULTIPOLYGON (EMPTY)             one empty part
// Every ring follows the rules above (at least 4 points, closed bit for
// bit); all rings together hold at most `most` points, refused at the first
// past it with "the point list holds at most N points". Where the grammar
// with rings goes on, its refusals say so: "expected POINT, LINESTRING,
// POLYGON or MULTIPOLYGON", and "expected ',' or ')'" after a polygon's
// ring. MULTIPOINT, MULTILINESTRING and GEOMETRYCOLLECTION stay refused. The
// text is its caller's: a byte order mark is not skipped, and there is no
// size limit.
readresult readwktrings(std::string_view text, long long most);

// One geometry per line: every line that is neither blank nor a comment
// gives one entry, in order, refused or not; line numbers count every line
// of the text.
struct wktline {
  int line = 0;       // the line the geometry is on, 1-based
  readresult result;  // positions in it count lines of the whole text
};
// The window's list of cases: over maxtextbytes, one refusal, line 0.
std::vector<wktline> readwktlines(std::string_view text);
// A text of any size, at most limit.most points a line.
std::vector<wktline> readwktlines(std::string_view text, pointlimit limit);

// The same line by line from a stream, for the stepper: one geometry per
// line, each read as readwktlines reads it (the same entries, refusals and
// notes), without ever holding a whole line: memory holds the points of the
// current line and a piece of the stream. A line's entry comes as soon as its
// '\n' has arrived.
class wktlinereader {
 public:
  explicit wktlinereader(std::istream& in, pointlimit limit = stepperlimit());
  ~wktlinereader();
  wktlinereader(const wktlinereader&) = delete;
  wktlinereader& operator=(const wktlinereader&) = delete;

  // The next line's entry; false at the end of the stream, or when reading
  // failed (then failed() is true; the line it failed in gives no entry).
  bool next(wktline& out);
  bool failed() const;
  int error() const;  // the errno of the failure, 0 when none was set

 private:
  struct state;
  std::unique_ptr<state> s_;
};

}  // namespace cases
