#include "engine/stages.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace poly_unit::stages {

namespace {

using extended = long double;

inline float S(extended v) { return static_cast<float>(v); }

// Repeated corners: the start points of edges 1..n-1 compared pairwise for
// exact equality of singles (so -0 equals 0 and NaN equals nothing), four
// pairs per comparison. True when two of them coincide; one and other are
// then their 0-based numbers, the first such pair in the order i, j.
bool pairwiserepeat(const edgerec* e, std::uint32_t corners, const scratch& room,
                    std::uint32_t& one, std::uint32_t& other) {
  float* px = room.px;
  float* py = room.py;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::uint32_t k = 0; k < corners; ++k) {
    px[k] = e[k].x;
    py[k] = e[k].y;
  }
  // NaN never compares equal, so the lanes past the last corner never match;
  // a load at j <= corners - 1 reads up to corners + 2.
  for (std::uint32_t k = corners; k < corners + lanes - 1; ++k) px[k] = py[k] = nan;
  for (std::uint32_t i = 0; i + 1 < corners; ++i) {
    const __m128 ax = _mm_set1_ps(px[i]);
    const __m128 ay = _mm_set1_ps(py[i]);
    for (std::uint32_t j = i + 1; j < corners; j += lanes) {
      const __m128 same = _mm_and_ps(_mm_cmpeq_ps(ax, _mm_loadu_ps(px + j)),
                                     _mm_cmpeq_ps(ay, _mm_loadu_ps(py + j)));
      const int mask = _mm_movemask_ps(same);
      if (mask != 0) {
        one = i;
        other = j + static_cast<std::uint32_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        return true;
      }
    }
  }
  return false;
}

// The same answer by sorting, for rings too long to compare pairwise. The
// corners that hold no NaN (a NaN equals nothing) are sorted by x, then y,
// then number, with the comparisons of singles, so corners that compare
// equal (0 and -0 too) end up side by side, each run in ascending numbers.
// The first pair in the order i, j is the run whose smallest number is the
// smallest of all runs of two or more, with its second smallest: any corner
// i that has an equal later corner heads its run or follows a smaller one
// that has one too.
bool sortedrepeat(const edgerec* e, std::uint32_t corners, const scratch& room,
                  std::uint32_t& one, std::uint32_t& other) {
  std::uint32_t* order = room.order;
  std::uint32_t m = 0;
  for (std::uint32_t k = 0; k < corners; ++k)
    if (!std::isnan(e[k].x) && !std::isnan(e[k].y)) order[m++] = k;
  std::sort(order, order + m, [e](std::uint32_t a, std::uint32_t b) {
    if (e[a].x != e[b].x) return e[a].x < e[b].x;
    if (e[a].y != e[b].y) return e[a].y < e[b].y;
    return a < b;
  });
  bool found = false;
  for (std::uint32_t k = 0; k + 1 < m;) {
    std::uint32_t end = k + 1;
    while (end < m && e[order[end]].x == e[order[k]].x && e[order[end]].y == e[order[k]].y) ++end;
    if (end - k >= 2 && (!found || order[k] < one)) {
      found = true;
      one = order[k];
      other = order[k + 1];
    }
    k = end;
  }
  return found;
}

