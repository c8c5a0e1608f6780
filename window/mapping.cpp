// Screen mapping and number text: the one way between world units and
// pixels of the drawing area, the 40-pixel snap of the rulers, and the text
// form of every coordinate shown.
#include <cmath>
#include <cstdint>
#include <string>

#include "window/Unit1.h"

namespace Unit1 {

namespace {

using graphics::TPoint;
using poly_unit::fpoint;

// One pixel in world units, held in extended precision: 40 pixels a unit.
constexpr long double pixelsize = 0.025L;
constexpr long double unitpixels = 40.0L;

// v rounded half to even (the default rounding mode), range-tested to 16 bits.
std::int16_t topixel(long double v) { return platform::narrow<std::int16_t>(std::rintl(v)); }
}  // namespace

float pixeltoworldx(std::int16_t px) {
  const std::int32_t d = static_cast<std::int32_t>(px) - originx;
  return static_cast<float>(static_cast<long double>(d) * pixelsize);
}

float pixeltoworldy(std::int16_t py) {
  const std::int32_t d = static_cast<std::int32_t>(originy) - py;
  return static_cast<float>(static_cast<long double>(d) * pixelsize);
}

std::int16_t worldtopixelx(float x) {
  return topixel(static_cast<long double>(x) * unitpixels + static_cast<long double>(originx));
}

std::int16_t worldtopixely(float y) {
  return topixel(static_cast<long double>(originy) - static_cast<long double>(y) * unitpixels);
}

TPoint pointtopixel(const fpoint& p) {
  TPoint r;
  r.X = worldtopixelx(p.x);  // X first: a failing X leaves Y unconverted
  r.Y = worldtopixely(p.y);
  return r;
}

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
