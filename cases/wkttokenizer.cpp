// The WKT tokenizer: one pass over the bytes, no look-back beyond the token
// it is reading, so every line and column is the one an editor shows.
#include "cases/wkttokenizer.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace cases {

namespace {

bool isblank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool isdigit(char c) { return c >= '0' && c <= '9'; }
bool isletter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool iswordbyte(char c) { return isletter(c) || isdigit(c) || c == '_'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A number token ends where a coordinate may end: at white space, ',', ')'
// or the end of the text. Anything else glued to it makes it malformed.
bool endsnumber(char c) { return isblank(c) || c == ',' || c == ')'; }

}  // namespace

bool sameword(std::string_view word, std::string_view upperword) {
  if (word.size() != upperword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upper(word[i]) != upperword[i]) return false;
  return true;
}

wkttokenizer::wkttokenizer(std::string_view text, int firstline) : text_(text), line_(firstline) {}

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

// White space, line breaks and comment lines.
void wkttokenizer::skipblank() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '\n') {
      ++pos_;
      ++line_;
      linestart_ = pos_;
      linehastokens_ = false;
    } else if (isblank(c)) {
      ++pos_;
    } else if (c == '#' && !linehastokens_) {
      while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    } else {
      return;
    }
  }
}

token wkttokenizer::scan() {
  skipblank();
  token t;
  t.line = line_;
  t.column = static_cast<int>(pos_ - linestart_) + 1;
  if (pos_ >= text_.size()) {
    t.kind = tokenkind::end;
    return t;
  }
  linehastokens_ = true;
  const std::size_t start = pos_;
  const char c = text_[pos_];
  if (isletter(c)) {
    while (pos_ < text_.size() && iswordbyte(text_[pos_])) ++pos_;
    t.kind = tokenkind::word;
  } else if (isdigit(c) || c == '+' || c == '-' || c == '.') {
    t.kind = tokenkind::number;
    scannumber(t);
  } else {
    ++pos_;
    t.kind = c == '(' ? tokenkind::opener
           : c == ')' ? tokenkind::closer
           : c == ',' ? tokenkind::comma
                      : tokenkind::other;
  }
  t.text = text_.substr(start, pos_ - start);
  return t;
}

// An optional sign, digits with an optional '.', an optional exponent, read
// straight to the nearest single; pos_ ends after the token.
void wkttokenizer::scannumber(token& t) {
  const std::size_t start = pos_;
  std::size_t i = pos_;
  const auto fault = [&](numberfault f) {
    t.fault = f;
    while (i < text_.size() && !endsnumber(text_[i])) ++i;
    pos_ = i;
  };
  if (text_[i] == '+' || text_[i] == '-') ++i;
  if (i < text_.size() && isletter(text_[i])) {
    // A signed word: the token is the sign and the word.
    const std::size_t word = i;
    while (i < text_.size() && iswordbyte(text_[i])) ++i;
    pos_ = i;
    const std::string_view w = text_.substr(word, i - word);
    t.fault = sameword(w, "INF") || sameword(w, "INFINITY") || sameword(w, "NAN")
                  ? numberfault::notfinite
                  : numberfault::notanumber;
    return;
  }
  // The significand: digits, an optional point, digits; at least one digit.
  // Its decimal exponent (where its first nonzero digit stands) tells an
  // overflow from an underflow.
  long long leadingexp = 0;
  bool nonzero = false;
  int digits = 0;
  while (i < text_.size() && isdigit(text_[i])) {
    if (nonzero) ++leadingexp;
    else if (text_[i] != '0') nonzero = true;
    ++i;
    ++digits;
  }
  if (i < text_.size() && text_[i] == '.') {
    ++i;
    while (i < text_.size() && isdigit(text_[i])) {
      if (!nonzero) {
        --leadingexp;
        if (text_[i] != '0') nonzero = true;
      }
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return fault(numberfault::malformed);
  long long exponent = 0;
  if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) negative = text_[i++] == '-';
    if (i >= text_.size() || !isdigit(text_[i])) return fault(numberfault::malformed);
    while (i < text_.size() && isdigit(text_[i])) {
      // Saturate: anything beyond a billion is out of every range anyway.
      if (exponent < 1000000000) exponent = exponent * 10 + (text_[i] - '0');
      ++i;
    }
    if (negative) exponent = -exponent;
  }
  if (i < text_.size() && !endsnumber(text_[i])) return fault(numberfault::malformed);

  // from_chars takes no leading '+'.
  const std::size_t from = text_[start] == '+' ? start + 1 : start;
  const char* const last = text_.data() + i;
  float v = 0;
  const std::from_chars_result r =
      std::from_chars(text_.data() + from, last, v, std::chars_format::general);
  pos_ = i;
  if (r.ec == std::errc::result_out_of_range)
    t.fault = leadingexp + exponent >= 0 ? numberfault::toolarge : numberfault::toosmall;
  else if (r.ec != std::errc() || r.ptr != last)
    t.fault = numberfault::malformed;
  else if (!std::isfinite(v))
    t.fault = numberfault::toolarge;
  else if (v == 0 && nonzero)
    t.fault = numberfault::toosmall;
  else
    t.value = v;
}

}  // namespace cases
