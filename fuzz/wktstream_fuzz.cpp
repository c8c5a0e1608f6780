// Coverage-guided fuzz target for the stream reader: the text, after a
// header of four bytes, is read line by line from a stream that hands it out
// in pieces of sizes drawn from the header, and must read exactly what the
// whole-text reader reads: the same entries, lines, points bit for bit,
// refusals with their positions, and notes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "cases/wkt.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Hands out the text in pieces whose sizes come from a small generator.
class piecebuf : public std::streambuf {
 public:
  piecebuf(const char* data, std::size_t size, std::uint32_t seed) : data_(data), size_(size), state_(seed | 1) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (given_ >= size_) return traits_type::eof();
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Mostly small pieces, now and then a large one.
    const std::size_t want = (state_ & 7) == 0 ? 1 + (state_ >> 8) % 70000 : 1 + (state_ >> 8) % 9;
    const std::size_t n = std::min(want, size_ - given_);
    char* p = const_cast<char*>(data_ + given_);
    setg(p, p, p + n);
    given_ += n;
    return traits_type::to_int_type(*p);
  }

 private:
  const char* data_;
  std::size_t size_;
  std::uint32_t state_;
  std::size_t given_ = 0;
};

bool same(const cases::readresult& a, const cases::readresult& b) {
  return a.ok == b.ok && a.error == b.error && a.reason == b.reason && a.line == b.line &&
         a.column == b.column && a.points.size() == b.points.size() &&
         (a.points.empty() ||
          std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(cases::fpoint)) == 0) &&
         a.note.count == b.note.count && a.note.text == b.note.text && a.note.line == b.note.line &&
         a.note.column == b.note.column && a.note.heldas == b.note.heldas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t seed;
  std::memcpy(&seed, data, sizeof seed);
  const char* const text = reinterpret_cast<const char*>(data) + 4;
  const std::size_t length = size - 4;
  // A limit small enough to be met now and then, or the stepper's default.
  const cases::pointlimit limit = cases::stepperlimit((seed >> 24) < 200 ? 1 + (seed >> 24) % 50 : cases::stepperpoints);

  const std::vector<cases::wktline> whole = cases::readwktlines(std::string_view(text, length), limit);
  piecebuf buf(text, length, seed);
  std::istream in(&buf);
  cases::wktlinereader reader(in, limit);
  std::size_t k = 0;
  cases::wktline l;
  while (reader.next(l)) {
    if (k >= whole.size()) fail("the stream gives more lines");
    if (l.line != whole[k].line) fail("a line number differs");
    if (!same(l.result, whole[k].result)) fail("a line reads differently");
    if (!l.result.ok && (l.result.line != l.line || l.result.column < 1)) fail("a refusal without its place");
    ++k;
  }
  if (reader.failed()) fail("reading a string failed");
  if (k != whole.size()) fail("the stream gives fewer lines");
  return 0;
}
