// Where marendo-step's geometries come from: a source reads one input stream
// in one format and yields its geometries one at a time, each named by its
// PLACE, or a refusal with its reason and position, after which it goes on
// where it can. The formats:
//
//   wkt      one WKT geometry per line; EWKT's "SRID=n;" before it is read
//            and kept. PLACE "FILE:LINE".
//   wkb      one hex WKB or EWKB geometry per line, either byte order.
//            PLACE "FILE:LINE".
//   xml      test files of <run>, <case>, <desc>, <a> and <b>, the geometry
//            of <a> or <b> as WKT or hex WKB. PLACE "FILE:case N a" (or b),
//            N counting the <case> elements from 1; the case's <desc> comes
//            with each of its geometries.
//   caption  blocks that begin "CAPTION:" and hold SUBJECTS, CLIPS and
//            SUBJECTS_OPEN sections of x,y integer pairs, one path per line.
//            PLACE "FILE:case N subject K" (or "clip K", "open K"), N
//            counting the blocks and K the paths of the section in the block.
//
// Blank lines and lines whose first non-blank byte is '#' are skipped in the
// line formats and the captions. A UTF-8 byte order
// mark at the start is skipped; columns count from after it.
//
// With rings, a polygon with holes and a multipolygon are taken ring by ring:
// each ring is a geometry of its own, its PLACE that of the whole geometry
// and "#ring K", K counted from 1 across the whole geometry, polygon after
// polygon, each exterior ring first. Without rings they are refused ("a
// polygon with holes is not supported", "multi-part geometries are not
// supported"), and PLACEs never carry "#ring".
//
// No Qt, no display.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cases/wkt.h"
#include "engine/poly_unit.h"

namespace stepper {

enum class inputformat { wkt, wkb, xml, caption };

// "wkt", "wkb", "xml", "caption": the words of --format.
const char* formatname(inputformat f);
// The format a word names, or nothing.
std::optional<inputformat> formatnamed(std::string_view word);

// The format that the first bytes of an input show. Past a byte order mark,
// blank lines and '#' comment lines: '<' is xml, "CAPTION:" caption, a first
// word of hex digits beginning "00" or "01" (a byte order flag) wkb, and
// anything else, nothing at all included, wkt. Give it at least the input's
// first line that is neither blank nor a comment (sniff() reads that much).
inputformat detectformat(std::string_view first);

// The first bytes of in, up to and including the first line that is neither
// blank nor a comment (at most sniffbytes): enough for detectformat, and
// nothing past that line's '\n' is waited for. Hand them to opensource.
constexpr std::size_t sniffbytes = 64 * 1024;
std::string sniff(std::istream& in);

struct sourceoptions {
  bool rings = false;  // --rings: polygons with holes and multipolygons ring by ring
  // The most points one geometry may hold (all its rings together); more is
  // refused with the position of the first point too many.
  long long maxpoints = cases::stepperpoints;
};

// One geometry read, or one refusal.
struct sourceitem {
  bool ok = false;
  // FILE:LINE, FILE:case N a, FILE:case N subject K ..., with "#ring K" when
  // taken ring by ring. For a refusal, where in the input it is ("FILE" for
  // a file that cannot be read on).
  std::string place;

  // A geometry: its points as singles. A ring is closed (its last point is
  // its first, bit for bit), as a POLYGON reads; an open path, a point and
  // an empty geometry are not rings.
  std::vector<poly_unit::fpoint> points;
  bool ring = false;
  std::string desc;              // the case's description (xml, caption), or ""
  std::optional<long long> srid; // EWKT's or EWKB's SRID; no other effect
  // The numbers of its decimal text single precision changed (the first
  // one's line and column in the input); count 0 when none did.
  cases::roundingnote note;

  // Where it is: line and column in the input, both 1-based, the column in
  // bytes; for a geometry where its text starts, for a refusal where the
  // fault is. For a refusal in hex WKB also the byte of the WKB it is at
  // (from 0), else -1.
  long long line = 0;
  long long column = 0;
  long long byte = -1;
  // A refusal: why, without its position ("expected ',' or ')'").
  std::string reason;
  // The rest of the input cannot be read (a badly formed or cut short XML
  // file, a stream that failed): this is the source's last item.
  bool fatal = false;

  // What a refusal means for the exit status: 2 (bad input), 0 for a geometry.
  int status() const { return ok ? 0 : 2; }
  // A refusal's reason and where: "expected ',' or ')' at 1:27",
  // "unknown WKB geometry type 9 at 3:3 (byte 1)".
  std::string error() const;
};

// The exit status a refused line or file gives, the stepper's "bad input".
constexpr int statusbadinput = 2;

class source {
 public:
  virtual ~source() = default;
  // The next geometry or refusal; false when the input is done.
  virtual bool next(sourceitem& item) = 0;
  // The worst status of what was yielded so far: 0, or statusbadinput.
  int status() const { return status_; }

 protected:
  int status_ = 0;
};

// A source of format f over in, named name in PLACEs ("-" for standard
// input). first is what was already read from in (sniff's bytes), read
// before the rest of in. in must outlive the source.
std::unique_ptr<source> opensource(inputformat f, std::istream& in, const std::string& name,
                                   const sourceoptions& o, std::string first = "");

}  // namespace stepper
