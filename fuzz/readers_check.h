// What every reader's fuzz target checks, whatever the bytes: the reading
// ends; each geometry is finite singles, a ring closed bit for bit and
// within the points limit, its PLACE in the file with "#ring" only with
// rings; each refusal says why and where (a line and column inside the
// text, a byte inside the WKB); a fatal refusal comes last; the status
// says whether anything was refused; and the input read in pieces of any
// size gives the same items as read whole.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "stepper/sources.h"

namespace readersfuzz {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// A stream that hands out at most `piece` bytes at a time, as a pipe does.
class piecebuf : public std::streambuf {
 public:
  piecebuf(std::string_view text, std::size_t piece) : text_(text), piece_(piece ? piece : 1) {}

 protected:
  int_type underflow() override {
    if (at_ >= text_.size()) return traits_type::eof();
    const std::size_t n = std::min(piece_, text_.size() - at_);
    char* const b = const_cast<char*>(text_.data() + at_);
    setg(b, b, b + n);
    at_ += n;
    return traits_type::to_int_type(*b);
  }

 private:
  std::string_view text_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

inline bool samebits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The options a fuzz input's first byte chooses: bit 0 rings, bits 1-3 a
// small points limit (0: the default), bits 4-7 the piece size.
struct setup {
  stepper::sourceoptions o;
  std::size_t piece = 1;
};

inline setup setupof(std::uint8_t b) {
  setup s;
  s.o.rings = (b & 1) != 0;
  const int limit = (b >> 1) & 7;
  if (limit != 0) s.o.maxpoints = 3 + limit;
  s.piece = 1 + (static_cast<std::size_t>(b >> 4) * 7);
  return s;
}

// Every item, checked one by one; one line of text per item for comparing.
inline std::string readchecked(stepper::inputformat f, std::istream& in, std::string first,
                               const stepper::sourceoptions& o, std::string_view text,
                               std::size_t wkbbytes) {
  // XML counts a CR on its own as a line break too, as a CR LF.
  long long lines = 1;
  for (std::size_t k = 0; k < text.size(); ++k)
    lines += text[k] == '\n' ||
             (f == stepper::inputformat::xml && text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'));
  auto s = stepper::opensource(f, in, "f", o, std::move(first));
  std::string out;
  stepper::sourceitem it;
  bool refused = false, fatal = false;
  std::size_t count = 0;
  while (s->next(it)) {
    if (fatal) fail("an item after a fatal refusal");
    if (++count > text.size() + 2) fail("more items than bytes");
    if (it.place.compare(0, 1, "f") != 0) fail("a place outside the file");
    if (it.ok) {
      if (!it.reason.empty() || it.fatal) fail("a geometry with a refusal's fields");
      if (!o.rings && it.place.find("#ring") != std::string::npos) fail("a ring without rings");
      if (static_cast<long long>(it.points.size()) > o.maxpoints) fail("more points than the limit");
      for (const auto& p : it.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) fail("a coordinate is not finite");
      if (it.ring) {
        if (it.points.size() < 4) fail("a ring of fewer than 4 points");
        if (!samebits(it.points.front().x, it.points.back().x) ||
            !samebits(it.points.front().y, it.points.back().y))
          fail("a ring that is not closed");
      }
      out += it.place + " " + std::to_string(it.points.size()) + " " + std::to_string(it.ring);
      for (const auto& p : it.points) out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    } else {
      refused = true;
      fatal = it.fatal;
      if (it.reason.empty() || !it.points.empty()) fail("a refusal without reason");
      if (it.line < 1 || it.column < 1) fail("a refusal without position");
      if (it.line > lines) fail("a refusal past the last line");
      if (it.byte < -1 || (wkbbytes == 0 && it.byte != -1) ||
          (wkbbytes > 0 && it.byte > static_cast<long long>(wkbbytes)))
        fail("a refusal's byte outside the WKB");
      out += it.place + " " + it.error() + (it.fatal ? " fatal" : "");
    }
    out += "\n";
  }
  if (s->status() != (refused ? stepper::statusbadinput : 0)) fail("the status does not say what was refused");
  return out;
}

// The text read whole and in pieces: the same items either way.
inline std::string readboth(stepper::inputformat f, std::string_view text, const setup& s,
                            std::size_t wkbbytes = 0) {
  std::istringstream whole{std::string(text)};
  const std::string a = readchecked(f, whole, "", s.o, text, wkbbytes);
  piecebuf buf(text, s.piece);
  std::istream pieces(&buf);
  const std::string first = stepper::sniff(pieces);
  const std::string b = readchecked(f, pieces, first, s.o, text, wkbbytes);
  if (a != b) fail("read in pieces, the text gives other items");
  return a;
}

}  // namespace readersfuzz
