#include "exact/predicates.h"

#include <cmath>

#include "exact/bignum.h"
#include "exact/steperror.h"
#include "platform/runtime.h"

namespace exact {

namespace {

// The exact sign of (b - a) x (c - a) from MPFR: the four differences are
// exact at 280 bits, and mpfr_fmms rounds d1 d4 - d2 d3 correctly, so its
// sign is the exact one.
int exactorientation(fpoint a, fpoint b, fpoint c) {
  bignum d1(differencebits), d2(differencebits), d3(differencebits), d4(differencebits);
  bignum r(64);
  mpfr_set_flt(d1, b.x, MPFR_RNDN);
  mpfr_sub_d(d1, d1, a.x, MPFR_RNDN);
  mpfr_set_flt(d2, b.y, MPFR_RNDN);
  mpfr_sub_d(d2, d2, a.y, MPFR_RNDN);
  mpfr_set_flt(d3, c.x, MPFR_RNDN);
  mpfr_sub_d(d3, d3, a.x, MPFR_RNDN);
  mpfr_set_flt(d4, c.y, MPFR_RNDN);
  mpfr_sub_d(d4, d4, a.y, MPFR_RNDN);
  mpfr_fmms(r, d1, d4, d2, d3, MPFR_RNDN);
  return mpfr_sgn(r.get());
}

}  // namespace

// The double filter. Let eps = 2^-53. Each difference of two singles is
// finite in double (below 2^129), exact or rounded once: d~ = d (1 + e),
// |e| <= eps, and a non-zero one is at least 2^-149, so every product of two
// differences is a normal double (at least 2^-298, at most 2^258) rounded
// once. Hence the computed products l~, r~ of l = d1 d4 and r = d2 d3 are
// l (1 + th), |th| <= g3 = 3 eps / (1 - 3 eps), and r alike, so
//   |(l~ - r~) - (l - r)| <= g3 (|l| + |r|) <= g3 / (1 - g3) (|l~| + |r~|)
//                         <= 3.0001 eps s~,
// where s~ = fl(|l~| + |r~|) >= (|l~| + |r~|) / (1 + eps). The computed
// det~ = fl(l~ - r~) has |l~ - r~| >= |det~| / (1 + eps). When
// |det~| > 2^-50 s~ = 8 eps s~, |l~ - r~| > 7.99 eps s~ exceeds the bound
// above, so l - r has the sign of l~ - r~, which is the sign of det~ (a
// correctly rounded subtraction keeps the sign). Doubles on x86-64 are SSE2
// doubles, and the build contracts nothing into fused multiply-adds.
// Measured (bench/exact, median of 7): every comparison of a 19-spike star
// takes 3.9 us with the filter and 35.7 us without it; the convex 39-gon,
// whose boxes rule out nearly every pair, 5.0 us and 10.5 us.
int orientation(fpoint a, fpoint b, fpoint c) {
  const double d1 = static_cast<double>(b.x) - a.x;
  const double d2 = static_cast<double>(b.y) - a.y;
  const double d3 = static_cast<double>(c.x) - a.x;
  const double d4 = static_cast<double>(c.y) - a.y;
  const double l = d1 * d4;
  const double r = d2 * d3;
  const double det = l - r;
  const double bound = 0x1p-50 * (std::fabs(l) + std::fabs(r));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return exactorientation(a, b, c);
}

namespace {

// Lexicographic order of points, x first: along one line it is the order
// of the points on it (by x, or by y on a vertical line).
int compare(fpoint p, fpoint q) {
  if (p.x != q.x) return p.x < q.x ? -1 : 1;
  if (p.y != q.y) return p.y < q.y ? -1 : 1;
  return 0;
}

inline float smaller(float a, float b) { return a < b ? a : b; }
inline float larger(float a, float b) { return a < b ? b : a; }

// The crossing point of two segments that cross at no end, from 256-bit
// arithmetic, rounded to singles.
fpoint crossingpoint(fpoint a0, fpoint a1, fpoint b0, fpoint b1) {
  bignum ax(differencebits), ay(differencebits), bx(differencebits), by(differencebits);
  bignum ex(differencebits), ey(differencebits);
  bignum num, den, x, y;
  mpfr_set_flt(ax, a1.x, MPFR_RNDN);
  mpfr_sub_d(ax, ax, a0.x, MPFR_RNDN);
  mpfr_set_flt(ay, a1.y, MPFR_RNDN);
  mpfr_sub_d(ay, ay, a0.y, MPFR_RNDN);
  mpfr_set_flt(bx, b1.x, MPFR_RNDN);
  mpfr_sub_d(bx, bx, b0.x, MPFR_RNDN);
  mpfr_set_flt(by, b1.y, MPFR_RNDN);
  mpfr_sub_d(by, by, b0.y, MPFR_RNDN);
  mpfr_set_flt(ex, b0.x, MPFR_RNDN);
  mpfr_sub_d(ex, ex, a0.x, MPFR_RNDN);
  mpfr_set_flt(ey, b0.y, MPFR_RNDN);
  mpfr_sub_d(ey, ey, a0.y, MPFR_RNDN);
  // a0 + s (a1 - a0) with s = (e x b) / (a x b).
  mpfr_fmms(num, ex, by, ey, bx, MPFR_RNDN);
  mpfr_fmms(den, ax, by, ay, bx, MPFR_RNDN);
  mpfr_div(num, num, den, MPFR_RNDN);
  mpfr_mul(x, num, ax, MPFR_RNDN);
  mpfr_add_d(x, x, a0.x, MPFR_RNDN);
  mpfr_mul(y, num, ay, MPFR_RNDN);
  mpfr_add_d(y, y, a0.y, MPFR_RNDN);
  return fpoint{mpfr_get_flt(x, MPFR_RNDN), mpfr_get_flt(y, MPFR_RNDN)};
}

}  // namespace

meeting segmentsmeet(fpoint a0, fpoint a1, fpoint b0, fpoint b1) {
  meeting m;
  // Boxes apart (exact comparisons of singles): no common point.
  if (larger(a0.x, a1.x) < smaller(b0.x, b1.x) || larger(b0.x, b1.x) < smaller(a0.x, a1.x) ||
      larger(a0.y, a1.y) < smaller(b0.y, b1.y) || larger(b0.y, b1.y) < smaller(a0.y, a1.y))
    return m;
  const int o1 = orientation(a0, a1, b0);
  const int o2 = orientation(a0, a1, b1);
  if (o1 * o2 > 0) return m;
  const int o3 = orientation(b0, b1, a0);
  const int o4 = orientation(b0, b1, a1);
  if (o3 * o4 > 0) return m;
  if (o1 == 0 && o2 == 0) {
    // All four points on one line (or a on a degenerate b's point): the
    // shared stretch runs from the later start to the earlier end.
    const fpoint alo = compare(a0, a1) <= 0 ? a0 : a1;
    const fpoint ahi = compare(a0, a1) <= 0 ? a1 : a0;
    const fpoint blo = compare(b0, b1) <= 0 ? b0 : b1;
    const fpoint bhi = compare(b0, b1) <= 0 ? b1 : b0;
    const fpoint lo = compare(alo, blo) >= 0 ? alo : blo;
    const fpoint hi = compare(ahi, bhi) <= 0 ? ahi : bhi;
    const int order = compare(lo, hi);
    if (order > 0) return m;
    m.what = order == 0 ? meeting::point : meeting::overlap;
    m.a = lo;
    m.b = hi;
    m.exactpoint = true;
    return m;
  }
  m.what = meeting::point;
  m.exactpoint = true;
  if (o1 == 0) {
    m.a = b0;
  } else if (o2 == 0) {
    m.a = b1;
  } else if (o3 == 0) {
    m.a = a0;
  } else if (o4 == 0) {
    m.a = a1;
  } else {
    m.a = crossingpoint(a0, a1, b0, b1);
    m.exactpoint = false;
  }
  return m;
}

namespace {

// The exact shoelace sum: each term x_i y_(i+1) - x_(i+1) y_i of products of
// singles (48-bit significands, exponents from -298 to 256) and their sum
// of at most 39 terms are multiples of 2^-298 below 2^262, so 600 bits hold
// every partial sum exactly.
constexpr mpfr_prec_t areabits = 600;

void exactshoelace(const fpoint* pts, int n, mpfr_ptr sum) {
  bignum x0(24), y0(24), x1(24), y1(24), term(areabits);
  mpfr_set_zero(sum, 1);
  for (int i = 0; i + 1 < n; ++i) {
    mpfr_set_flt(x0, pts[i].x, MPFR_RNDN);
    mpfr_set_flt(y0, pts[i].y, MPFR_RNDN);
    mpfr_set_flt(x1, pts[i + 1].x, MPFR_RNDN);
    mpfr_set_flt(y1, pts[i + 1].y, MPFR_RNDN);
    mpfr_fmms(term, x0, y1, x1, y0, MPFR_RNDN);
    mpfr_add(sum, sum, term, MPFR_RNDN);
  }
}

}  // namespace

// The double filter: every product of two singles is exact in double (48
// bits, a normal double when not 0), so the terms t_k are exact and only the
// 2(n-1) <= 78 additions round. Recursive summation errs by at most
// g77 sum |t_k|, g77 = 77 eps / (1 - 77 eps) < 2^-46.7 with eps = 2^-53, and
// the computed sum of magnitudes a~ is at least (1 - g77) sum |t_k|. So when
// the computed sum exceeds 2^-45 a~ in magnitude it is further from 0 than
// its error, and its sign is the exact one.
int areasign(const fpoint* pts, int n) {
  if (n < 2 || n > poly_unit::maxpoints) return 0;
  double sum = 0, magnitude = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const double l = static_cast<double>(pts[i].x) * pts[i + 1].y;
    const double r = static_cast<double>(pts[i + 1].x) * pts[i].y;
    sum += l;
    sum -= r;
    magnitude += std::fabs(l);
    magnitude += std::fabs(r);
  }
  const double bound = 0x1p-45 * magnitude;
  if (sum > bound) return 1;
  if (-sum > bound) return -1;
  bignum exactsum(areabits);
  exactshoelace(pts, n, exactsum);
  return mpfr_sgn(exactsum.get());
}

