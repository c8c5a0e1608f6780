// What the reader says beyond the points: notes on numbers that single
// precision changes, the point limits of the window and the stepper, and the
// same lines read from a stream in pieces as from the text held whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "cases/wkttokenizer.h"

namespace {

using cases::fpoint;

std::string numbers(int count, const char* each = "1 2") {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i ? ", " : "") + std::string(each);
  return s;
}

TEST(wkt_notes, a_number_that_says_more_than_a_single_keeps_is_noted) {
  struct Case {
    const char* name;
    std::string text;
    const char* note;  // empty: none
    int line;
    int column;
  };
  const Case cases[] = {
      {"a northing past the single's precision", "POINT (500000.5 4000000.1)",
       "4000000.1 is held as 4000000 (single precision; 1 number of this geometry changed)", 1, 17},
      {"too many digits", "POINT (0.123456789 1)",
       "0.123456789 is held as 0.12345679 (single precision; 1 number of this geometry changed)", 1,
       8},
      {"every such number counts, the first is named",
       "LINESTRING (0 0,\n 4000000.1 0.3333333333, 123456789 2)",
       "4000000.1 is held as 4000000 (single precision; 3 numbers of this geometry changed)", 2, 2},
      {"a long text is cut", "POINT (0.1000000000000000055511151231257827021181583404541015625 1)",
       "0.10000000000000000555111512312578270... is held as 0.1 (single precision; 1 number of "
       "this geometry changed)",
       1, 8},
      {"near the exact value, but neither it nor a shortest form", "POINT (0.9750000238418580 0)",
       "0.9750000238418580 is held as 0.975 (single precision; 1 number of this geometry changed)",
       1, 8},
      {"a large integer's digits past the single's", "POINT (1234567890 0)",
       "1234567890 is held as 1234567936 (single precision; 1 number of this geometry changed)", 1,
       8},
      {"a subnormal written with a digit its single does not keep", "POINT (1.4e-45 0)",
       "1.4e-45 is held as 1e-45 (single precision; 1 number of this geometry changed)", 1, 8},
      // The shortest text of the single, or its exact value to double
      // precision, in any form: no note.
      {"short decimals", "POINT (0.1 0.975)", "", 0, 0},
      {"what this program writes now", "POINT (0.9750000238418579 -0.02500000037252903)", "", 0, 0},
      {"a single's shortest of eight digits", "POINT (78.85628 -3.4028235e38)", "", 0, 0},
      {"binary fractions", "POLYGON ((500000.5 4000000.25, 1 0, 1 1, 500000.5 4000000.25))", "", 0,
       0},
      {"the same digits in other forms", "POINT (1.50 +0.1000e1)", "", 0, 0},
      {"exponent and leading zeros", "POINT (00975e-3 9.750000238418579E-1)", "", 0, 0},
      {"zeros", "POINT (-0.000 0e999)", "", 0, 0},
      {"the smallest subnormal and the largest single", "POINT (1e-45 3.4028234663852886e+38)", "",
       0, 0},
      {"integers a single holds", "POINT (16777216 -12345678)", "", 0, 0},
      {"a single's exact value to the last digit",
       "POINT (0.97500002384185791015625 1.40129846432481707092372958328991613128026194187651577175706828"
       "388979108268586060148663818836212158203125e-45)",
       "", 0, 0},
      {"a large integer as its shortest, or to the last digit", "POINT (1234568000 1234567936)", "",
       0, 0},
      {"to the last digit as this program writes it", "POINT (-584289380646304874496 1e+10)", "", 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cases::readresult r = cases::readwkt(c.text);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(cases::notetext(r.note), c.note);
    EXPECT_EQ(r.note.line, c.line);
    EXPECT_EQ(r.note.column, c.column);
    EXPECT_EQ(r.note.count == 0, std::string(c.note).empty());
  }
  // A refused text has no note.
  const cases::readresult bad = cases::readwkt("LINESTRING (4000000.1 0, 1 1 ]");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.note.count, 0);
  EXPECT_EQ(cases::notetext(bad.note), "");
}

