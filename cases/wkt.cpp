// WKT in and out. The reader is a small recursive-descent parser over the
// bytes of the text; every refusal leaves through one exception type inside
// this file and becomes a readresult at the entry points.
#include "cases/wkt.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace cases {

namespace {

// true iff the two stored singles have the same bits (so -0 differs from 0).
bool samebits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Both coordinates of each written point pass through here, so the number format is decided in one
// place.
void appendnumber(std::string& out, float v) { out += platform::shortesttext(v); }

// The separator goes before each point but the first, so two points come out as "x y, x y" with
// nothing to trim at the end.
void appendpoints(std::string& out, const fpoint* pts, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    appendnumber(out, pts[i].x);
    out += ' ';
    appendnumber(out, pts[i].y);
  }
}

// Thrown by the parser's refuse functions and caught in parse(). Line and column both count from
// 1, and the column counts bytes, not characters.
struct refusal {
  std::string reason;
  int line;
  int column;
};

// The line feed counts as blank here, so code that tracks lines has to test for it first, as
// skipblank() does.
bool isblank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool isdigit(char c) { return c >= '0' && c <= '9'; }
bool isletter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only word is folded to upper case; upperword must already be in capitals or nothing with a
// letter in it matches.
bool sameword(std::string_view word, std::string_view upperword) {
  if (word.size() != upperword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upper(word[i]) != upperword[i]) return false;
  return true;
}
bool startsword(std::string_view word, std::string_view upperprefix) {
  return word.size() >= upperprefix.size() && sameword(word.substr(0, upperprefix.size()), upperprefix);
}

// One pass over a text the caller keeps alive, since only a view is held. document() drives
// geometry(), which descends through ring(), pointsuntilclose() and onepoint() to number(). Each
// takes its input by moving pos_ forward, and the first refusal ends the parse by throwing, so no
// partial point list gets out.
class parser {
 public:
  parser(std::string_view text, int firstline) : text_(text), line_(firstline) {}

