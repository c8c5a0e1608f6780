#include "engine/edgeindex.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <limits>

#include "engine/stages.h"

namespace edgeindex {

static_assert(std::numeric_limits<long double>::digits == 64, "extended is the 80-bit format");

// ---- Repeated corners -------------------------------------------------
//
// The sized engine's own sort (stages.h, sortedrepeat): equal corners stand
// in runs, each in ascending numbers.

namespace {

using poly_unit::stages::detail::pairsinruns;
using poly_unit::stages::detail::sortcorners;
using poly_unit::stages::detail::sortedrepeat;

template <class Corner>
bool firstrepeatedof(const Corner* c, std::uint32_t n, indexpair& found) {
  std::vector<std::uint32_t> order(n);
  return sortedrepeat(c, n, order.data(), found.first, found.second);
}

template <class Corner>
std::uint64_t countrepeatedof(const Corner* c, std::uint32_t n) {
  std::vector<std::uint32_t> order(n);
  const std::uint32_t m = sortcorners(c, n, order.data());
  return pairsinruns(c, order.data(), m);
}

}  // namespace

bool firstrepeated(const fpoint* pts, std::uint32_t n, indexpair& found) {
  return firstrepeatedof(pts, n, found);
}
bool firstrepeated(const edgerec* edges, std::uint32_t n, indexpair& found) {
  return firstrepeatedof(edges, n, found);
}
std::uint64_t countrepeated(const fpoint* pts, std::uint32_t n) { return countrepeatedof(pts, n); }
std::uint64_t countrepeated(const edgerec* edges, std::uint32_t n) {
  return countrepeatedof(edges, n);
}

bool firstrepeatedpairwise(const edgerec* edges, std::uint32_t n, indexpair& found) {
  for (std::uint32_t i = 0; i + 1 < n; ++i)
    for (std::uint32_t j = i + 1; j < n; ++j)
      if (edges[i].x == edges[j].x && edges[i].y == edges[j].y) {
        found = {i, j};
        return true;
      }
  return false;
}

// ---- The candidate bound --------------------------------------------------
//
// The rule (intersectlines' arithmetic) on edges A = (a, da) and B = (b, db),
// start points a, b and vectors da, db, all singles:
//   det = S(da.x db.y - da.y db.x)          (products and difference in extended)
//   ex  = S(b.x - a.x),  ey = S(b.y - a.y)
//   s   = S((ex db.y - ey db.x) / det),  t = S((ex da.y - ey da.x) / det)
// then s and t snapped to 0 (or 1) when within 1e-6 of it; the pair is
// accepted when det != 0 and both lie in [0, 1]. S rounds extended to single.
//
// Claim. Let the exact box of an edge be [min(x, x + dx), max(x, x + dx)] in
// x (y alike), with x + dx the real sum, and its width w = |dx|. If both
// edges are bounded (below) and the rule accepts the pair, then the two
// exact boxes, each widened in x by k w (k = 2.1e-6, its own width) and
// likewise in y, overlap. The widening holds no term in the coordinates'
// magnitude: a pair of short edges near 4e6 stays a pair of short boxes.
//
// Bounded edge: x, y finite with |x|, |y| <= 2^100; dx, dy finite with
// |dx|, |dy| <= 2^60, each either 0 or at least 2^-40 in magnitude. Every
// other edge is tested against every edge.
//
// Proof. Write u = 2^-24 and u' = 2^-24 + 2^-63 (a rounding to extended,
// then to single).
// 1. det. Singles multiply exactly in extended (24 + 24 <= 64 bits). A
//    non-zero component is at least 2^-40, so its last place is at least
//    2^-63, and each product is a multiple of 2^-126: a non-zero exact det
//    is at least 2^-126, a normal single, and below 2^122. So the stored det
//    is det (1 + e4), |e4| <= u', and it is 0 only when the exact det is
//    (the rule then rejects).
// 2. ex = Dx (1 + e1), Dx = b.x - a.x exactly, |e1| <= u' (|Dx| <= 2^101
//    cannot overflow; a difference in the subnormal range is a multiple of
//    2^-149 and so exact). ey alike.
// 3. Let B' be B with its start moved to b' = a + (ex, ey): by
//    delta = ex - Dx in x, |delta| <= u' |Dx|. The exact parameters of the
//    meeting point P of the lines A and B' are
//    s'' = (ex db.y - ey db.x) / det and t'' = (ex da.y - ey da.x) / det
//    (Cramer's rule on a + s da = b' + t db). The stored s is s'' times
//    (1 + e3)(1 + e5)(1 + e6) / (1 + e4): e3 and e5 the extended difference
//    and quotient (2^-64 each; the products are exact), e6 the store to
//    single (u), so within a factor 1 +- 1.2e-7 of s''. A store that
//    underflows errs by at most 2^-150 and then snaps to 0 anyway. t alike.
// 4. An accepted s lies in [0, 1] after the snapping, so in (-1e-6,
//    1 + 1e-6) before it (|s - 1| is exact in extended near 1; NaN fails
//    every test): s'' and t'' lie in (-sigma, 1 + sigma), sigma = 2e-6.
// 5. The meeting point, in x: P.x = a.x + s'' da.x lies in A's exact box
//    widened by sigma wA; P.x = b'.x + t'' db.x lies in B's exact box
//    shifted by delta and widened by sigma wB. So the gap g between the two
//    exact boxes (0 when they overlap) is at most
//        g <= sigma (wA + wB)  +  u' |Dx|,
//    the first term from the edges' extents, the second from rounding the
//    distance of the start points. When g > 0, a.x and b.x lie in their
//    boxes on either side of the gap, so |Dx| <= wA + g + wB, and
//        g (1 - u') <= (sigma + u') (wA + wB),  g <= 2.07e-6 (wA + wB).
//    Widening each box by k = 2.1e-6 of its own width closes any such gap.
//    The same holds in y. QED.
//
// The boxes as stored. In double: e = x + dx (exact, or within 2^-53 |e|),
// lo = min(x, e) - m, hi = max(x, e) + m with
//        m = 2^-18 |dx|  +  2^-50 (|x| + |dx|),
// the extent term and a magnitude term for the double roundings. Each
// double operation errs by at most 2^-53 of its result (the scalings by
// powers of two are exact), so m is stored at least m (1 - 2^-52), and lo is
// at most min(x, x + dx) - m (1 - 2^-52) + 2^-52 (|x| + |dx|) (1 + 2^-16),
// which is at most min(x, x + dx) - k |dx|, because 2^-18 (1 - 2^-52) > k
// and 2^-50 (1 - 2^-52) > 2^-52 (1 + 2^-16); hi alike. Then lo is rounded down
// and hi up to singles, which only widens the box, by at most one last
// place of the coordinates (a second magnitude term: 0.25 to 0.5 near 4e6,
// about 6e-8 of the magnitude anywhere). Boxes apart as stored are apart
// exactly, widened by k: their pair cannot be accepted. The comparison test
// crafts pairs on the edge of each bound.

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using bpoint = bg::model::point<float, 2, bg::cs::cartesian>;
using bbox = bg::model::box<bpoint>;

// The bounds above are the pairwise check's own: an edge outside them is
// the one its box filter also tests against every edge.
using poly_unit::stages::detail::tame;

// The largest single at or below v, and the smallest at or above.
inline float down(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}
inline float up(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

// One side of the stored box: [lo, hi] of a start x and a vector dx.
inline void side(float x, float dx, float& lo, float& hi) {
  const double sx = x, sdx = dx;
  const double e = sx + sdx;
  const double m = 0x1p-18 * std::fabs(sdx) + 0x1p-50 * (std::fabs(sx) + std::fabs(sdx));
  lo = down((sx < e ? sx : e) - m);
  hi = up((sx < e ? e : sx) + m);
}

// Reads the box of an edge number from the boxes the tree is built over.
struct boxof {
  using result_type = const bbox&;
  const std::vector<bbox>* boxes = nullptr;
  result_type operator()(std::uint32_t i) const { return (*boxes)[i]; }
};

// Packed nodes of 16: queries of a few boxes each touch a few nodes per level.
using boxtree = bgi::rtree<std::uint32_t, bgi::quadratic<16>, boxof>;

}  // namespace

struct edgefilter::tree {
  std::vector<bbox> boxes;  // by edge number; those of unbounded edges unused
  boxtree index;            // empty while scanning
  tree(std::vector<bbox>&& b, const std::vector<std::uint32_t>& numbers)
      : boxes(std::move(b)),
        index(numbers.begin(), numbers.end(), bgi::quadratic<16>(), boxof{&boxes}) {}
};

edgefilter::edgefilter(const edgerec* edges, std::uint32_t n, filterway way)
    : count(n),
      scanning(way == filterway::scan || (way == filterway::chosen && n <= scanlimit)),
      wide(n, 0) {
  std::vector<bbox> boxes(n);
  std::vector<std::uint32_t> numbers;
  numbers.reserve(n);
  for (std::uint32_t k = 0; k < n; ++k) {
    const edgerec& e = edges[k];
    if (!tame(e)) {
      wide[k] = 1;
      loose.push_back(k);
      continue;
    }
    float lox, hix, loy, hiy;
    side(e.x, e.dx, lox, hix);
    side(e.y, e.dy, loy, hiy);
    boxes[k] = bbox(bpoint(lox, loy), bpoint(hix, hiy));
    if (!scanning) numbers.push_back(k);
  }
  rtree = std::make_unique<tree>(std::move(boxes), numbers);
}

edgefilter::~edgefilter() = default;

void edgefilter::candidates(std::uint32_t i, std::vector<std::uint32_t>& out) const {
  out.clear();
  const std::uint32_t first = laterfirst(i);
  const std::uint32_t last = laterlast(i, count);
  if (first > last) return;
  if (scanning) {
    const bbox& a = rtree->boxes[i];
    for (std::uint32_t j = first; j <= last; ++j) {
      const bbox& b = rtree->boxes[j];
      if (wide[j] != 0 || (a.min_corner().get<0>() <= b.max_corner().get<0>() &&
                           b.min_corner().get<0>() <= a.max_corner().get<0>() &&
                           a.min_corner().get<1>() <= b.max_corner().get<1>() &&
                           b.min_corner().get<1>() <= a.max_corner().get<1>()))
        out.push_back(j);
    }
    return;
  }
  rtree->index.query(bgi::intersects(rtree->boxes[i]), std::back_inserter(out));
  out.erase(std::remove_if(out.begin(), out.end(),
                           [&](std::uint32_t j) { return j < first || j > last; }),
            out.end());
  auto from = std::lower_bound(loose.begin(), loose.end(), first);
  for (; from != loose.end() && *from <= last; ++from) out.push_back(*from);
  std::sort(out.begin(), out.end());
}

bool firstmeeting(const edgerec* edges, std::uint32_t n, indexpair& found, filterway way) {
  return firstmeeting(edges, n, checkrule{}, found, way);
}

std::uint64_t countmeeting(const edgerec* edges, std::uint32_t n, filterway way) {
  return countmeeting(edges, n, checkrule{}, way);
}

}  // namespace edgeindex
