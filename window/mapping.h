// Screen mapping and number text: the one way between world units and
// pixels of the drawing area (40 pixels a world unit, y upwards, world
// (0, 0) at the origin's pixel), the 40-pixel snap of the rulers, and the
// text form of every coordinate shown. The mapping is a pure function of
// the origin; the forms without one map at the window's origin now.
// Nothing of the forms.
#pragma once

#include <cstdint>
#include <string>

#include "engine/poly_unit.h"
#include "platform/graphics.h"

namespace Unit1 {

// The pixel position of world (0, 0).
struct origin {
  std::int16_t x = 0;
  std::int16_t y = 0;
};
// The window's origin now (originx, originy).
origin currentorigin();

// A pixel's world coordinate at origin o.
float pixeltoworldx(std::int16_t px, origin o);
float pixeltoworldy(std::int16_t py, origin o);
// The pixel of a world coordinate at origin o, rounded half to even; a
// pixel outside 16 bits (or a NaN) is the range error.
std::int16_t worldtopixelx(float x, origin o);
std::int16_t worldtopixely(float y, origin o);
graphics::TPoint pointtopixel(const poly_unit::fpoint& p, origin o);
// The same column and row before the 16-bit test, as long doubles (NaN for
// a coordinate that is no number): for questions over many origins.
long double columnat(float x, int ox);
long double rowat(float y, int oy);
// true iff a column or row fits the 16 bits of a pixel position (false for NaN)
bool fitspixel(long double p);
// true iff the mapping at o holds p in 16 bits (pointtopixel raises no error)
bool mappable(const poly_unit::fpoint& p, origin o);

// The same at the window's origin now.
float pixeltoworldx(std::int16_t px);
float pixeltoworldy(std::int16_t py);
std::int16_t worldtopixelx(float x);
std::int16_t worldtopixely(float y);
graphics::TPoint pointtopixel(const poly_unit::fpoint& p);

std::int16_t snap40(std::int16_t v);
// A coordinate as the table and the position labels show it: the point in
// column 4; more than three characters before it is the range error.
std::string coordtext(float v);
// true iff coordtext(v) gives a text (the table can show v)
bool tabulable(float v);

}  // namespace Unit1
