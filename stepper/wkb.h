// Well-known binary, as hex text (a line of the input, or the text of an
// XML element) or as bytes: Point, LineString, Polygon, and with rings
// MultiPolygon; either byte order, each (sub)geometry with its own flag.
// EWKB's SRID flag (0x20000000) is read and its SRID kept; its Z and M flags
// (0x80000000, 0x40000000) and ISO's Z, M and ZM types (1001.., 2001..,
// 3001..) are refused as Z and M are in WKT. Each double becomes the
// nearest single, refused as WKT refuses a number that does not fit one. A
// Point whose two coordinates are NaN is POINT EMPTY.
//
// The refusals, each at the byte of the WKB it concerns:
//   "the byte order flag is neither 0 nor 1"
//   "unknown WKB geometry type 9"
//   "multi-part geometries are not supported"     (MultiPoint, MultiLineString,
//                                                  GeometryCollection; MultiPolygon
//                                                  without rings)
//   "a multipolygon holds only polygons"          (another type inside one)
//   "an SRID inside a multipolygon is not supported"
//   "a polygon with holes is not supported"        (without rings)
//   "the WKB is cut short"                          (at the byte where it ends)
//   "unexpected bytes after the geometry"
//   the cases module's words for points, rings and numbers
// and for the hex text, at its character:
//   "odd number of hex digits", "bad hex digit", "the text holds no geometry".
// No Qt, no display.
#pragma once

#include <cstddef>
#include <string_view>

#include "stepper/readerbase.h"

namespace stepper::readers {

// The hex text starts at start in the input; blanks around it are fine. A
// refusal in the WKB is placed at the hex digit of its byte, and gives the
// byte too.
parsed readhexwkb(std::string_view text, textat start, const sourceoptions& o);

// The WKB bytes; a refusal's position is its byte alone (at is 1:1).
parsed readwkb(const unsigned char* bytes, std::size_t size, const sourceoptions& o);

}  // namespace stepper::readers