double signedarea(const fpoint* pts, int n) {
  if (n < 2 || n > poly_unit::maxpoints) return 0;
  bignum exactsum(areabits);
  exactshoelace(pts, n, exactsum);
  mpfr_div_2ui(exactsum, exactsum, 1, MPFR_RNDN);
  return mpfr_get_d(exactsum, MPFR_RNDN);
}

verdict engineverdict() {
  verdict v;
  v.status = poly_unit::polystatus;
  if (v.status == poly_unit::status_intersectingedges) {
    const poly_unit::refusalplace& r = poly_unit::lastrefusal();
    v.first = static_cast<int>(r.first);
    v.second = static_cast<int>(r.second);
  }
  return v;
}

namespace {

std::string pointtext(fpoint p) {
  return platform::shortesttext(p.x) + " " + platform::shortesttext(p.y);
}

// "edge 3 meets edge 7 at 1 2" or "edges 1 and 3 overlap from 1 0 to 2 0".
std::string meetingtext(int i, int j, const meeting& m) {
  if (m.what == meeting::overlap)
    return "edges " + std::to_string(i) + " and " + std::to_string(j) + " overlap from " +
           pointtext(m.a) + " to " + pointtext(m.b);
  return "edge " + std::to_string(i) + " meets edge " + std::to_string(j) + " at " +
         pointtext(m.a);
}

std::string turntext(float turn) {
  if (std::isnan(turn)) return "not a number";
  return platform::shortesttext(turn) + " degrees";
}

const char* sense(int sign) { return sign > 0 ? "counter-clockwise" : "clockwise"; }

meeting meetof(const fpoint* pts, int i, int j) {
  return segmentsmeet(pts[i], pts[i + 1], pts[j], pts[j + 1]);
}

}  // namespace

