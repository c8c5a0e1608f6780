// Module cases: the point list as WKT text, exact to the single, and the
// files that hold it. No Qt, no display.
//
// Writing. A list of 0..40 points, exactly as stored:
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
//   "Z and M coordinates are not supported at 1:7"
//   "multi-part geometries are not supported at 1:1"   (MULTI*, GEOMETRYCOLLECTION)
//   "a polygon with holes is not supported at 1:40"
//   "the polygon ring is not closed at 1:30"  (its last point, compared bit for bit)
//   "a polygon ring needs at least 4 points at 1:30"
//   "a line needs at least 2 points at 1:20"
//   "the point list holds at most 40 points at 1:400"  (the 41st point)
//   "the text holds no geometry at 1:1"
//   "the text is larger than 1 MB"            (no position: line = column = 0)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/poly_unit.h"

namespace cases {

using poly_unit::fpoint;

// The most points a text may hold: the capacity of the engine's point list.
constexpr int maxpoints = poly_unit::maxpoints;

// The largest text the readers take, 1 MiB: forty points need about 1.2 kB,
// so anything near this size is not a point list; it is refused whole.
constexpr std::size_t maxtextbytes = 1024 * 1024;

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

// Whole files, for the window's open and save and the stepper.
struct textresult {
  bool ok = false;
  std::string text;   // the contents when ok
  std::string error;  // "cannot read /x/y.wkt: No such file or directory",
                      // "/x/y.wkt is larger than 1 MB"
};

// Reads at most maxtextbytes + 1 bytes: a longer file is refused without
// being read whole. Error texts are English whatever the locale.
textresult readtextfile(const std::string& path);
// The same for an open descriptor (standard input: fd 0); name is used in
// the error texts. The descriptor is not closed.
textresult readtextfd(int fd, const std::string& name);

// Replaces path with text atomically: a temporary file beside it (same
// folder, mkstemp), written, flushed to disk, renamed over path. Returns ""
// on success, else the reason ("cannot write /x/y.wkt: No space left on
// device"); the temporary file is then removed and the old file stays
// whole. A new file gets mode 0666 less the umask, a replaced one keeps its
// mode; a symbolic link is followed, so the file it names is replaced.
std::string savetextfile(const std::string& path, std::string_view text);

// Test seam: the write(2) the saver calls; nullptr restores the real one.
using WriteFunction = long (*)(int fd, const void* data, std::size_t size);
void setwritefunction(WriteFunction write);

}  // namespace cases
