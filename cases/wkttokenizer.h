// The tokens of a WKT text, each with the line and column where it starts:
// words, numbers, '(', ')', ',' and the end, with the white space, the line
// breaks and the comment lines between them already skipped. The reader asks
// for one token at a time and says what it expected where.
//
// The bytes come from a text held whole (a string_view) or from a stream
// read in pieces; both go through the same scanner, one byte at a time, so
// the two cannot tokenize a text differently. Over a stream, memory holds
// the current piece and a few bytes of each token, never a whole line.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>
#include <vector>

namespace cases {

enum class tokenkind {
  word,    // a letter, then letters, digits and '_': POINT, EMPTY, Z, inf
  number,  // anything that starts with a digit, '+', '-' or '.'
  opener,  // (
  closer,  // )
  comma,   // ,
  end,     // the end of the text (or of the line, line by line)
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
  // Its bytes; empty at the end. Over a text held whole, a view into it;
  // over a stream, at most the first tokenbytes bytes of the token, valid
  // until the next call of next().
  std::string_view text;
  int line = 1;  // where it starts, 1-based; the column counts bytes
  int column = 1;
  // A number's single, read straight to the nearest, when fault is none.
  float value = 0;
  numberfault fault = numberfault::none;
  // A number whose decimal is neither the shortest text of its single, nor
  // the shortest that reads back in double precision to that single's exact
  // value (the forms this program wrote and writes), nor that exact value to
  // its last digit: the text says more than the single keeps, as 4000000.1
  // or 0.123456789 do, and 0.1 or 0.9750000238418579 do not.
  bool rounded = false;
};

// The most bytes of a token a stream keeps (words and numbers longer than
// this are still read whole; only their text is cut).
constexpr std::size_t tokenbytes = 64;

// true iff word is upperword in any case (upperword is in capitals).
bool sameword(std::string_view word, std::string_view upperword);

class wkttokenizer {
 public:
  // Lines count from firstline (the stepper reads one line at a time and
  // numbers them in the whole text).
  explicit wkttokenizer(std::string_view text, int firstline = 1);
  // The bytes of in, taken in pieces as they are asked for; a piece ends at
  // a line break, so nothing past a line's '\n' is waited for.
  explicit wkttokenizer(std::istream& in, int firstline = 1);

  wkttokenizer(const wkttokenizer&) = delete;
  wkttokenizer& operator=(const wkttokenizer&) = delete;

  // The next token, taken; at the end, the end token again and again.
  token next();
  // The next token, left for next().
  const token& peek();

  // Line by line: a line break ends the text (the end token stands at it)
  // until nextline() moves past it. Off by default.
  void setlinemode(bool on) { linemode_ = on; }
  // Drops what is left of the current line and its '\n' (and a token
  // peeked); false when the text ended first, so no line follows.
  bool nextline();
  // The line the next byte is on.
  int line() const { return line_; }
  // true when the next bytes are a UTF-8 byte order mark; skipbom() drops
  // them, and columns count from after them.
  bool skipbom();

  // A stream whose reading failed: the errno then, 0 when none was set.
  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  // The bytes [p_, end_) are here; before them, base_ bytes have gone.
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  const char* bufstart_ = nullptr;
  long long base_ = 0;
  std::istream* in_ = nullptr;  // null over a text held whole
  std::vector<char> buf_;       // the stream's current piece
  bool eof_ = false;
  bool failed_ = false;
  int error_ = 0;

  int line_;
  long long linestart_ = 0;  // the offset where the current line starts
  // Whether the current line has had a token: a '#' is a comment only as
  // the first byte of a line that is not white space.
  bool linehastokens_ = false;
  bool linemode_ = false;
  token peeked_;
  bool haspeeked_ = false;

  // Over a stream, the bytes of the last two tokens (so a token taken stays
  // readable while the next is peeked).
  char captured_[2][tokenbytes];
  std::size_t capturedsize_ = 0;
  int capturing_ = 0;

  long long offset() const { return base_ + (p_ - bufstart_); }
  // The next byte, -1 at the end; more bytes are read when needed.
  int peekbyte() {
    if (p_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(*p_);
  }
  // Takes the byte peekbyte() gave, into the token's text.
  void take() {
    if (in_ && capturedsize_ < tokenbytes) captured_[capturing_][capturedsize_++] = *p_;
    ++p_;
  }
  bool refill();
  bool ensure(std::size_t n);

  void skipblank();
  token scan();
  void scannumber(token& t);
};

}  // namespace cases
