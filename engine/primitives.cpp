#include "engine/primitives.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace poly_unit {

namespace {

using extended = long double;

// The one rounding point of every stored value: extended to single.
inline float S(extended v) { return static_cast<float>(v); }

// The extended value nearest to pi (64-bit significand, last bit rounded up).
constexpr extended pi = 0xc.90fdaa22168c235p-2L;
// Doubling is exact, so this is also the extended value nearest to 2 pi.
constexpr extended twopi = 2 * pi;
// Directions of vertical edges, rounded once to single: 3FC90FDB and 4096CBE4.
constexpr float directionup = static_cast<float>(pi / 2);
constexpr float directiondown = static_cast<float>(3 * pi / 2);

// The extended arctangent and square root cost about 150 and 30 cycles.
// The double ones are several times cheaper and land so close to the
// extended results that both round to the same single, except when the
// value lies very near the halfway point between two singles; only then
// is the extended chain run.
//
// True when every value within 2^-43 |v| of v rounds to the same single
// as v: v has the size of a normal single and its bits below the single's
// last place are more than 2^10 double ulps (at least 2^-43 |v|) away from
// the halfway pattern. (A power of two is a single, never a halfway point,
// so crossing one changes nothing.)
inline bool roundsclear(double v) {
  const double a = std::fabs(v);
  if (!(a >= 0x1p-125 && a <= 0x1p127)) return false;  // NaN fails too
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  constexpr std::uint64_t dropped = (std::uint64_t{1} << 29) - 1;  // 52 - 23 bits
  constexpr std::uint64_t halfway = std::uint64_t{1} << 28;
  const std::uint64_t low = b & dropped;
  const std::uint64_t distance = low > halfway ? low - halfway : halfway - low;
  return distance > (1u << 10);
}

// S(arctan(dy / dx)) with the quotient and the arctangent in extended.
// The double quotient errs by 2^-53 relative; since |q| / (1 + q^2) never
// exceeds |atan q|, that moves the angle by at most 2^-53 relative; the
// double atan errs by under one double ulp and atanl by a few extended ulps:
// together far below 2^-50 |angle|, inside the 2^-43 that roundsclear keeps.
inline float arctangent(float dy, float dx) {
  const double q = static_cast<double>(dy) / static_cast<double>(dx);
  if (q == 0) return static_cast<float>(q);  // atan(+-0) is +-0 in every format
  const double a = std::atan(q);
  if (roundsclear(a)) return static_cast<float>(a);
  return S(std::atan(static_cast<extended>(dy) / static_cast<extended>(dx)));
}

// S(sqrt(dx^2 + dy^2)) with the squares, the sum and the root in extended.
// The squares of singles are exact in double; the sum and the root each err
// by 2^-53, so the double length is within 2^-52 of the exact one, and the
// extended chain within 2^-63: roundsclear decides for both.
inline float length(float dx, float dy) {
  const double l = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  if (roundsclear(l)) return static_cast<float>(l);
  const extended x = dx, y = dy;
  return S(std::sqrt(x * x + y * y));
}

}  // namespace

float edgeangle(float dx, float dy) {
  if (dx == 0) return dy > 0 ? directionup : directiondown;
  float a = arctangent(dy, dx);
  if (dx < 0) a = S(static_cast<extended>(a) + pi);
  if (a < 0) a = S(static_cast<extended>(a) + twopi);
  return a;
}

float turnangle(float from, float to) {
  const float d = S(static_cast<extended>(to) - static_cast<extended>(from));
  if (static_cast<extended>(d) > pi) return S(static_cast<extended>(d) - twopi);
  if (static_cast<extended>(d) < -pi) return S(static_cast<extended>(d) + twopi);
  return d;
}

namespace {

inline void fill(edgerec& edge, const fpoint& from, const fpoint& to) {
  edge.x = from.x;
  edge.y = from.y;
  edge.dx = S(static_cast<extended>(to.x) - static_cast<extended>(edge.x));
  edge.dy = S(static_cast<extended>(to.y) - static_cast<extended>(edge.y));
  edge.angle = edgeangle(edge.dx, edge.dy);
  edge.len = length(edge.dx, edge.dy);
}

}  // namespace

void makeedges(const fpoint* pts, std::uint32_t count, edgerec* edges) {
  // The corners and the edge table never overlap.
  const fpoint* __restrict from = pts;
  edgerec* __restrict to = edges;
  const std::size_t c = count;
  for (std::size_t i = 0; i + 1 < c; ++i) fill(to[i], from[i], from[i + 1]);
}



double turnsum(const edgerec* e, std::uint32_t count) {
  const std::size_t m = count;
  double sum = 0;
  for (std::size_t i = 0; i + 1 < m; ++i)
    sum = static_cast<double>(static_cast<extended>(sum) + turnangle(e[i].angle, e[i + 1].angle));
  sum = static_cast<double>(static_cast<extended>(sum) + turnangle(e[m - 1].angle, e[0].angle));
  return sum;
}

float wholedegrees(long double degrees) {
  // llrintl's result is unspecified outside the 64-bit range and for NaN.
  if (!(std::fabs(degrees) < 0x1p63L)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(std::llrint(degrees));
}

float turndegrees(double sum) { return wholedegrees(static_cast<extended>(sum) * 180 / pi); }


}  // namespace poly_unit