  // The whole text must be exactly one geometry.
  std::vector<fpoint> document() {
    skipblank();
    if (atend()) refuse("the text holds no geometry");
    std::vector<fpoint> pts = geometry();
    skipblank();
    if (!atend()) refuse("expected the end of the text");
    return pts;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_;
  std::size_t linestart_ = 0;
  // Set once something other than blanks or a comment is met on the current line. A '#' then no
  // longer starts a comment but is left for the grammar to refuse.
  bool linehastokens_ = false;

  bool atend() const { return pos_ >= text_.size(); }
  // The '\0' at the end matches no character the grammar looks for, so a text cut short falls into
  // the ordinary "expected ..." refusals without a bounds check at each call.
  char peek() const { return atend() ? '\0' : text_[pos_]; }
  int column(std::size_t at) const { return static_cast<int>(at - linestart_) + 1; }

  // A place on the current line, as an offset into the text.
  [[noreturn]] void refuseat(std::size_t at, const std::string& reason) const {
    throw refusal{reason, line_, column(at)};
  }
  // A place kept from earlier, perhaps on an earlier line.
  struct mark {
    // Line and column are stored ready-made because linestart_ moves on with the next line break,
    // after which an old offset would give a wrong column.
    int line;
    int column;
  };
  mark here() const { return mark{line_, column(pos_)}; }
  [[noreturn]] void refuseat(const mark& at, const std::string& reason) const {
    throw refusal{reason, at.line, at.column};
  }
  [[noreturn]] void refuse(const std::string& reason) const { refuseat(pos_, reason); }

  // White space and comment lines. Only within one line does the parser
  // look back, so the column stays right across line breaks.
  void skipblank() {
    while (!atend()) {
      const char c = text_[pos_];
      // Tested before isblank(), which also accepts '\n' and would skip it without counting the
      // line.
      if (c == '\n') {
        ++pos_;
        ++line_;
        linestart_ = pos_;
        linehastokens_ = false;
      } else if (isblank(c)) {
        ++pos_;
      } else if (c == '#' && !linehastokens_) {
        while (!atend() && text_[pos_] != '\n') ++pos_;
      } else {
        linehastokens_ = true;
        return;
      }
    }
  }

  // Digits and '_' belong to the word, so "POINT2" is read whole and refused rather than taken as
  // POINT followed by a stray 2. The result is empty when no such character stands here.
  std::string_view word() {
    const std::size_t start = pos_;
    while (!atend() && (isletter(text_[pos_]) || isdigit(text_[pos_]) || text_[pos_] == '_')) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  void expect(char c, const char* what) {
    skipblank();
    if (peek() != c) refuse(std::string("expected ") + what);
    ++pos_;
  }

  std::vector<fpoint> geometry() {
    // Refusals about the type point at its first letter. The plain offset is enough because word()
    // cannot cross a line break.
    const std::size_t start = pos_;
    const std::string_view type = isletter(peek()) ? word() : std::string_view();
    enum { point, linestring, polygon } kind;
    if (sameword(type, "POINT")) {
      kind = point;
    } else if (sameword(type, "LINESTRING")) {
      kind = linestring;
    } else if (sameword(type, "POLYGON")) {
      kind = polygon;
    } else if (startsword(type, "MULTI") || sameword(type, "GEOMETRYCOLLECTION")) {
      refuseat(start, "multi-part geometries are not supported");
    } else if (sameword(type, "POINTZ") || sameword(type, "POINTM") || sameword(type, "POINTZM") ||
               sameword(type, "LINESTRINGZ") || sameword(type, "LINESTRINGM") ||
               sameword(type, "LINESTRINGZM") || sameword(type, "POLYGONZ") ||
               sameword(type, "POLYGONM") || sameword(type, "POLYGONZM")) {
      refuseat(start, "Z and M coordinates are not supported");
    } else {
      refuseat(start, "expected POINT, LINESTRING or POLYGON");
    }

    skipblank();
    // Handles a separate tag, as in "POINT Z (1 2 3)"; the joined form "POINTZ" was refused above.
    if (isletter(peek())) {
      const std::size_t at = pos_;
      const std::string_view tag = word();
      // All three types accept EMPTY and give the same result: success with no points, the type
      // itself being lost.
      if (sameword(tag, "EMPTY")) return {};
      if (sameword(tag, "Z") || sameword(tag, "M") || sameword(tag, "ZM"))
        refuseat(at, "Z and M coordinates are not supported");
      refuseat(at, "expected EMPTY or '('");
    }
    if (peek() != '(') refuse("expected EMPTY or '('");
    ++pos_;

    std::vector<fpoint> pts;
    if (kind == point) {
      pts.push_back(onepoint());
      expect(')', "')'");
    } else if (kind == linestring) {
      pointsuntilclose(pts);
      // pos_ is just past the ')' that pointsuntilclose() consumed, so pos_ - 1 places the refusal
      // on that bracket.
      if (pts.size() < 2) refuseat(pos_ - 1, "a line needs at least 2 points");
    } else {
      ring(pts);
      skipblank();
      if (peek() == ',') refuse("a polygon with holes is not supported");
      expect(')', "')'");
    }
    return pts;
  }

  void ring(std::vector<fpoint>& pts) {
    expect('(', "'('");
    mark lastat{0, 0};
    pointsuntilclose(pts, &lastat);
    // The closing point counts, so a triangle with its first corner repeated is the smallest ring
    // accepted.
    if (pts.size() < 4) refuseat(pos_ - 1, "a polygon ring needs at least 4 points");
    const fpoint& a = pts.front();
    const fpoint& b = pts.back();
    // The comparison is by bits: a ring that starts at "0 0" and ends at "-0 0" is refused as not
    // closed, at the place of its last point.
    if (!samebits(a.x, b.x) || !samebits(a.y, b.y))
      refuseat(lastat, "the polygon ring is not closed");
  }

  // Points separated by ',' up to and including the ')'. lastat receives
  // the place of the last point.
  void pointsuntilclose(std::vector<fpoint>& pts, mark* lastat = nullptr) {
    for (;;) {
      skipblank();
      // Checked before the next point is read, so the refusal stands at the first point too many
      // and the list never exceeds maxpoints. A ring's closing point counts towards the limit.
      if (static_cast<int>(pts.size()) == maxpoints)
        refuse("the point list holds at most " + std::to_string(maxpoints) + " points");
      // Taken after the blanks are skipped, so the mark is on the point's first character even
      // when the point starts a new line.
      if (lastat) *lastat = here();
      pts.push_back(onepoint());
      skipblank();
      if (peek() == ')') {
        ++pos_;
        return;
      }
      if (peek() != ',') refuse("expected ',' or ')'");
      ++pos_;
    }
  }

  fpoint onepoint() {
    skipblank();
    fpoint p;
    p.x = number();
    // number() also stops at ',' or ')', so "1,2" or "1)" ends up here with y missing.
    if (!isblank(peek())) refuse("expected a number");
    skipblank();
    p.y = number();
    skipblank();
    // After y only ',' or ')' may follow. Anything that looks like the start of another value, as
    // in "1 2 3", gets the more telling Z and M message.
    const char c = peek();
    if (isdigit(c) || c == '-' || c == '+' || c == '.' || isletter(c))
      refuse("Z and M coordinates are not supported");
    return p;
  }

  // One number token, read straight to the nearest single.
  float number() {
    const std::size_t start = pos_;
    std::size_t i = pos_;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
    // Names such as "inf" and "nan" must be caught here, with or without a sign, because
    // from_chars would accept them as values.
    if (i < text_.size() && isletter(text_[i])) {
      pos_ = i;
      const std::string_view w = word();
      if (sameword(w, "INF") || sameword(w, "INFINITY") || sameword(w, "NAN"))
        refuseat(start, "the coordinate is not a finite number");
      refuseat(start, "expected a number");
    }
    // The significand: digits, an optional point, digits; at least one digit.
    // Its decimal exponent (where its first nonzero digit stands) tells an
    // overflow from an underflow.
    long long leadingexp = 0;
    bool nonzero = false;
    int digits = 0;
    // Each digit after the first nonzero one raises the exponent: "123" gives 2, and leading zeros
    // change nothing.
    while (i < text_.size() && isdigit(text_[i])) {
      if (nonzero) ++leadingexp;
      else if (text_[i] != '0') nonzero = true;
      ++i;
      ++digits;
    }
    if (i < text_.size() && text_[i] == '.') {
      ++i;
      while (i < text_.size() && isdigit(text_[i])) {
        // Each place up to and including the first nonzero digit lowers the exponent: "0.001"
        // gives -3. Once a nonzero digit has been seen, further decimals leave it alone.
        if (!nonzero) {
          --leadingexp;
          if (text_[i] != '0') nonzero = true;
        }
        ++i;
        ++digits;
      }
    }
    if (digits == 0) {
      // Nothing was consumed, so there is no number here at all; a lone "-" or "." has moved i and
      // counts as malformed.
      if (i == start) refuseat(start, "expected a number");
      refuseat(start, "malformed number");
    }
    long long exponent = 0;
    if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
      ++i;
      bool negative = false;
      if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) negative = text_[i++] == '-';
      if (i >= text_.size() || !isdigit(text_[i])) refuseat(start, "malformed number");
      // The largest value kept is 999999999 * 10 + 9 = 9999999999, which a long long holds.
      // Further digits are still consumed so that the token ends in the right place.
      while (i < text_.size() && isdigit(text_[i])) {
        // Saturate: anything beyond a billion is out of every range anyway.
        if (exponent < 1000000000) exponent = exponent * 10 + (text_[i] - '0');
        ++i;
      }
      if (negative) exponent = -exponent;
    }
    // The token must end at a separator or the end of the text, so "1.2.3" and "5abc" are refused
    // whole instead of being split.
    if (i < text_.size() && !isblank(text_[i]) && text_[i] != ',' && text_[i] != ')')
      refuseat(start, "malformed number");

    // from_chars takes no leading '+'.
    const std::size_t from = text_[start] == '+' ? start + 1 : start;
    float v = 0;
    const std::from_chars_result r =
        std::from_chars(text_.data() + from, text_.data() + i, v, std::chars_format::general);
    // from_chars reports both directions with the same code, so the decimal exponent decides:
    // "1e39" gives 0 + 39, too large; "0.001e-50" gives -3 - 50 = -53, too small.
    if (r.ec == std::errc::result_out_of_range) {
      refuseat(start, leadingexp + exponent >= 0 ? "number too large for a single"
                                                 : "number too small for a single");
    }
    if (r.ec != std::errc() || r.ptr != text_.data() + i) refuseat(start, "malformed number");
    if (!std::isfinite(v)) refuseat(start, "number too large for a single");
    // A zero result is accepted only when every significand digit was 0, so "0.0" passes but a
    // nonzero number is not silently turned into zero.
    if (v == 0 && nonzero) refuseat(start, "number too small for a single");
    pos_ = i;
    return v;
  }
};

