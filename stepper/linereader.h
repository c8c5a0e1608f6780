// Lines of a stream one at a time, for input of any length: memory holds
// one line, and of a line longer than the limit only its first `limit`
// bytes; the rest of it is read in chunks and dropped.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace stepper {

class linereader {
 public:
  linereader(std::istream& in, std::size_t limit);
  // With stop, a line longer than limit is not read on: next() gives
  // toolong with text() its first limit bytes or a little more (up to a
  // piece of 64 KiB), and the rest of the line is still in the stream. A
  // line that ends in the piece that passes the limit is a line.
  linereader(std::istream& in, std::size_t limit, bool stop);

  enum status {
    line,     // text() is the next line, without its '\n'
    toolong,  // the next line has more than `limit` bytes; text() is its start
    end,      // the stream is done
    failed,   // reading failed; error() is the errno, 0 when none was set
  };
  // The next line; a last line without '\n' counts as a line. Returns as
  // soon as the line's '\n' has arrived: nothing past it is waited for.
  status next();

  // True when the stream holds bytes already that next() can take without
  // waiting for more input (at the end of a file too: next() then answers
  // at once). False when it may wait, as on a pipe or a terminal.
  bool ready() const;

  const std::string& text() const { return text_; }
  // Hands the line's text over to into without copying it (into's old
  // storage becomes the reader's, for the next line); text() is then empty.
  void taketext(std::string& into) {
    into.swap(text_);
    text_.clear();
  }
  // The number of the line last returned, 1-based.
  long long number() const { return number_; }
  int error() const { return error_; }

 private:
  std::istream& in_;
  std::size_t limit_;
  bool stop_ = false;
  std::string text_;
  std::vector<char> chunk_;
  long long number_ = 0;
  int error_ = 0;
};

}  // namespace stepper