// Boxes that rule out pairs of edges whose crossing test cannot succeed.
//
// Claim: if the meeting rule reports a meeting point of edges A and B with
// both parameters in [0, 1] (after snapping), and both edges are "tame"
// (below), then the boxes built here for A and B overlap in x and in y. So a
// pair whose boxes are apart can be skipped without changing the outcome.
//
// Tame edge: x, y finite with |x|, |y| <= 2^100; dx, dy finite with
// |dx|, |dy| <= 2^60, and each of dx, dy either 0 or at least 2^-40 in
// magnitude. Every other edge gets an infinite box, so all its pairs are
// tested in full.
//
// Proof. Let u = 2^-24 and u' = u (1 + 2^-39). For tame edges:
// 1. det: the products dx*dy are exact in extended (48-bit significands).
//    A non-zero component is at least 2^-40, so its ulp is at least 2^-63
//    and each product is a multiple of 2^-126; a non-zero exact det is then
//    at least 2^-126, a normal single, and at most 2^121. Rounding it (to
//    extended, then to single) gives det_c = det (1 + e4), |e4| <= u'. A zero
//    det stays zero and reports nothing.
// 2. ex = S(B.x - A.x) = Dx (1 + e1), |e1| <= u' (no overflow below 2^101;
//    a difference in the subnormal range is exact). Same for ey.
// 3. Let B' be B with its start moved to A.start + (ex, ey), so by at most
//    u' |Dx| <= u' (|A.x| + |B.x|) in x and likewise in y. The exact meeting
//    parameters of the lines A and B' are s'' = (ex B.dy - ey B.dx) / det and
//    t'' = (ex A.dy - ey A.dx) / det. The computed s is s'' times
//    (1 + e3)(1 + e5)(1 + e6) / (1 + e4): e3, e5 the extended subtraction and
//    division (2^-64), e6 the store to single (u), so within a factor
//    1 +- 1.2e-7 of s'' (a store that underflows errs by 2^-150 at most,
//    harmless: such a value snaps to 0). The same holds for t.
// 4. A reported pair has s in [0, 1] after snapping, so before it in
//    (-1e-6, 1 + 1e-6) (the tolerance is the extended value nearest 1e-6;
//    s - 1 is exact near 1); hence s'', t'' lie in (-sigma, 1 + sigma) with
//    sigma = 2e-6.
// 5. The meeting point P = A.start + s'' A.d = B'.start + t'' B.d therefore
//    lies in A's exact box [min(x, x+dx), max(x, x+dx)] widened by
//    sigma |dx| (in x; y alike) and in B's exact box widened by
//    sigma |B.dx| + u' (|A.x| + |B.x|). Moving the u' |A.x| part to A's box
//    keeps the boxes overlapping; so both boxes, each widened by
//    w = sigma |dx| + u' |x|, overlap in x, and likewise in y.
// 6. The boxes below are computed in float: e = x + dx, lo = min(x, e) - m,
//    hi = max(x, e) + m with m = (|x| + |dx|) 2^-17 + 2^-100. Each float
//    operation errs by at most u of its result, so lo is at most the exact
//    min(x, x+dx) - m (1 - u) + 2.02 u (|x| + |dx|), and m (1 - u) is at
//    least (1 - u)^3 2^-17 (|x| + |dx|) + 2^-102 (the floor covers an
//    underflowing product). Since 2^-17 (1 - u)^3 - 2.02 u > 7.4e-6 >
//    sigma + u', lo lies at or below the widened exact box's lower end; hi
//    alike at or above its upper end. Boxes that are apart in float are
//    apart exactly. QED.
// The equivalence test's crafted cases fail when either bound of "tame" on
// dx, dy is dropped, and its random polygons fail with margins of 2^-21.

// True when the edge meets every condition of "tame" above.
inline bool tame(const edgerec& e) {
  constexpr float coordlimit = 0x1p100f;
  constexpr float biggest = 0x1p60f;
  constexpr float smallest = 0x1p-40f;
  const float ax = std::fabs(e.x), ay = std::fabs(e.y);
  const float adx = std::fabs(e.dx), ady = std::fabs(e.dy);
  // Written so that NaN fails every test.
  return ax <= coordlimit && ay <= coordlimit && adx <= biggest && ady <= biggest &&
         (e.dx == 0 || adx >= smallest) && (e.dy == 0 || ady >= smallest);
}

void buildboxes(const edgerec* e, std::uint32_t count, const scratch& b) {
  constexpr float widen = 0x1p-17f;
  constexpr float floor = 0x1p-100f;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::uint32_t k = 0; k < count; ++k) {
    const edgerec& g = e[k];
    if (!tame(g)) {
      b.lox[k] = -inf;
      b.hix[k] = inf;
      b.loy[k] = -inf;
      b.hiy[k] = inf;
      continue;
    }
    const float endx = g.x + g.dx;
    const float endy = g.y + g.dy;
    const float mx = (std::fabs(g.x) + std::fabs(g.dx)) * widen + floor;
    const float my = (std::fabs(g.y) + std::fabs(g.dy)) * widen + floor;
    b.lox[k] = (g.x < endx ? g.x : endx) - mx;
    b.hix[k] = (g.x < endx ? endx : g.x) + mx;
    b.loy[k] = (g.y < endy ? g.y : endy) - my;
    b.hiy[k] = (g.y < endy ? endy : g.y) + my;
  }
  // A load at j <= count - 1 reads up to count + 2; those lanes are masked
  // off, and NaN keeps them apart anyway.
  for (std::uint32_t k = count; k < count + lanes - 1; ++k)
    b.lox[k] = b.hix[k] = b.loy[k] = b.hiy[k] = nan;
}

}  // namespace