// A line of 0 means the refusal concerns the whole text and has no place; the error then omits the
// " at line:column" part.
readresult refused(const std::string& reason, int line, int column) {
  readresult r;
  r.reason = reason;
  r.line = line;
  r.column = column;
  r.error = line > 0 ? reason + " at " + std::to_string(line) + ":" + std::to_string(column) : reason;
  return r;
}

// Turns a refusal into a result. Other exceptions, such as a failed allocation, pass through to
// the caller.
readresult parse(std::string_view text, int firstline) {
  try {
    readresult r;
    r.points = parser(text, firstline).document();
    r.ok = true;
    return r;
  } catch (const refusal& f) {
    return refused(f.reason, f.line, f.column);
  }
}

const char* const toolarge = "the text is larger than 1 MB";

// Editors on some systems start a UTF-8 file with a byte order mark; it is
// no part of the text, and columns count from after it, as an editor shows them.
std::string_view withoutbom(std::string_view text) {
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
  return text;
}

}  // namespace

// The form follows from the points alone: none gives an empty line, one a POINT, a closed list of
// four or more a POLYGON, the rest a LINESTRING. A closed list of three stays a LINESTRING because
// ring() would refuse it.
std::string writewkt(const fpoint* pts, int count) {
  if (count < 0 || count > maxpoints) throw std::invalid_argument("point count outside 0..40");
  if (count == 0) return "LINESTRING EMPTY";
  std::string out;
  out.reserve(static_cast<std::size_t>(count) * 24 + 16);
  if (count == 1) {
    out = "POINT (";
    appendpoints(out, pts, 1);
    out += ')';
  } else if (count >= 4 && samebits(pts[0].x, pts[count - 1].x) &&
             samebits(pts[0].y, pts[count - 1].y)) {
    out = "POLYGON ((";
    appendpoints(out, pts, count);
    out += "))";
  } else {
    out = "LINESTRING (";
    appendpoints(out, pts, count);
    out += ')';
  }
  return out;
}

