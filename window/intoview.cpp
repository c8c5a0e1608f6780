// Into view: Alt+Home finds, among the origins the rulers allow (multiples
// of 40, x from 40 to 920, y from 40 to 760), the one at which every corner
// of the point list lies inside the drawing area and the polygon's box is
// nearest to the area's centre, then moves the origin there as a ruler drag
// does. Each axis is chosen on its own: the corners' pixel columns depend
// on the horizontal origin only, their rows on the vertical one.
#include "window/intoview.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "window/layout.h"

namespace Unit1 {

namespace {
using forms::TObject;
using poly_unit::fpoint;

using poly_unit::pointcount;
using poly_unit::pointlist;

// The drawing area's last pixel column and row, and its centre.
constexpr int maxx = layout::areawidth - 1;
constexpr int maxy = layout::areaheight - 1;
constexpr int centrex = maxx / 2;
constexpr int centrey = maxy / 2;
// The rulers' origins: multiples of 40 (a world unit), within their limits.
constexpr int originstep = 40;
using layout::maxoriginx;
using layout::maxoriginy;
using layout::minorigin;

// The pixel column of world x at horizontal origin o, and the row of world
// y at vertical origin o, rounded as the screen mapping rounds them (NaN
// for a coordinate that is no number).
long double columnat(float x, int o) {
  return std::rintl(static_cast<long double>(x) * 40.0L + static_cast<long double>(o));
}
long double rowat(float y, int o) {
  return std::rintl(static_cast<long double>(o) - static_cast<long double>(y) * 40.0L);
}

// true iff p lies in 0..max (false for NaN)
bool inside(long double p, int max) { return p >= 0 && p <= max; }
// true iff p fits the 16 bits of a pixel position (false for NaN)
bool fits(long double p) { return p >= -32768 && p <= 32767; }

enum class axis { x, y };

long double pixelat(axis a, const fpoint& p, int o) {
  return a == axis::x ? columnat(p.x, o) : rowat(p.y, o);
}

// The best origin along one axis, or 0 when no allowed one shows every
// corner (the grey snapshot must stay drawable there too). Nearest to the
// centre wins; between two equally near, the one nearer the current origin.
int bestorigin(axis a) {
  const int top = a == axis::x ? maxoriginx : maxoriginy;
  const int max = a == axis::x ? maxx : maxy;
  const int centre = a == axis::x ? centrex : centrey;
  const int now = a == axis::x ? originx : originy;
  int best = 0;
  long double bestoff = 0;
  for (int o = minorigin; o <= top; o += originstep) {
    bool ok = true;
    long double lowest = 0, highest = 0;
    for (int i = 1; i <= pointcount && ok; ++i) {
      const long double p = pixelat(a, pointlist[i], o);
      ok = inside(p, max);
      if (i == 1 || p < lowest) lowest = p;
      if (i == 1 || p > highest) highest = p;
    }
    for (int i = 1; i <= savedcount && ok; ++i) ok = fits(pixelat(a, savedpoints[i], o));
    if (!ok) continue;
    // Twice the distance of the box's centre from the area's centre.
    const long double off = std::fabs(lowest + highest - 2.0L * centre);
    if (best == 0 || off < bestoff || (off == bestoff && std::abs(o - now) < std::abs(best - now))) {
      best = o;
      bestoff = off;
    }
  }
  return best;
}

// true iff the corners' box along the axis is wider than the drawing area
bool toowide(axis a) {
  const int max = a == axis::x ? maxx : maxy;
  long double lowest = 0, highest = 0;
  for (int i = 1; i <= pointcount; ++i) {
    const long double p = pixelat(a, pointlist[i], 0);
    if (i == 1 || p < lowest) lowest = p;
    if (i == 1 || p > highest) highest = p;
  }
  return highest - lowest > max;
}

std::string refusal(axis a) {
  if (toowide(a))
    return a == axis::x ? "the polygon is wider than the drawing area"
                        : "the polygon is taller than the drawing area";
  return "no origin the rulers allow shows every corner";
}

}  // namespace

void intoviewcommand() {
  if (dragstate != 0 || rulerdrag) {
    setmsg("Alt+Home refused: a drag is under way");
    return;
  }
  if (pointcount == 0) {
    setmsg("Alt+Home refused: the polygon is empty");
    return;
  }
  const int ox = bestorigin(axis::x);
  if (ox == 0) {
    setmsg("Alt+Home refused: " + refusal(axis::x));
    return;
  }
  const int oy = bestorigin(axis::y);
  if (oy == 0) {
    setmsg("Alt+Home refused: " + refusal(axis::y));
    return;
  }
  const bool moved = ox != originx || oy != originy;
  movexmarker(static_cast<std::int16_t>(ox));
  moveymarker(static_cast<std::int16_t>(oy));
  redrawall();
  setmsg(std::string(moved ? "origin moved to " : "origin kept at ") + std::to_string(originx) +
         ", " + std::to_string(originy) + ": every corner in view");
}

std::string outsidenote() {
  if (pointcount == 0) return std::string();
  for (int i = 1; i <= pointcount; ++i)
    if (inside(columnat(pointlist[i].x, originx), maxx) && inside(rowat(pointlist[i].y, originy), maxy))
      return std::string();
  return "; every corner lies outside the drawing area (Alt+Home brings them into view)";
}

}  // namespace Unit1
