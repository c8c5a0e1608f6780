// Screen mapping and number text: the one way between world units and
// pixels of the drawing area, the 40-pixel snap of the rulers, and the text
// form of every coordinate shown.
#include <cmath>
#include <limits>
#include <cstdint>
#include <string>

#include "window/mapping.h"

#include "window/state.h"

namespace Unit1 {

namespace {

using graphics::TPoint;
using poly_unit::fpoint;

// One pixel in world units, held in extended precision: 40 pixels a unit.
constexpr long double pixelsize = 0.025L;
constexpr long double unitpixels = 40.0L;

}  // namespace

origin currentorigin() { return origin{originx, originy}; }

float pixeltoworldx(std::int16_t px, origin o) {
  const std::int32_t d = static_cast<std::int32_t>(px) - o.x;
  return static_cast<float>(static_cast<long double>(d) * pixelsize);
}

float pixeltoworldy(std::int16_t py, origin o) {
  const std::int32_t d = static_cast<std::int32_t>(o.y) - py;
  return static_cast<float>(static_cast<long double>(d) * pixelsize);
}

long double columnat(float x, int ox) {
  return std::rintl(static_cast<long double>(x) * unitpixels + static_cast<long double>(ox));
}

long double rowat(float y, int oy) {
  return std::rintl(static_cast<long double>(oy) - static_cast<long double>(y) * unitpixels);
}

std::int16_t worldtopixelx(float x, origin o) { return platform::narrow<std::int16_t>(columnat(x, o.x)); }

std::int16_t worldtopixely(float y, origin o) { return platform::narrow<std::int16_t>(rowat(y, o.y)); }

TPoint pointtopixel(const fpoint& p, origin o) {
  TPoint r;
  r.X = worldtopixelx(p.x, o);  // X first: a failing X leaves Y unconverted
  r.Y = worldtopixely(p.y, o);
  return r;
}

bool fitspixel(long double p) {
  return p >= std::numeric_limits<std::int16_t>::min() && p <= std::numeric_limits<std::int16_t>::max();
}

// The very columns and rows every redraw narrows, with the range test of
// that narrowing, so the two cannot disagree.
bool mappable(const fpoint& p, origin o) { return fitspixel(columnat(p.x, o.x)) && fitspixel(rowat(p.y, o.y)); }

float pixeltoworldx(std::int16_t px) { return pixeltoworldx(px, currentorigin()); }
float pixeltoworldy(std::int16_t py) { return pixeltoworldy(py, currentorigin()); }
std::int16_t worldtopixelx(float x) { return worldtopixelx(x, currentorigin()); }
std::int16_t worldtopixely(float y) { return worldtopixely(y, currentorigin()); }
TPoint pointtopixel(const fpoint& p) { return pointtopixel(p, currentorigin()); }

std::int16_t snap40(std::int16_t v) {
  // Truncating division: every v from -59 to 19 gives 0.
  const std::int32_t q = (static_cast<std::int32_t>(v) + 20) / 40;
  return platform::narrow<std::int16_t>(q * 40);
}

// The decimal point stands in column 4 and a whole number ends in column 3,
// so that in a fixed-pitch font the units digits line up. A text with more
// than three characters before the point does not fit: range error, before
// anything is built.
std::string coordtext(float v) {
  std::string s = platform::formatfloat(static_cast<long double>(v));
  const std::size_t dot = s.find('.');
  const int p = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
  const int count = p != 0 ? 4 - p : 3 - static_cast<int>(s.size());
  const std::uint8_t blanks = platform::narrow<std::uint8_t>(count);
  for (std::uint8_t i = 0; i < blanks; ++i) s.insert(s.begin(), ' ');
  return s;
}

}  // namespace Unit1

namespace Unit1 {

// Well inside the bounds (-99.9995 and 999.9995) the answer is known without
// building the text; near them and for NaN the table's own formatting decides.
bool tabulable(float v) {
  if (v > -99.99f && v < 999.99f) return true;
  try {
    (void)coordtext(v);
    return true;
  } catch (const platform::ERangeError&) {
    return false;
  }
}

}  // namespace Unit1