std::string writewkt(const std::vector<fpoint>& pts) {
  // Checked before the cast: a huge size could narrow to an int within the range and slip past the
  // other overload's check.
  if (pts.size() > static_cast<std::size_t>(maxpoints))
    throw std::invalid_argument("point count outside 0..40");
  return writewkt(pts.data(), static_cast<int>(pts.size()));
}

readresult readwkt(std::string_view text) {
  // The limit is applied before the byte order mark is removed, so the mark's three bytes count
  // towards it.
  if (text.size() > maxtextbytes) return refused(toolarge, 0, 0);
  return parse(withoutbom(text), 1);
}

// Each line is parsed on its own, so a geometry cannot span lines here, and a refused line adds
// its entry without stopping the ones after it.
std::vector<wktline> readwktlines(std::string_view text) {
  std::vector<wktline> out;
  if (text.size() > maxtextbytes) {
    out.push_back(wktline{0, refused(toolarge, 0, 0)});
    return out;
  }
  text = withoutbom(text);
  int line = 1;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view one = text.substr(start, end - start);
    std::size_t first = 0;
    while (first < one.size() && isblank(one[first])) ++first;
    if (first < one.size() && one[first] != '#') out.push_back(wktline{line, parse(one, line)});
    start = end + 1;
    ++line;
  }
  return out;
}

}  // namespace cases
