#include "exact/predicates.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/edgeindex.h"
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
// of fewer than 2^32 terms are multiples of 2^-298 below 2^262 2^32, so 600
// bits hold every partial sum exactly.
constexpr mpfr_prec_t areabits = 600;

void exactshoelace(cornerspan pts, mpfr_ptr sum) {
  const std::uint32_t n = pts.count;
  bignum x0(24), y0(24), x1(24), y1(24), term(areabits);
  mpfr_set_zero(sum, 1);
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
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
// m = 2(n-1) additions round. Recursive summation errs by at most
// g(m-1) sum |t_k|, g(j) = j eps / (1 - j eps) with eps = 2^-53, and the
// computed sum of magnitudes a~ is at least (1 - g(m)) sum |t_k|. With
// m eps <= 2^-20 both factors are within 1 + 2^-19 of 1, so the error is at
// most 1.0001 m eps a~ < m 2^-52 a~. The bound taken is the larger of
// 2^-45 a~ (for m <= 78, at most 40 points, g77 < 2^-46.7) and m 2^-52 a~:
// when the computed sum exceeds it in magnitude it is further from 0 than
// its error, and its sign is the exact one.
int areasign(cornerspan pts) {
  const std::uint32_t n = pts.count;
  if (n < 2) return 0;
  double sum = 0, magnitude = 0;
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    const double l = static_cast<double>(pts[i].x) * pts[i + 1].y;
    const double r = static_cast<double>(pts[i + 1].x) * pts[i].y;
    sum += l;
    sum -= r;
    magnitude += std::fabs(l);
    magnitude += std::fabs(r);
  }
  const double additions = 2.0 * (n - 1);
  const double bound = std::max(0x1p-45, additions * 0x1p-52) * magnitude;
  if (sum > bound) return 1;
  if (-sum > bound) return -1;
  bignum exactsum(areabits);
  exactshoelace(pts, exactsum);
  return mpfr_sgn(exactsum.get());
}

double signedarea(cornerspan pts) {
  if (pts.count < 2) return 0;
  bignum exactsum(areabits);
  exactshoelace(pts, exactsum);
  mpfr_div_2ui(exactsum, exactsum, 1, MPFR_RNDN);
  return mpfr_get_d(exactsum, MPFR_RNDN);
}

int areasign(const fpoint* pts, int n) {
  if (n < 2 || n > poly_unit::maxpoints) return 0;
  return areasign(cornerspan{pts, static_cast<std::uint32_t>(n)});
}

double signedarea(const fpoint* pts, int n) {
  if (n < 2 || n > poly_unit::maxpoints) return 0;
  return signedarea(cornerspan{pts, static_cast<std::uint32_t>(n)});
}

verdict engineverdict() {
  return verdictof(poly_unit::polystatus, poly_unit::lastrefusal());
}

verdict verdictof(std::uint8_t code, const poly_unit::refusalplace& r) {
  verdict v;
  v.status = code;
  if (v.status == poly_unit::status_intersectingedges) {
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

meeting meetof(cornerspan pts, std::uint32_t i, std::uint32_t j) {
  return segmentsmeet(pts[i], pts[i + 1], pts[j], pts[j + 1]);
}

// Which pairs of segments can share a point. Two closed segments that share
// a point P both hold P in their boxes, min to max of their ends' stored
// singles: the boxes overlap, touching counts. Those boxes are exact (no
// arithmetic makes them), so an index of them filters with no tolerance: a
// pair whose boxes are apart is apart, which segmentsmeet would find first
// thing too. A segment with an end that is no finite number is compared
// with every segment, as segmentsmeet decides for it. Segments i < j, not
// neighbours in a ring of count, 0-based.
class segmentfilter {
 public:
  segmentfilter(cornerspan pts, std::uint32_t count) : pts_(pts), count_(count) {
    // Up to the check's own scan limit every later segment is a candidate:
    // building the tree costs more than it saves.
    scan_ = count <= edgeindex::scanlimit;
    if (scan_) return;
    wide_.assign(count, 0);
    std::vector<value> boxes;
    boxes.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!finite(i)) {
        wide_[i] = 1;
        loose_.push_back(i);
        continue;
      }
      boxes.push_back({boxof(i), i});
    }
    tree_ = std::make_unique<rtree>(boxes.begin(), boxes.end());
  }

  // The later segments j that may share a point with i, ascending.
  void candidates(std::uint32_t i, std::vector<std::uint32_t>& out) const {
    out.clear();
    if (scan_ || wide_[i] != 0) {
      const std::uint32_t last = poly_unit::laterlast(i, count_);
      for (std::uint32_t j = poly_unit::laterfirst(i); j <= last; ++j) out.push_back(j);
      return;
    }
    found_.clear();
    tree_->query(boost::geometry::index::intersects(boxof(i)), std::back_inserter(found_));
    for (const value& v : found_)
      if (v.second > i && !poly_unit::neighbours(i, v.second, count_)) out.push_back(v.second);
    for (const std::uint32_t j : loose_)
      if (j > i && !poly_unit::neighbours(i, j, count_)) out.push_back(j);
    std::sort(out.begin(), out.end());
  }

 private:
  using bpoint = boost::geometry::model::point<float, 2, boost::geometry::cs::cartesian>;
  using bbox = boost::geometry::model::box<bpoint>;
  using value = std::pair<bbox, std::uint32_t>;
  using rtree = boost::geometry::index::rtree<value, boost::geometry::index::quadratic<16>>;

  cornerspan pts_;
  std::uint32_t count_;
  bool scan_ = false;
  std::vector<std::uint8_t> wide_;
  std::vector<std::uint32_t> loose_;
  std::unique_ptr<rtree> tree_;  // the bounded segments' boxes (made again to query)
  mutable std::vector<value> found_;

  bool finite(std::uint32_t i) const {
    const fpoint a = pts_[i], b = pts_[i + 1];
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
  }
  bbox boxof(std::uint32_t i) const {
    const fpoint a = pts_[i], b = pts_[i + 1];
    return bbox(bpoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                bpoint(std::max(a.x, b.x), std::max(a.y, b.y)));
  }
};