// Whatever this program writes reads back with no note, and any single's
// shortest decimal too.
TEST(wkt_notes, nothing_written_is_noted) {
  std::mt19937 rng(777);
  std::uniform_int_distribution<std::uint32_t> any;
  for (int round = 0; round < 2000; ++round) {
    std::vector<fpoint> pts;
    for (int i = 0; i < 20; ++i) {
      float x, y;
      const std::uint32_t a = any(rng), b = any(rng);
      std::memcpy(&x, &a, sizeof x);
      std::memcpy(&y, &b, sizeof y);
      if (!std::isfinite(x)) x = 1;
      if (!std::isfinite(y)) y = -1;
      pts.push_back(fpoint{x, y});
    }
    const cases::readresult r = cases::readwkt(cases::writewkt(pts));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.note.count, 0) << cases::notetext(r.note);
    std::string shortest = "LINESTRING (";
    for (const fpoint& p : pts) {
      char buf[64];
      char* e = std::to_chars(buf, buf + 32, p.x).ptr;
      *e++ = ' ';
      e = std::to_chars(e, buf + 64, p.y).ptr;
      shortest += (shortest.size() > 12 ? ", " : "") + std::string(buf, e);
    }
    const cases::readresult s = cases::readwkt(shortest + ")");
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.note.count, 0) << cases::notetext(s.note);
  }
}

TEST(wkt_limits, the_window_counts_what_it_cannot_take) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const std::string line212 = "LINESTRING (" + numbers(212) + ")";
  const Case cases[] = {
      {"a long line", line212,
       "the point list holds at most 40 points (this one has 212; marendo-step takes it) at 1:213"},
      {"a ring of 41 points", "POLYGON ((0 0, " + numbers(39) + ", 0 0))",
       "the point list holds at most 40 points (this one has 41; marendo-step takes it) at 1:211"},
      // A text that is bad anyway says that first.
      {"a fault further on", "LINESTRING (" + numbers(50) + ", 1 x)", "expected a number at 1:265"},
      {"a ring not closed", "POLYGON ((0 0, " + numbers(50) + "))",
       "the polygon ring is not closed at 1:261"},
      {"trailing text", line212 + " x", "expected the end of the text at 1:1073"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cases::readwkt(c.text).error, c.error);
    EXPECT_EQ(cases::readwktlines(c.text).at(0).result.error, c.error);
  }
  // A ring counted past a limit that keeps none of it still closes.
  EXPECT_EQ(cases::readwkt("POLYGON ((0 0, 1 0, 1 1, 0 0))", cases::pointlimit{0, true}).error,
            "the point list holds at most 0 points (this one has 4; marendo-step takes it) at 1:11");
  const cases::readresult forty = cases::readwkt("LINESTRING (" + numbers(40) + ")");
  EXPECT_TRUE(forty.ok);
  EXPECT_EQ(forty.points.size(), 40u);
}

TEST(wkt_limits, the_stepper_takes_any_size_up_to_its_limit) {
  // Beyond 1 MB and 40 points.
  std::string big = "POLYGON ((0 0";
  const int n = 200000;
  for (int i = 1; i < n; ++i) big += ", " + std::to_string(i) + " " + std::to_string(i % 7);
  big += ", 0 0))";
  ASSERT_GT(big.size(), cases::maxtextbytes);
  EXPECT_EQ(cases::readwkt(big).error, "the text is larger than 1 MB");
  const cases::readresult r = cases::readwkt(big, cases::stepperlimit());
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.points.size(), static_cast<std::size_t>(n + 1));
  EXPECT_EQ(r.points[12345].x, 12345.0f);
  EXPECT_EQ(r.points[12345].y, static_cast<float>(12345 % 7));
  EXPECT_EQ(cases::readwktlines(big, cases::stepperlimit()).at(0).result.points.size(), r.points.size());

  struct Case {
    long long most;
    std::string text;
    const char* error;  // empty: read
  };
  const Case cases[] = {
      {3, "LINESTRING (0 0, 1 0, 2 0)", ""},
      {3, "LINESTRING (0 0, 1 0, 2 0, 3 0)", "the geometry holds more than 3 points at 1:28"},
      // It stops at the point past the limit, whatever follows.
      {4, "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0, x", "the geometry holds more than 4 points at 1:31"},
      {1, "POINT (1 2)", ""},
      {0, "POINT (1 2)", "the geometry holds more than 0 points at 1:8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cases::readwkt(c.text, cases::stepperlimit(c.most)).error, c.error);
  }
}