bool pairwisemeeting(const edgerec* e, std::uint32_t count, const scratch& b, meetrefs meet,
                     std::uint32_t& first, std::uint32_t& second) {
  buildboxes(e, count, b);
  for (std::uint32_t i = 0; i + 2 < count; ++i) {
    const __m128 alox = _mm_set1_ps(b.lox[i]);
    const __m128 ahix = _mm_set1_ps(b.hix[i]);
    const __m128 aloy = _mm_set1_ps(b.loy[i]);
    const __m128 ahiy = _mm_set1_ps(b.hiy[i]);
    const std::uint32_t jlast = laterlast(i, count);
    for (std::uint32_t j0 = laterfirst(i); j0 <= jlast; j0 += lanes) {
      const __m128 inx = _mm_and_ps(_mm_cmpge_ps(ahix, _mm_loadu_ps(b.lox + j0)),
                                    _mm_cmple_ps(alox, _mm_loadu_ps(b.hix + j0)));
      const __m128 iny = _mm_and_ps(_mm_cmpge_ps(ahiy, _mm_loadu_ps(b.loy + j0)),
                                    _mm_cmple_ps(aloy, _mm_loadu_ps(b.hiy + j0)));
      unsigned mask = static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(inx, iny)));
      if (jlast - j0 < lanes - 1) mask &= (1u << (jlast - j0 + 1)) - 1u;
      while (mask != 0) {
        const std::uint32_t j = j0 + static_cast<std::uint32_t>(__builtin_ctz(mask));
        mask &= mask - 1;
        intersect(meet, e[i], e[j]);
        if (meet.ok == 1 && onbothedges(meet.s, meet.t)) {
          first = i;
          second = j;
          return true;
        }
      }
    }
  }
  return false;
}

bool pairwisemeeting(const work& w, std::uint32_t& first, std::uint32_t& second) {
  return pairwisemeeting(w.edges, w.edgecount, w.room, w.meet, first, second);
}

std::uint8_t checkshape(const work& w) {
  if (w.count > w.capacity) platform::raiserange();
  if (w.count < 3) {
    w.refusal.first = w.count;
    return status_insufficientpoints;
  }
  const fpoint& first = w.points[0];
  const fpoint& last = w.points[w.count - 1];
  if (first.x != last.x || first.y != last.y) {
    w.refusal.first = w.count;
    w.refusal.a = first;
    w.refusal.b = last;
    return status_notclosed;
  }
  return status_ok;
}

void buildedges(work& w) {
  const std::uint32_t n = w.count;
  if (n < 1 || n > w.capacity) platform::raiserange();
  makeedges(w.points, n, w.edges);
  w.edgecount = n - 1;
}

std::uint8_t checkedges(const work& w) {
  const std::uint32_t n = w.count;
  if (n < 2 || n > w.capacity || w.edgecount > w.capacity) platform::raiserange();
  std::uint32_t i = 0, j = 0;
  const bool repeat = n - 1 > w.pairwiselimit ? sortedrepeat(w.edges, n - 1, w.room, i, j)
                                              : pairwiserepeat(w.edges, n - 1, w.room, i, j);
  if (repeat) {
    w.refusal.first = i + 1;
    w.refusal.second = j + 1;
    w.refusal.a = fpoint{w.edges[i].x, w.edges[i].y};
    return status_duplicatepoint;
  }
  if (w.firstmeeting(w, i, j)) {
    w.refusal.first = i + 1;
    w.refusal.second = j + 1;
    return status_intersectingedges;
  }
  return status_ok;
}

float wholeturn(const work& w) {
  if (w.edgecount < 1 || w.edgecount > w.capacity) platform::raiserange();
  return turndegrees(turnsum(w.edges, w.edgecount));
}

