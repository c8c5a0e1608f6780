// The WKT tokenizer: one pass over the bytes, no look-back beyond the token
// it is reading, so every line and column is the one an editor shows. The
// scanner takes one byte at a time from the source; a stream's source reads
// the next piece only when the bytes in hand are used up.
#include "cases/wkttokenizer.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <istream>
#include <string>
#include <system_error>

namespace cases {

namespace {

bool isblank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool isdigit(int c) { return c >= '0' && c <= '9'; }
bool isletter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool iswordbyte(int c) { return isletter(c) || isdigit(c) || c == '_'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A number token ends where a coordinate may end: at white space, ',', ')'
// or the end of the text. Anything else glued to it makes it malformed.
bool endsnumber(int c) { return c < 0 || isblank(c) || c == ',' || c == ')'; }

// A stream is read in pieces of at most this many bytes: a piece ends at a
// '\n' or when it is full, so a line of any length costs no more than this.
constexpr std::size_t piecebytes = 64 * 1024;

// The significant digits a number keeps. A single is the nearest to the
// decimal's value; every point where that choice changes (a single, or the
// midpoint of two neighbours, or the edges of the range) is a multiple of
// 2^-150 below 2^129, so its decimal ends at most 150 places after the point
// and starts at most 39 before it. A decimal 0.d1d2... x 10^E (E <= 60;
// beyond that it is too large anyway) cut after keepdigits digits, with a
// digit 1 put after the cut when anything nonzero was dropped, lies strictly
// between the same two multiples of 10^(E-keepdigits) as the whole decimal;
// no such point lies strictly between those (it is a multiple of 10^-150,
// and E - keepdigits < -150), so both round to the same single.
constexpr int keepdigits = 256;

int clampint(long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// A decimal as its significant digits and the exponent of its value
// 0.d1d2d3... x 10^exp, trailing zeros dropped; no digits for zero. The
// exact decimal of a single has at most 112 significant digits.
struct decimal {
  static constexpr int most = 128;
  char digits[most];
  int count = 0;
  long long exp = 0;
};

// The decimal of std::to_chars' text ("-1.25e+06", "0.025", "7").
decimal decimalof(const char* first, const char* last) {
  decimal d;
  bool nonzero = false;
  long long lead = 0;
  const char* p = first;
  if (p < last && *p == '-') ++p;
  for (; p < last && isdigit(*p); ++p) {
    if (nonzero) ++lead;
    else if (*p != '0') nonzero = true;
    if (nonzero && d.count < decimal::most) d.digits[d.count++] = *p;
  }
  if (p < last && *p == '.') {
    for (++p; p < last && isdigit(*p); ++p) {
      if (!nonzero) {
        --lead;
        if (*p != '0') nonzero = true;
      }
      if (nonzero && d.count < decimal::most) d.digits[d.count++] = *p;
    }
  }
  long long e = 0;
  if (p < last && *p == 'e') {
    ++p;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
    for (; p < last && isdigit(*p); ++p) e = e * 10 + (*p - '0');
    if (negative) e = -e;
  }
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  d.exp = lead + 1 + e;
  return d;
}

// Whether a nonzero decimal (its digits without trailing zeros) that reads
// to v says more than v keeps: it is none of
// - the shortest decimal of the single (fewest digits, as in "1.234568e9",
//   or as this program wrote it before, "1234567936");
// - the shortest decimal that reads back as a double to the single's exact
//   value (fewest digits, or as this program writes it now);
// - that exact value itself, to the last digit.
// The forms with fewest digits have at most 9 and 17 of them, so a longer
// text is compared with the others only.
bool saysmore(const char* digits, int count, long long exp, bool cut, float v) {
  if (cut || count > decimal::most) return true;
  const auto same = [&](std::to_chars_result r, const char* buf) {
    const decimal d = decimalof(buf, r.ptr);
    return d.count == count && d.exp == exp &&
           std::memcmp(d.digits, digits, static_cast<std::size_t>(count)) == 0;
  };
  const double w = v;
  char buf[200];
  char* const end = buf + sizeof buf;
  if (count <= 9 && same(std::to_chars(buf, end, v, std::chars_format::scientific), buf)) return false;
  if (count <= 17 && same(std::to_chars(buf, end, w, std::chars_format::scientific), buf)) return false;
  if (same(std::to_chars(buf, end, v), buf)) return false;
  if (same(std::to_chars(buf, end, w), buf)) return false;
  return !same(std::to_chars(buf, end, w, std::chars_format::scientific, 150), buf);
}

}  // namespace

bool sameword(std::string_view word, std::string_view upperword) {
  if (word.size() != upperword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upper(word[i]) != upperword[i]) return false;
  return true;
}

wkttokenizer::wkttokenizer(std::string_view text, int firstline)
    : p_(text.data()), end_(text.data() + text.size()), bufstart_(text.data()), eof_(true),
      line_(firstline) {}

wkttokenizer::wkttokenizer(std::istream& in, int firstline)
    : in_(&in), buf_(piecebytes + 8), line_(firstline) {
  p_ = end_ = bufstart_ = buf_.data();
}

// Reads the next piece after the bytes not yet taken; false when nothing
// more comes.
bool wkttokenizer::refill() {
  if (!in_ || eof_ || failed_) return false;
  const std::size_t unread = static_cast<std::size_t>(end_ - p_);
  base_ += p_ - bufstart_;
  std::memmove(buf_.data(), p_, unread);
  bufstart_ = p_ = buf_.data();
  end_ = p_ + unread;
  for (;;) {
    char* const into = buf_.data() + unread;
    errno = 0;
    in_->getline(into, static_cast<std::streamsize>(buf_.size() - unread));
    const std::size_t got = static_cast<std::size_t>(in_->gcount());
    if (in_->bad()) {
      failed_ = true;
      error_ = errno;
      return unread > 0;
    }
    // A piece ends at the '\n', which getline takes but does not store; at
    // the end of the stream; or with the piece full (failbit alone).
    const bool atend = in_->eof();
    const bool full = in_->fail() && !atend;
    if (full && got == 0) {  // a stream that takes nothing and says no more
      failed_ = true;
      error_ = errno;
      return unread > 0;
    }
    if (full) in_->clear();
    std::size_t stored = got;
    if (!atend && !full) into[stored - 1] = '\n';  // got counts the '\n'
    if (atend) eof_ = true;
    end_ = into + stored;
    if (end_ > p_) return true;
    if (atend) return false;
  }
}

bool wkttokenizer::ensure(std::size_t n) {
  while (static_cast<std::size_t>(end_ - p_) < n)
    if (!refill()) return false;
  return true;
}

bool wkttokenizer::skipbom() {
  if (peekbyte() != 0xEF) return false;
  if (!ensure(2) || static_cast<unsigned char>(p_[1]) != 0xBB) return false;
  if (!ensure(3) || static_cast<unsigned char>(p_[2]) != 0xBF) return false;
  p_ += 3;
  linestart_ = offset();
  return true;
}

token wkttokenizer::next() {
  if (haspeeked_) {
    haspeeked_ = false;
    return peeked_;
  }
  return scan();
}

const token& wkttokenizer::peek() {
  if (!haspeeked_) {
    peeked_ = scan();
    haspeeked_ = true;
  }
  return peeked_;
}

bool wkttokenizer::nextline() {
  haspeeked_ = false;
  for (;;) {
    const int c = peekbyte();
    if (c < 0) return false;
    ++p_;
    if (c == '\n') {
      ++line_;
      linestart_ = offset();
      linehastokens_ = false;
      return true;
    }
  }
}

// White space, line breaks and comment lines.
void wkttokenizer::skipblank() {
  for (;;) {
    const int c = peekbyte();
    if (c == '\n') {
      if (linemode_) return;
      ++p_;
      ++line_;
      linestart_ = offset();
      linehastokens_ = false;
    } else if (isblank(c)) {
      ++p_;
    } else if (c == '#' && !linehastokens_) {
      int d;
      while ((d = peekbyte()) >= 0 && d != '\n') ++p_;
    } else {
      return;
    }
  }
}

token wkttokenizer::scan() {
  skipblank();
  token t;
  t.line = line_;
  t.column = clampint(offset() - linestart_ + 1);
  const int c = peekbyte();
  if (c < 0 || (c == '\n' && linemode_)) {
    t.kind = tokenkind::end;
    return t;
  }
  linehastokens_ = true;
  capturing_ ^= 1;
  capturedsize_ = 0;
  const char* const start = p_;
  if (isletter(c)) {
    int d;
    while ((d = peekbyte()) >= 0 && iswordbyte(d)) take();
    t.kind = tokenkind::word;
  } else if (isdigit(c) || c == '+' || c == '-' || c == '.') {
    t.kind = tokenkind::number;
    scannumber(t);
  } else {
    take();
    t.kind = c == '(' ? tokenkind::opener
           : c == ')' ? tokenkind::closer
           : c == ',' ? tokenkind::comma
                      : tokenkind::other;
  }
  // A text held whole never moves, so the token is a view into it.
  t.text = in_ ? std::string_view(captured_[capturing_], capturedsize_)
               : std::string_view(start, static_cast<std::size_t>(p_ - start));
  return t;
}

// An optional sign, digits with an optional '.', an optional exponent, read
// straight to the nearest single; the token ends where the number ends.
void wkttokenizer::scannumber(token& t) {
  int c = peekbyte();
  const auto fault = [&](numberfault f) {
    t.fault = f;
    while (!endsnumber(c = peekbyte())) take();
  };
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    take();
    c = peekbyte();
  }
  if (c >= 0 && isletter(c)) {
    // A signed word: the token is the sign and the word. INFINITY, the
    // longest word that matters here, has 8 bytes.
    char word[8];
    std::size_t n = 0;
    while ((c = peekbyte()) >= 0 && iswordbyte(c)) {
      if (n < sizeof word) word[n] = static_cast<char>(c);
      ++n;
      take();
    }
    const std::string_view w(word, n <= sizeof word ? n : 0);
    t.fault = n <= sizeof word && (sameword(w, "INF") || sameword(w, "INFINITY") || sameword(w, "NAN"))
                  ? numberfault::notfinite
                  : numberfault::notanumber;
    return;
  }
  // The significand: digits, an optional point, digits; at least one digit.
  // Its decimal exponent (where its first nonzero digit stands) tells an
  // overflow from an underflow. The significant digits are kept (up to
  // keepdigits of them, and whether anything nonzero came after).
  char sig[keepdigits];
  int kept = 0;
  int trimmed = 0;  // kept up to the last nonzero digit
  bool cut = false;
  const auto keep = [&](int d) {
    if (kept < keepdigits) {
      sig[kept++] = static_cast<char>(d);
      if (d != '0') trimmed = kept;
    } else if (d != '0') {
      cut = true;
    }
  };
  long long leadingexp = 0;
  bool nonzero = false;
  long long digits = 0;
  while (isdigit(c = peekbyte())) {
    if (nonzero) ++leadingexp;
    else if (c != '0') nonzero = true;
    if (nonzero) keep(c);
    take();
    ++digits;
  }
  if (c == '.') {
    take();
    while (isdigit(c = peekbyte())) {
      if (!nonzero) {
        --leadingexp;
        if (c != '0') nonzero = true;
      }
      if (nonzero) keep(c);
      take();
      ++digits;
    }
  }
  if (digits == 0) return fault(numberfault::malformed);
  long long exponent = 0;
  if (c == 'e' || c == 'E') {
    take();
    bool minus = false;
    c = peekbyte();
    if (c == '+' || c == '-') {
      minus = c == '-';
      take();
      c = peekbyte();
    }
    if (!isdigit(c)) return fault(numberfault::malformed);
    while (isdigit(c = peekbyte())) {
      // Saturate: anything beyond a billion is out of every range anyway.
      if (exponent < 1000000000) exponent = exponent * 10 + (c - '0');
      take();
    }
    if (minus) exponent = -exponent;
  }
  if (!endsnumber(c)) return fault(numberfault::malformed);

  if (!nonzero) {
    t.value = negative ? -0.0f : 0.0f;
    return;
  }
  // The value is 0.d1d2... x 10^exp.
  const long long exp = leadingexp + 1 + exponent;
  if (exp > 60) {
    t.fault = numberfault::toolarge;
    return;
  }
  if (exp < -60) {
    t.fault = numberfault::toosmall;
    return;
  }
  char text[keepdigits + 32];
  std::size_t n = 0;
  if (negative) text[n++] = '-';
  text[n++] = '0';
  text[n++] = '.';
  const int used = cut ? kept : trimmed;
  std::memcpy(text + n, sig, static_cast<std::size_t>(used));
  n += static_cast<std::size_t>(used);
  if (cut) text[n++] = '1';
  text[n++] = 'e';
  n = static_cast<std::size_t>(std::to_chars(text + n, text + sizeof text, exp).ptr - text);
  float v = 0;
  const std::from_chars_result r = std::from_chars(text, text + n, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range)
    t.fault = exp - 1 >= 0 ? numberfault::toolarge : numberfault::toosmall;
  else if (r.ec != std::errc() || r.ptr != text + n)
    t.fault = numberfault::malformed;
  else if (!std::isfinite(v))
    t.fault = numberfault::toolarge;
  else if (v == 0)
    t.fault = numberfault::toosmall;
  else {
    t.value = v;
    t.rounded = saysmore(sig, trimmed, exp, cut, v);
  }
}

}  // namespace cases
