// Coverage-guided fuzz target for the WKT and EWKT lines' reader with and
// without rings: byte 0 picks the options (readers_check.h), the rest is the
// text. The cases module's one grammar read with rings and without must
// agree wherever the two do not part: a text read without rings reads to the
// same points and note with rings, as one list; a text refused without them
// is refused at the same place with the same words with them, except where
// the grammar with rings goes on (holes, MULTIPOLYGON) or says what else it
// takes.
#include <cstring>
#include <string>

#include "cases/wkt.h"
#include "readers_check.h"
#include "stepper/rings.h"

namespace {

bool samepoints(const std::vector<cases::fpoint>& a, const std::vector<cases::fpoint>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

bool samenote(const cases::roundingnote& a, const cases::roundingnote& b) {
  return a.count == b.count && a.text == b.text && a.line == b.line && a.column == b.column &&
         a.heldas == b.heldas;
}

// The words with rings for a refusal without them, where they differ.
std::string withrings(const std::string& reason, long long most) {
  if (reason == "expected POINT, LINESTRING or POLYGON") return "expected POINT, LINESTRING, POLYGON or MULTIPOLYGON";
  if (reason == "the geometry holds more than " + std::to_string(most) + " points")
    return "the point list holds at most " + std::to_string(most) + " points";
  return reason;
}

void compare(std::string_view text, long long most) {
  const cases::readresult plain = cases::readwkt(text, cases::stepperlimit(most));
  const cases::readresult rings = cases::readwktrings(text, most);
  if (!rings.points.empty() || !plain.parts.empty() || plain.split) readersfuzz::fail("lists in the other field");
  if (rings.ok && rings.parts.empty()) readersfuzz::fail("rings read no list");
  if (!rings.ok && !rings.parts.empty()) readersfuzz::fail("a rings refusal with lists");
  if (plain.ok) {
    if (!rings.ok) readersfuzz::fail("rings refuse what the plain read takes");
    if (rings.split || rings.parts.size() != 1 || !samepoints(rings.parts[0], plain.points))
      readersfuzz::fail("rings read other points than the plain read");
    if (!samenote(rings.note, plain.note)) readersfuzz::fail("rings note otherwise than the plain read");
    return;
  }
  // Where the plain read stops, the grammar with rings may go on.
  if (plain.reason == "multi-part geometries are not supported" ||
      plain.reason == "a polygon with holes is not supported") {
    if (!rings.ok && (rings.line < plain.line || (rings.line == plain.line && rings.column < plain.column)))
      readersfuzz::fail("rings refuse before the plain read's multi-part or hole");
    return;
  }
  if (rings.ok) readersfuzz::fail("rings take what the plain read refuses");
  if (rings.line != plain.line || rings.column != plain.column) readersfuzz::fail("rings refuse elsewhere");
  // After a polygon's ring the plain read wants its ')', with rings a ','
  // for the next ring will do too.
  if (plain.reason == "expected ')'" && rings.reason == "expected ',' or ')'") return;
  if (rings.reason != withrings(plain.reason, most)) readersfuzz::fail("rings refuse with other words");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const readersfuzz::setup s = readersfuzz::setupof(data[0]);
  readersfuzz::readboth(stepper::inputformat::wkt, text, s);
  // (The plain read skips a byte order mark at the start of its text; the
  // rings read leaves that to its caller, so leave that case out.)
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return 0;
  compare(text, s.o.maxpoints);
  // The window's read, and the stepper's line with rings.
  if (text.find('\n') == std::string_view::npos && text.size() <= cases::maxtextbytes) {
    stepper::sourceoptions rings;
    rings.rings = true;
    const cases::readresult want = cases::readwkt(text);
    const stepper::readers::parsed got = stepper::readers::readwkttext(text, {}, rings);
    if (want.ok) {
      if (!got.ok || got.split || got.parts.size() != 1) readersfuzz::fail("rings refuse what cases reads");
      if (!samepoints(got.parts[0], want.points)) readersfuzz::fail("rings read other points than cases");
    }
  }
  return 0;
}
