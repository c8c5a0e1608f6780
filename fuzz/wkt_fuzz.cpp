// Coverage-guided fuzz target for the WKT and EWKT lines' reader with and
// without rings: byte 0 picks the options (readers_check.h), the rest is the
// text. With rings, a line the cases module reads as one geometry must read
// to the same points.
#include "cases/wkt.h"
#include "readers_check.h"
#include "stepper/rings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const readersfuzz::setup s = readersfuzz::setupof(data[0]);
  readersfuzz::readboth(stepper::inputformat::wkt, text, s);
  // (The cases module skips a byte order mark at the start of its text; the
  // sources skip it at the start of their input, so leave that case out.)
  if (text.find('\n') == std::string_view::npos && text.size() <= cases::maxtextbytes &&
      text.compare(0, 3, "\xEF\xBB\xBF") != 0) {
    stepper::sourceoptions rings;
    rings.rings = true;
    const cases::readresult want = cases::readwkt(text);
    const stepper::readers::parsed got = stepper::readers::readwkttext(text, {}, rings);
    if (want.ok) {
      if (!got.ok || got.split || got.parts.size() != 1) readersfuzz::fail("rings refuse what cases reads");
      const auto& pts = got.parts[0];
      if (pts.size() != want.points.size() ||
          (!pts.empty() && std::memcmp(pts.data(), want.points.data(), pts.size() * sizeof pts[0]) != 0))
        readersfuzz::fail("rings read other points than cases");
    }
  }
  return 0;
}