// A stream buffer that hands out its text in pieces of the given sizes
// (cycled), and remembers how far it was asked to go.
class piecebuf : public std::streambuf {
 public:
  piecebuf(std::string text, std::vector<std::size_t> sizes) : text_(std::move(text)), sizes_(std::move(sizes)) {}
  std::size_t asked() const { return given_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (given_ >= text_.size()) return traits_type::eof();
    const std::size_t n = std::min(sizes_[k_++ % sizes_.size()], text_.size() - given_);
    char* p = &text_[given_];
    setg(p, p, p + n);
    given_ += n;
    return traits_type::to_int_type(*p);
  }

 private:
  std::string text_;
  std::vector<std::size_t> sizes_;
  std::size_t k_ = 0;
  std::size_t given_ = 0;
};

std::vector<cases::wktline> streamed(const std::string& text, std::vector<std::size_t> sizes,
                                     cases::pointlimit limit = cases::stepperlimit()) {
  piecebuf buf(text, std::move(sizes));
  std::istream in(&buf);
  cases::wktlinereader reader(in, limit);
  std::vector<cases::wktline> out;
  cases::wktline l;
  while (reader.next(l)) out.push_back(l);
  EXPECT_FALSE(reader.failed());
  return out;
}

// Everything a line's entry says, as text, so a failure shows it.
std::string show(const std::vector<cases::wktline>& lines) {
  std::string s;
  for (const cases::wktline& l : lines) {
    s += std::to_string(l.line) + (l.result.ok ? " ok " : " no ") + l.result.error + " [";
    for (const fpoint& p : l.result.points) s += cases::wktnumber(p.x) + " " + cases::wktnumber(p.y) + ",";
    s += "] " + cases::notetext(l.result.note) + " " + std::to_string(l.result.note.line) + ":" +
         std::to_string(l.result.note.column) + "\n";
  }
  return s;
}

TEST(wkt_stream, reads_what_the_whole_text_reader_reads_in_any_pieces) {
  const std::string longnumber = "0." + std::string(300, '3') + "1";
  const std::string longword = "POINTS" + std::string(100, 'x');
  const std::string longline = "LINESTRING (" + numbers(30000, "0.3333333333 4000000.1") + ")";
  const std::string texts[] = {
      "",
      "\n\n",
      "POINT (1 2)",
      "\xEF\xBB\xBFPOINT (1 2\nPOINT (3 4)\n",
      "\xEF\xBB\xBF\n\xEF\xBB\xBFPOINT (3 4)\n",
      "# header\n  # indented\nPOINT (1 2) # no comment here\r\n\t\r\nlinestring (0 0, 1 1)\r\n",
      "POLYGON ((0 0, 1 0, 1 1, 0 0))\nPOLYGON ((0 0, 1 0, 1 1, 0 1))\nPOINT (4000000.1 0.1)",
      "POINT (" + longnumber + " 1e-46)\nPOINT (" + longnumber + " 2)\n",
      longword + " (1 2)\nPOINT (-" + std::string(80, 'n') + " 1)\n",
      longline + "\n" + longline + " x\nPOINT (1 2)\n",
      "LINESTRING (" + numbers(41) + ")\nPOINT (1 2 3)\nPOINT (1.2.3 0)\n\nMULTIPOINT (1 2)",
  };
  const std::vector<std::vector<std::size_t>> piecings = {{1}, {2, 3, 5}, {7, 1, 64}, {1 << 20}};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    for (const cases::pointlimit limit : {cases::stepperlimit(), cases::stepperlimit(41), cases::stepperlimit(40)}) {
      const std::string whole = show(cases::readwktlines(text, limit));
      for (const auto& sizes : piecings) EXPECT_EQ(show(streamed(text, sizes, limit)), whole);
    }
  }
  // Spot checks of what was compared.
  const std::vector<cases::wktline> some = cases::readwktlines(texts[3], cases::stepperlimit());
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0].result.error, "expected ')' at 1:11");
  EXPECT_TRUE(some[1].result.ok);
  const std::vector<cases::wktline> longs = cases::readwktlines(texts[9], cases::stepperlimit());
  ASSERT_EQ(longs.size(), 3u);
  EXPECT_EQ(longs[0].result.points.size(), 30000u);
  EXPECT_EQ(longs[0].result.note.count, 60000);
  EXPECT_EQ(longs[1].result.error, "expected the end of the text at 2:" + std::to_string(longline.size() + 2));
  EXPECT_EQ(cases::readwktlines(texts[8], cases::stepperlimit()).at(0).result.error,
            "expected POINT, LINESTRING or POLYGON at 1:1");
}

