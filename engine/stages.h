// The offset step's stages over storage the caller owns, for the engine's
// own use: the window's engine runs them on its 40 slots, a sized engine on
// its buffers. One body of arithmetic for both, so a ring of up to 40
// corners gives the same bits in either. Nothing here touches a variable of
// the module: every stage reads and writes only what it is handed.
#pragma once

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/poly_unit.h"

namespace poly_unit::stages {

using extended = long double;

// Where the last call of the meeting rule left its answer: the window keeps
// it in isect_ok, isect_s and isect_t, a sized engine in its own fields.
struct meetrefs {
  std::uint8_t& ok;
  float& s;
  float& t;
};

// The meeting rule with its answer kept: ok := 1 and the parameters, or
// ok := 0 for parallel lines (the parameters keep the last meeting point).
inline void intersect(meetrefs m, const edgerec& a, const edgerec& b) {
  m.ok = linesmeet(a, b, m.s, m.t) ? 1 : 0;
}

// Four-wide loads may read three entries past the last one: every scratch
// row has room for that many more than the ring's corners.
constexpr std::uint32_t lanes = 4;

// Room the checks work in, each row at least count + lanes - 1 entries long
// (count the ring's corners with the closing copy).
struct scratch {
  float* px;
  float* py;
  float* lox;
  float* hix;
  float* loy;
  float* hiy;
  std::uint32_t* order;  // count entries; for the sorted repeated-corner check
};

// The ring the step works on.
struct work {
  fpoint* points;  // count corners, the closing copy counted
  std::uint32_t count;
  std::uint32_t capacity;   // the most corners the storage holds
  edgerec* edges;           // room for count - 1
  std::uint32_t edgecount;  // set by the edge table
  fpoint* before;           // room for count: the corners before the move
  fpoint* moved;            // room for count: a collapse's moved corners
  scratch room;
  meetrefs meet;
  refusalplace& refusal;
  long double distance;
  // Corners above this many are checked for repeats by sorting, not pairwise.
  std::uint32_t pairwiselimit;
  // The meeting-edges check over edges[0..edgecount-1]: the first pair of
  // edges (0-based, i < j) that meets by the rule, in the pairwise order.
  bool (*firstmeeting)(const work& w, std::uint32_t& first, std::uint32_t& second);
  void* owner;  // whose storage the check may use besides the rows
};

// The stages, in the order the step runs them. Each returns the code of its
// verdict (status_ok when it passes) and notes the refusal's place.
//   checkshape, buildedges, checkedges, wholeturn; then offsetstep runs
//   them all and the offset: the timed stretch.
// pairwisemeeting: every pair of edges that are not neighbours, in the
// pairwise order, each pair whose boxes overlap tested by the meeting rule;
// true at the first that meets (the boxes are a proven filter, see below).
// keepsshape: the moved corners keep the polygon's shape (see
// poly_unit::keepsshape); on false the refusal notes the area and why.
// notemeetingpoint: after a code 5, outside the timed stretch, where the two
// edges the refusal names meet, into refusal.a.
//
// Written inline in this header, the one body both engines' sources
// compile. The repeated-corner check, the offset and the shape test count
// with int (a ring holds at most 2^24 corners), the box checks with size_t:
// measured in bench/engine, unsigned 32-bit counters made those loops of the
// 39-gon up to 6 % slower.

namespace detail {

// Repeated corners: the start points of edges 1..n-1 compared pairwise for
// exact equality of singles (so -0 equals 0 and NaN equals nothing), four
// pairs per comparison. True when two of them coincide; one and other are
// then their 0-based numbers, the first such pair in the order i, j.
inline bool pairwiserepeat(const edgerec* e, std::uint32_t corners, const scratch& room,
                           std::uint32_t& one, std::uint32_t& other) {
  float* __restrict px = room.px;
  float* __restrict py = room.py;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const int c = static_cast<int>(corners);
  for (int k = 0; k < c; ++k) {
    px[k] = e[k].x;
    py[k] = e[k].y;
  }
  // NaN never compares equal, so the lanes past the last corner never match;
  // a load at j <= corners - 1 reads up to corners + 2.
  for (int k = c; k < c + static_cast<int>(lanes) - 1; ++k) px[k] = py[k] = nan;
  for (int i = 0; i + 1 < c; ++i) {
    const __m128 ax = _mm_set1_ps(px[i]);
    const __m128 ay = _mm_set1_ps(py[i]);
    for (int j = i + 1; j < c; j += static_cast<int>(lanes)) {
      const __m128 same = _mm_and_ps(_mm_cmpeq_ps(ax, _mm_loadu_ps(px + j)),
                                     _mm_cmpeq_ps(ay, _mm_loadu_ps(py + j)));
      const int mask = _mm_movemask_ps(same);
      if (mask != 0) {
        one = static_cast<std::uint32_t>(i);
        other = static_cast<std::uint32_t>(j + __builtin_ctz(static_cast<unsigned>(mask)));
        return true;
      }
    }
  }
  return false;
}

// The corners of e[0..corners-1] that hold no NaN (a NaN equals nothing),
// sorted into order by x, then y, then number, with the comparisons of
// singles, so corners that compare equal (0 and -0 too) end up side by
// side, each run in ascending numbers; returns how many there are.
template <class Corner>
inline std::uint32_t sortcorners(const Corner* e, std::uint32_t corners, std::uint32_t* order) {
  std::uint32_t m = 0;
  for (std::uint32_t k = 0; k < corners; ++k)
    if (!std::isnan(e[k].x) && !std::isnan(e[k].y)) order[m++] = k;
  std::sort(order, order + m, [e](std::uint32_t a, std::uint32_t b) {
    if (e[a].x != e[b].x) return e[a].x < e[b].x;
    if (e[a].y != e[b].y) return e[a].y < e[b].y;
    return a < b;
  });
  return m;
}

// The end of the run of equal corners that starts at order[k].
template <class Corner>
inline std::uint32_t runend(const Corner* e, const std::uint32_t* order, std::uint32_t k,
                            std::uint32_t m) {
  std::uint32_t end = k + 1;
  while (end < m && e[order[end]].x == e[order[k]].x && e[order[end]].y == e[order[k]].y) ++end;
  return end;
}

// The pairs of equal corners the sorted order[0..m-1] holds: every run of r
// equal corners holds r (r - 1) / 2.
template <class Corner>
inline std::uint64_t pairsinruns(const Corner* e, const std::uint32_t* order, std::uint32_t m) {
  std::uint64_t pairs = 0;
  for (std::uint32_t k = 0; k < m;) {
    const std::uint32_t end = runend(e, order, k, m);
    const std::uint64_t run = end - k;
    pairs += run * (run - 1) / 2;
    k = end;
  }
  return pairs;
}

// The same answer as pairwiserepeat by sorting, for rings too long to
// compare pairwise. The first pair in the order i, j is the run whose
// smallest number is the smallest of all runs of two or more, with its
// second smallest: any corner i that has an equal later corner heads its
// run or follows a smaller one that has one too. order: room for corners.
template <class Corner>
inline bool sortedrepeat(const Corner* e, std::uint32_t corners, std::uint32_t* order,
                         std::uint32_t& one, std::uint32_t& other) {
  const std::uint32_t m = sortcorners(e, corners, order);
  bool found = false;
  for (std::uint32_t k = 0; k + 1 < m;) {
    const std::uint32_t end = runend(e, order, k, m);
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

// (Always inlined, as offsetedges: bench/engine measured the 39-gon's step
// 3 % slower with either as a call.)
__attribute__((always_inline)) inline void buildboxes(const edgerec* e, std::uint32_t count,
                                                      const scratch& b) {
  constexpr float widen = 0x1p-17f;
  constexpr float floor = 0x1p-100f;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::size_t c = count;
  for (std::size_t k = 0; k < c; ++k) {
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
  for (std::size_t k = c; k < c + lanes - 1; ++k) b.lox[k] = b.hix[k] = b.loy[k] = b.hiy[k] = nan;
}

}  // namespace detail

inline bool pairwisemeeting(const edgerec* e, std::uint32_t count, const scratch& b, meetrefs meet,
                            std::uint32_t& first, std::uint32_t& second) {
  detail::buildboxes(e, count, b);
  // The meeting rule's answer kept in locals, stored once at the end: the
  // same values the stores after every test would leave.
  std::uint8_t ok = meet.ok;
  float s = meet.s, t = meet.t;
  bool found = false;
  const std::size_t c = count;
  for (std::size_t i = 0; i + 2 < c && !found; ++i) {
    const __m128 alox = _mm_set1_ps(b.lox[i]);
    const __m128 ahix = _mm_set1_ps(b.hix[i]);
    const __m128 aloy = _mm_set1_ps(b.loy[i]);
    const __m128 ahiy = _mm_set1_ps(b.hiy[i]);
    const std::uint32_t i32 = static_cast<std::uint32_t>(i);
    const std::size_t jlast = laterlast(i32, count);
    for (std::size_t j0 = laterfirst(i32); j0 <= jlast && !found; j0 += lanes) {
      const __m128 inx = _mm_and_ps(_mm_cmpge_ps(ahix, _mm_loadu_ps(b.lox + j0)),
                                    _mm_cmple_ps(alox, _mm_loadu_ps(b.hix + j0)));
      const __m128 iny = _mm_and_ps(_mm_cmpge_ps(ahiy, _mm_loadu_ps(b.loy + j0)),
                                    _mm_cmple_ps(aloy, _mm_loadu_ps(b.hiy + j0)));
      unsigned mask = static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(inx, iny)));
      if (jlast - j0 < lanes - 1) mask &= (1u << (jlast - j0 + 1)) - 1u;
      while (mask != 0) {
        const std::size_t j = j0 + static_cast<std::size_t>(__builtin_ctz(mask));
        mask &= mask - 1;
        ok = linesmeet(e[i], e[j], s, t) ? 1 : 0;
        if (ok == 1 && onbothedges(s, t)) {
          first = i32;
          second = static_cast<std::uint32_t>(j);
          found = true;
          break;
        }
      }
    }
  }
  meet.ok = ok;
  meet.s = s;
  meet.t = t;
  return found;
}

inline bool pairwisemeeting(const work& w, std::uint32_t& first, std::uint32_t& second) {
  return pairwisemeeting(w.edges, w.edgecount, w.room, w.meet, first, second);
}

inline std::uint8_t checkshape(const work& w) {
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

inline void buildedges(work& w) {
  const std::uint32_t n = w.count;
  if (n < 1 || n > w.capacity) platform::raiserange();
  makeedges(w.points, n, w.edges);
  w.edgecount = n - 1;
}

inline std::uint8_t checkedges(const work& w) {
  const std::uint32_t n = w.count;
  if (n < 2 || n > w.capacity || w.edgecount > w.capacity) platform::raiserange();
  std::uint32_t i = 0, j = 0;
  const bool repeat = n - 1 > w.pairwiselimit
                          ? detail::sortedrepeat(w.edges, n - 1, w.room.order, i, j)
                          : detail::pairwiserepeat(w.edges, n - 1, w.room, i, j);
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

inline float wholeturn(const work& w) {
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
inline bool keepsshape(const fpoint* before, const fpoint* after, std::uint32_t count, float total,
                       refusalplace& refusal) {
  const int n = static_cast<int>(count);
  extended area = 0;
  for (int i = 0; i + 1 < n; ++i) {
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
  int reversed = 0;
  bool nan = false;
  for (int i = 0; i + 1 < n; ++i) {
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

namespace detail {

// Moves every edge, then puts each vertex where its moved edge meets the
// moved edge before it, and closes the polygon again.
__attribute__((always_inline)) inline void offsetedges(work& w, bool toright) {
  const int m = static_cast<int>(w.edgecount);
  // The edge table and the corners never overlap (__restrict lets the
  // compiler keep what it loaded of one across stores to the other).
  edgerec* __restrict e = w.edges;
  fpoint* __restrict p = w.points;
  const long double distance = w.distance;
  for (int i = 0; i < m; ++i) shiftedge(e[i], toright, distance);
  for (int i = 0; i < m; ++i) {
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

inline std::uint8_t run(work& w, bool expand) {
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

}  // namespace detail

inline std::uint8_t offsetstep(work& w, bool expand) {
  // Only a refused step leaves fields to clear (measured in bench/engine:
  // clearing the record at every step costs the square's step 1 %).
  if (w.refusal.code != 0) w.refusal = refusalplace{};
  const std::uint8_t code = detail::run(w, expand);
  w.refusal.code = code;
  return code;
}

inline void notemeetingpoint(const edgerec* e, refusalplace& refusal) {
  const edgerec& a = e[refusal.first - 1];
  const edgerec& b = e[refusal.second - 1];
  float s = 0, t = 0;
  if (linesmeet(a, b, s, t)) refusal.a = pointalong(a, s);
}

}  // namespace poly_unit::stages
