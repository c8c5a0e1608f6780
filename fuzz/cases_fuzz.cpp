// Coverage-guided fuzz target for the WKT reader: any bytes as text, read as
// one geometry and as one geometry per line, as the window reads them and as
// the stepper does. Whatever is accepted must be a list of finite singles (at
// most 40 for the window) that writes and reads back bit-identical, with no
// note; whatever is refused must say why and where, and return no points.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cases/wkt.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void check(const cases::readresult& r, int lines, std::size_t size, bool window = true) {
  if (!r.ok) {
    if (r.error.empty() || r.reason.empty() || !r.points.empty()) fail("refusal without reason");
    if (r.note.count != 0) fail("a refusal with a note");
    const bool toolarge = window && size > cases::maxtextbytes;
    if (toolarge != (r.line == 0)) fail("size refusal wrong");
    if (!toolarge && (r.line > lines || r.column < 1)) fail("refusal without position");
    return;
  }
  if (window && r.points.size() > static_cast<std::size_t>(cases::maxpoints)) fail("more than 40 points");
  if ((r.note.count == 0) != cases::notetext(r.note).empty()) fail("a note without its text");
  if (r.note.count > 0 && (r.note.line < 1 || r.note.line > lines || r.note.column < 1))
    fail("a note without its place");
  for (const cases::fpoint& p : r.points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) fail("a coordinate is not finite");
  const std::string text = cases::writewkt(r.points);
  const cases::readresult back = cases::readwkt(text, cases::stepperlimit());
  if (!back.ok) fail("written text refused");
  if (back.note.count != 0) fail("written text has a note");
  if (back.points.size() != r.points.size() ||
      (!r.points.empty() && std::memcmp(back.points.data(), r.points.data(),
                                        r.points.size() * sizeof(cases::fpoint)) != 0))
    fail("written text reads back different bits");
  if (cases::writewkt(back.points) != text) fail("written text is not stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  check(cases::readwkt(text), lines, size);
  for (const cases::wktline& l : cases::readwktlines(text)) {
    if (size > cases::maxtextbytes) break;
    if (l.line < 1 || l.line > lines) fail("line number out of the text");
    check(l.result, lines, size);
    if (!l.result.ok && l.result.line != l.line) fail("refusal on another line");
  }
  // The stepper's reads: any size, the same rules.
  check(cases::readwkt(text, cases::stepperlimit()), lines, size, false);
  for (const cases::wktline& l : cases::readwktlines(text, cases::stepperlimit(50))) {
    if (l.line < 1 || l.line > lines) fail("line number out of the text");
    check(l.result, lines, size, false);
    if (!l.result.ok && l.result.line != l.line) fail("refusal on another line");
    if (l.result.points.size() > 50) fail("more points than the limit");
  }
  return 0;
}
