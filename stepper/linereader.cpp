#include "stepper/linereader.h"

#include <cerrno>
#include <istream>

namespace stepper {

namespace {

// A line is taken in pieces of at most this many bytes: large enough that a
// point list (about 1.2 kB for forty points) comes in one piece, small
// enough that an over-long line costs no more memory than the limit.
constexpr std::size_t chunkbytes = 64 * 1024;

}  // namespace

linereader::linereader(std::istream& in, std::size_t limit)
    : in_(in), limit_(limit), chunk_(chunkbytes) {}

linereader::linereader(std::istream& in, std::size_t limit, bool stop)
    : in_(in), limit_(limit), stop_(stop), chunk_(chunkbytes) {}

bool linereader::ready() const {
  std::streambuf* b = in_.rdbuf();
  return b != nullptr && b->in_avail() > 0;
}

linereader::status linereader::next() {
  text_.clear();
  if (in_.eof()) return end;
  bool started = false;  // a piece of this line has been read
  bool over = false;
  for (;;) {
    errno = 0;
    in_.getline(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
    const std::size_t got = static_cast<std::size_t>(in_.gcount());
    if (in_.bad()) {
      error_ = errno;
      return failed;
    }
    // Three ways a piece ends: at the '\n', which getline takes and counts;
    // at the end of the stream; or with the chunk full (failbit alone), the
    // line going on.
    const bool atend = in_.eof();
    const bool full = in_.fail() && !atend;
    if (full && got == 0) {  // a stream that takes nothing and says no more
      error_ = errno;
      return failed;
    }
    const std::size_t stored = atend || full ? got : got - 1;
    if (stop_) {
      text_.append(chunk_.data(), stored);
      if (full && text_.size() >= limit_) {
        in_.clear();
        ++number_;
        return toolong;
      }
    } else if (!over) {
      if (text_.size() + stored <= limit_)
        text_.append(chunk_.data(), stored);
      else {
        text_.append(chunk_.data(), limit_ - text_.size());
        over = true;
      }
    }
    started = started || got > 0;
    if (full) {
      in_.clear();
      continue;
    }
    if (atend && !started) return end;
    ++number_;
    return over ? toolong : line;
  }
}

}  // namespace stepper
