// What the readers of sources.h share: one geometry as parsed (before it
// becomes items), positions in the input, and the input itself (the bytes
// sniffed, then the stream). No Qt, no display.
#pragma once

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cases/wkt.h"
#include "engine/poly_unit.h"
#include "stepper/sources.h"

namespace stepper::readers {

using poly_unit::fpoint;

// Where something is in the input: line and column, both 1-based, the
// column in bytes.
struct textat {
  long long line = 1;
  long long column = 1;
};

// The position of text[index] in the input, for a text that starts at start.
textat locate(std::string_view text, std::size_t index, textat start);
// A position given relative to a text (1:1 its first byte) in the input.
textat shift(textat relative, textat start);

// One geometry as a reader parsed it.
struct parsed {
  bool ok = false;
  // The geometry's point lists: one, or with rings its rings in order.
  std::vector<std::vector<fpoint>> parts;
  bool ring = false;   // the parts are closed rings
  bool split = false;  // taken ring by ring: each part's PLACE gets "#ring K"
  std::optional<long long> srid;
  // The numbers single precision changed, positions in the input (WKT
  // read without rings; none for the other texts).
  cases::roundingnote note;
  // Where the geometry's text starts, or where the refusal is (line:column
  // in the input; the byte in the WKB or -1); and the refusal's reason.
  textat at;
  long long byte = -1;
  std::string reason;
};

parsed refusedat(std::string reason, textat at, long long byte = -1);

// The items of p at place (a geometry per part, or the refusal), appended;
// the parts are moved into them.
void additems(parsed&& p, const std::string& place, const std::string& desc,
              std::deque<sourceitem>& out);

// "the point list holds at most N points".
std::string toomanypoints(long long maxpoints);

// The most bytes of text one geometry's line (or element) may hold: room
// for maxpoints points, and 1 MiB for any smaller geometry. A longer one is
// refused without being held whole.
std::size_t maxgeometrybytes(const sourceoptions& o);

// true for blank, tab, CR, LF, VT and FF.
inline bool isblankbyte(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
// s without the blank bytes at either end; from is where that starts in s.
inline std::string_view trimmed(std::string_view s, std::size_t& from) {
  from = 0;
  while (from < s.size() && isblankbyte(s[from])) ++from;
  std::size_t end = s.size();
  while (end > from && isblankbyte(s[end - 1])) --end;
  return s.substr(from, end - from);
}
inline std::string_view trimmed(std::string_view s) {
  std::size_t from = 0;
  return trimmed(s, from);
}
// true for 0-9, a-f and A-F.
inline bool ishexdigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// true iff the line is white space, or its first other byte is '#'.
bool isskippedline(std::string_view line);

// The bytes given first, then the stream; a UTF-8 byte order mark at the
// very start is dropped.
class input {
 public:
  input(std::istream& in, std::string first);

  // The next line, without its '\n'; false at the end. Of a line longer
  // than limit only the first limit bytes are kept and toolong is set.
  bool getline(std::string& line, std::size_t limit, bool& toolong);
  // Up to n bytes; 0 at the end. (A stream that fails ends there: its
  // buffer says no more, as at the end.)
  std::size_t read(char* to, std::size_t n);

 private:
  std::istream& in_;
  std::string first_;
  std::size_t firstpos_ = 0;
  bool started_ = false;

  int get();  // the next byte, or -1
  void start();
};

}  // namespace stepper::readers
