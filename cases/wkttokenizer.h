// The tokens of a WKT text, each with the line and column where it starts:
// words, numbers, '(', ')', ',' and the end, with the white space, the line
// breaks and the comment lines between them already skipped. The reader asks
// for one token at a time and says what it expected where.
#pragma once

#include <cstddef>
#include <string_view>

namespace cases {

enum class tokenkind {
  word,    // a letter, then letters, digits and '_': POINT, EMPTY, Z, inf
  number,  // anything that starts with a digit, '+', '-' or '.'
  opener,  // (
  closer,  // )
  comma,   // ,
  end,     // the end of the text
  other,   // any other byte, on its own
};

// Why a number token is not a single. The reader names it only where it
// wanted a number; elsewhere a number is just not what it expected.
enum class numberfault {
  none,
  malformed,   // "1.2.3", "1e", "12abc", "--1", "."
  notanumber,  // a sign before a word that is not INF, INFINITY or NAN: "+x"
  notfinite,   // a sign before INF, INFINITY or NAN: "-nan"
  toolarge,    // it would round to infinity
  toosmall,    // a nonzero text that would round to 0
};

struct token {
  tokenkind kind = tokenkind::end;
  std::string_view text;  // its bytes; empty at the end
  int line = 1;           // where it starts, 1-based; the column counts bytes
  int column = 1;
  // A number's single, read straight to the nearest, when fault is none.
  float value = 0;
  numberfault fault = numberfault::none;
};

// true iff word is upperword in any case (upperword is in capitals).
bool sameword(std::string_view word, std::string_view upperword);

class wkttokenizer {
 public:
  // Lines count from firstline (the stepper reads one line at a time and
  // numbers them in the whole text).
  explicit wkttokenizer(std::string_view text, int firstline = 1);

  // The next token, taken; at the end, the end token again and again.
  token next();
  // The next token, left for next().
  const token& peek();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_;
  std::size_t linestart_ = 0;
  // Whether the current line has had a token: a '#' is a comment only as
  // the first byte of a line that is not white space.
  bool linehastokens_ = false;
  token peeked_;
  bool haspeeked_ = false;

  void skipblank();
  token scan();
  void scannumber(token& t);
};

}  // namespace cases