TEST(wkt_stream, a_line_is_answered_before_the_next_is_read) {
  // The stream hands out what has arrived: a line at a time.
  piecebuf lines("POINT (1 2)\nPOINT (3 4)\n", {12, 12});
  std::istream in(&lines);
  cases::wktlinereader reader(in);
  cases::wktline l;
  ASSERT_TRUE(reader.next(l));
  EXPECT_EQ(l.line, 1);
  EXPECT_EQ(lines.asked(), 12u) << "the second line was waited for";
  ASSERT_TRUE(reader.next(l));
  EXPECT_EQ(l.line, 2);
  EXPECT_FALSE(reader.next(l));
  EXPECT_FALSE(reader.failed());
}

// A stream buffer whose reading fails after its text.
class failingbuf : public std::streambuf {
 public:
  explicit failingbuf(std::string text) : text_(std::move(text)) { setg(&text_[0], &text_[0], &text_[0] + text_.size()); }

 protected:
  int_type underflow() override {
    errno = EIO;
    throw std::ios_base::failure("the disk went away");
  }

 private:
  std::string text_;
};

TEST(wkt_stream, a_read_that_fails_is_said_and_its_line_gives_no_entry) {
  failingbuf buf("POINT (1 2)\nPOINT (3");
  std::istream in(&buf);
  cases::wktlinereader reader(in);
  cases::wktline l;
  ASSERT_TRUE(reader.next(l));
  EXPECT_TRUE(l.result.ok);
  EXPECT_FALSE(reader.next(l));
  EXPECT_TRUE(reader.failed());
  EXPECT_FALSE(reader.next(l));
}

// Decimals far longer than a single needs still round once, to the nearest:
// the digits past those kept only say whether anything nonzero follows.
TEST(wkt_tokens, long_decimals_round_as_a_whole) {
  std::mt19937 rng(4242);
  std::uniform_int_distribution<std::uint32_t> any;
  for (int round = 0; round < 3000; ++round) {
    float f;
    do {
      const std::uint32_t u = any(rng) & 0x7FFFFFFFu;
      std::memcpy(&f, &u, sizeof f);
    } while (!std::isfinite(f) || f == 0);
    const float g = std::nextafter(f, 2 * f + 1);
    if (!std::isfinite(g)) continue;
    // The exact midpoint of two neighbours, then nudged just above or below
    // it far beyond the digits a single needs.
    char buf[1200];
    const long double mid = (static_cast<long double>(f) + g) / 2;
    std::snprintf(buf, sizeof buf, "%.900Le", mid);
    std::string text = buf;
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, e), exp = text.substr(e);
    switch (round % 3) {
      case 0: break;                                   // exactly the midpoint: to even
      case 1: digits += "0000001"; break;              // just above
      case 2: {                                        // just below
        const std::size_t i = digits.find_last_not_of('0');
        if (digits[i] == '.') continue;
        digits = digits.substr(0, i) + static_cast<char>(digits[i] - 1) +
                 std::string(digits.size() - i - 1, '9') + "9999999";
      }
    }
    text = digits + exp;
    const float want = std::strtof(text.c_str(), nullptr);
    cases::wkttokenizer tokens(text);
    const cases::token t = tokens.next();
    ASSERT_EQ(t.fault, cases::numberfault::none) << text;
    ASSERT_EQ(t.value, want) << text;
    EXPECT_TRUE(t.rounded);
  }
}

}  // namespace