// The moved corners keep the polygon's shape when their signed area sum
// (twice the area, by the shoelace rule) has the sign of the turn the
// validation found and at least one edge still points the way it did
// before the step. A shrink past the polygon's collapse fails one or the
// other: the corners come out turned inside out, or mirrored through the
// point they met at. Everything in extended, terms added in corner order;
// a NaN anywhere fails the test. One pass over the corners for the sum;
// the edges are looked at until one still runs its way.
bool keepsshape(const fpoint* before, const fpoint* after, std::uint32_t n, float total,
                refusalplace& refusal) {
  extended area = 0;
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    const extended x0 = after[i].x, y0 = after[i].y;
    const extended x1 = after[i + 1].x, y1 = after[i + 1].y;
    area = area + (x0 * y1 - x1 * y0);
  }
  const bool sameside = total > 0 ? area > 0 : area < 0;
  // A finite sum means every moved corner is finite (a corner that is
  // infinite or no number makes its two terms so), and so is every corner
  // before the step (such a corner moves to one that is not finite either):
  // then no edge's product is NaN, and the first edge that still runs its
  // way decides.
  const bool finite = std::fabs(area) <= std::numeric_limits<extended>::max();
  std::uint32_t reversed = 0;
  bool nan = false;
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    const extended x0 = after[i].x, y0 = after[i].y;
    const extended x1 = after[i + 1].x, y1 = after[i + 1].y;
    const extended bx = static_cast<extended>(before[i + 1].x) - before[i].x;
    const extended by = static_cast<extended>(before[i + 1].y) - before[i].y;
    const extended dot = (x1 - x0) * bx + (y1 - y0) * by;
    if (dot < 0) {
      ++reversed;
    } else if (!(dot >= 0)) {
      nan = true;
    } else if (sameside && finite) {
      return true;
    }
  }
  if (sameside && reversed + 1 < n && !nan) return true;
  refusal.area = area;
  refusal.everyedge = reversed + 1 == n;
  refusal.nan = nan || std::isnan(area);
  return false;
}

namespace {

// Moves every edge, then puts each vertex where its moved edge meets the
// moved edge before it, and closes the polygon again.
void offsetedges(work& w, bool toright) {
  const std::uint32_t m = w.edgecount;
  edgerec* e = w.edges;
  fpoint* p = w.points;
  for (std::uint32_t i = 0; i < m; ++i) shiftedge(e[i], toright, w.distance);
  for (std::uint32_t i = 0; i < m; ++i) {
    const edgerec& edge = e[i];
    intersect(w.meet, edge, e[i == 0 ? m - 1 : i - 1]);
    if (w.meet.ok == 1) {
      p[i] = pointalong(edge, w.meet.s);
    } else {
      // The two moved edges run along one line (a corner on a straight
      // run): the corner moves with the line, to where the moved edge starts.
      p[i].x = edge.x;
      p[i].y = edge.y;
    }
  }
  p[w.count - 1] = p[0];
}

}  // namespace

namespace {

std::uint8_t run(work& w, bool expand) {
  std::uint8_t code = checkshape(w);
  if (code != status_ok) return code;
  buildedges(w);
  code = checkedges(w);
  if (code != status_ok) return code;
  const float total = wholeturn(w);
  if (std::fabs(total) != 360) {
    w.refusal.turn = total;
    return status_wrongpolygon;
  }
  const std::uint32_t n = w.count;
  fpoint* p = w.points;
  std::memcpy(w.before, p, sizeof(fpoint) * n);
  // Right of travel exactly when expand equals a counter-clockwise turn.
  offsetedges(w, expand == (total > 0));
  if (!keepsshape(w.before, p, n, total, w.refusal)) {
    std::memcpy(w.moved, p, sizeof(fpoint) * n);
    std::memcpy(p, w.before, sizeof(fpoint) * n);
    w.refusal.expand = expand;
    return status_collapsed;
  }
  return status_ok;
}

}  // namespace

std::uint8_t offsetstep(work& w, bool expand) {
  w.refusal = refusalplace{};
  const std::uint8_t code = run(w, expand);
  w.refusal.code = code;
  return code;
}

void notemeetingpoint(const edgerec* e, refusalplace& refusal) {
  const edgerec& a = e[refusal.first - 1];
  const edgerec& b = e[refusal.second - 1];
  float s = 0, t = 0;
  if (linesmeet(a, b, s, t)) refusal.a = pointalong(a, s);
}

}  // namespace poly_unit::stages
