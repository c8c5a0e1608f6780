// One geometry's WKT text, as a line of the input or the text of an XML
// element holds it: EWKT's "SRID=n;" first is read and kept, then the WKT.
// Without rings the WKT is the cases module's one geometry (its forms, its
// refusals word for word); with rings the same grammar
// (cases::readwktrings) takes a polygon's holes and a MULTIPOLYGON's
// polygons too, ring by ring, each exterior first:
//
//   POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 1))
//       -> two rings, "#ring 1" the exterior, "#ring 2" the hole
//   MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), EMPTY, ((5 5, 6 5, 6 6, 5 5)))
//       -> "#ring 1" and "#ring 2" (an empty polygon holds no ring)
//
// A polygon without holes stays one geometry without "#ring"; POINT and
// LINESTRING read as without rings. Every ring follows the cases module's
// rules (at least 4 points, closed bit for bit), and all rings together
// hold at most o.maxpoints points. MULTIPOINT, MULTILINESTRING and
// GEOMETRYCOLLECTION stay refused. No Qt, no display.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "stepper/readerbase.h"

namespace stepper::readers {

// text starts at start in the input; every refusal's position is the
// input's. An "SRID=" that is not "SRID=" digits ";" is refused at the
// SRID's value ("malformed SRID") or the byte after it ("expected ';' after
// the SRID").
parsed readwkttext(std::string_view text, textat start, const sourceoptions& o);

// EWKT's "SRID=n;" at the start of a text: its SRID and the bytes it takes
// [from, to), or a refusal (its reason, and the byte of the text it is at);
// no SRID when the text has none.
struct ewktprefix {
  std::size_t from = 0;
  std::size_t to = 0;
  std::optional<long long> srid;
  bool ok = true;
  std::string reason;
  std::size_t at = 0;
};
ewktprefix sridof(std::string_view text);

}  // namespace stepper::readers