// Takes lines while there is room under cap, counts them after.
struct collector {
  disagreementlist& all;
  std::uint64_t cap;
  void add(std::string text) {
    if (all.listed.size() < cap)
      all.listed.push_back(std::move(text));
    else
      ++all.more;
  }
};

}  // namespace

disagreementlist disagreements(cornerspan pts, const verdict& v, std::uint64_t cap) {
  disagreementlist all;
  collector out{all, cap};
  if (pts.count < 3) return all;
  const std::uint32_t c = pts.count - 1;
  const segmentfilter filter(pts, c);
  std::vector<std::uint32_t> later;
  later.reserve(c);
  auto apartline = [](std::uint32_t i, std::uint32_t j, const meeting& m) {
    return "the check found edges " + std::to_string(i + 1) + " and " + std::to_string(j + 1) +
           " apart; exactly, " + meetingtext(static_cast<int>(i) + 1, static_cast<int>(j) + 1, m);
  };
  if (v.status == poly_unit::status_intersectingedges) {
    // The pairs before the check's, in its order, then the check's own.
    for (std::uint32_t i = 0; i + 1 < c; ++i) {
      filter.candidates(i, later);
      const bool row = static_cast<std::int64_t>(i) + 1 == v.first;
      const std::int64_t second = static_cast<std::int64_t>(v.second) - 1;
      const bool inorder = row && second > static_cast<std::int64_t>(i) && second < c &&
                           !poly_unit::neighbours(i, static_cast<std::uint32_t>(second), c);
      for (const std::uint32_t j : later) {
        if (inorder && j >= second) break;
        const meeting m = meetof(pts, i, j);
        if (m.what != meeting::apart) out.add(apartline(i, j, m));
      }
      if (inorder) {
        const std::uint32_t j = static_cast<std::uint32_t>(second);
        if (meetof(pts, i, j).what == meeting::apart)
          out.add("the check found edge " + std::to_string(i + 1) + " meets edge " +
                  std::to_string(j + 1) + "; exactly, they do not meet");
        return all;
      }
    }
    return all;
  }
  if (v.status != poly_unit::status_ok && v.status != poly_unit::status_wrongpolygon &&
      v.status != poly_unit::status_collapsed)
    return all;

  bool anymeet = false;
  for (std::uint32_t i = 0; i + 1 < c; ++i) {
    filter.candidates(i, later);
    for (const std::uint32_t j : later) {
      const meeting m = meetof(pts, i, j);
      if (m.what == meeting::apart) continue;
      anymeet = true;
      out.add("the check found no meeting edges; exactly, " +
              meetingtext(static_cast<int>(i) + 1, static_cast<int>(j) + 1, m));
    }
  }
  if (anymeet) return all;

  // No two edges that are not neighbours meet and no corner repeats: the
  // polygon is simple, or a triangle folded onto one line (no area).
  const float turn = checkturn(pts);
  const int sign = areasign(pts);
  const bool fullturn = std::fabs(turn) == 360;
  if (fullturn && sign == 0) {
    out.add("the check's turn is " + turntext(turn) + "; exactly, the polygon has no area");
  } else if (fullturn && sign != (turn > 0 ? 1 : -1)) {
    out.add("the check's turn is " + turntext(turn) + ", " + sense(turn > 0 ? 1 : -1) +
            "; exactly, the signed area is " + platform::shortesttext(signedarea(pts)) + ", " +
            sense(sign));
  } else if (!fullturn && sign != 0) {
    out.add("the check's turn is " + turntext(turn) +
            "; exactly, the polygon is simple and turns once, " + sense(sign) +
            " (signed area " + platform::shortesttext(signedarea(pts)) + ")");
  }
  return all;
}

std::vector<std::string> disagreements(const fpoint* pts, int n, const verdict& v) {
  if (n < 3 || n > poly_unit::maxpoints) return {};
  return disagreements(cornerspan{pts, static_cast<std::uint32_t>(n)}, v, UINT64_MAX).listed;
}

std::string exactlistlines(const disagreementlist& all) {
  std::string s = exactlines(all.listed);
  if (all.more > 0) s += "  exact: " + std::to_string(all.more) + " more\n";
  return s;
}

std::string exactlines(const std::vector<std::string>& texts) {
  std::string s;
  for (const std::string& t : texts) s += "  exact: " + t + "\n";
  return s;
}

}  // namespace exact