std::vector<std::string> disagreements(const fpoint* pts, int n, const verdict& v) {
  std::vector<std::string> out;
  if (n < 3 || n > poly_unit::maxpoints) return out;
  const int c = n - 1;
  if (v.status == poly_unit::status_intersectingedges) {
    for (int i = 0; i + 1 < c; ++i) {
      for (int j = i + 1; j < c; ++j) {
        if (poly_unit::neighbours(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j),
                                  static_cast<std::uint32_t>(c))) continue;
        const meeting m = meetof(pts, i, j);
        if (i + 1 == v.first && j + 1 == v.second) {
          if (m.what == meeting::apart)
            out.push_back("the check found edge " + std::to_string(i + 1) + " meets edge " +
                          std::to_string(j + 1) + "; exactly, they do not meet");
          return out;
        }
        if (m.what != meeting::apart)
          out.push_back("the check found edges " + std::to_string(i + 1) + " and " +
                        std::to_string(j + 1) + " apart; exactly, " +
                        meetingtext(i + 1, j + 1, m));
      }
    }
    return out;
  }
  if (v.status != poly_unit::status_ok && v.status != poly_unit::status_wrongpolygon &&
      v.status != poly_unit::status_collapsed)
    return out;

  bool anymeet = false;
  for (int i = 0; i + 1 < c; ++i) {
    for (int j = i + 1; j < c; ++j) {
      if (poly_unit::neighbours(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j),
                                  static_cast<std::uint32_t>(c))) continue;
      const meeting m = meetof(pts, i, j);
      if (m.what == meeting::apart) continue;
      anymeet = true;
      out.push_back("the check found no meeting edges; exactly, " + meetingtext(i + 1, j + 1, m));
    }
  }
  if (anymeet) return out;

  // No two edges that are not neighbours meet and no corner repeats: the
  // polygon is simple, or a triangle folded onto one line (no area).
  const float turn = checkturn(pts, n);
  const int sign = areasign(pts, n);
  const bool fullturn = std::fabs(turn) == 360;
  if (fullturn && sign == 0) {
    out.push_back("the check's turn is " + turntext(turn) + "; exactly, the polygon has no area");
  } else if (fullturn && sign != (turn > 0 ? 1 : -1)) {
    out.push_back("the check's turn is " + turntext(turn) + ", " + sense(turn > 0 ? 1 : -1) +
                  "; exactly, the signed area is " +
                  platform::shortesttext(signedarea(pts, n)) + ", " + sense(sign));
  } else if (!fullturn && sign != 0) {
    out.push_back("the check's turn is " + turntext(turn) +
                  "; exactly, the polygon is simple and turns once, " + sense(sign) +
                  " (signed area " + platform::shortesttext(signedarea(pts, n)) + ")");
  }
  return out;
}

std::string exactlines(const std::vector<std::string>& texts) {
  std::string s;
  for (const std::string& t : texts) s += "  exact: " + t + "\n";
  return s;
}

}  // namespace exact
