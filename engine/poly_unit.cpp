#include "engine/poly_unit.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "clock/clock_unit.h"

namespace poly_unit {

platform::Array1<fpoint, maxpoints> pointlist;
std::uint8_t pointcount = 0;
platform::Array1<edgerec, maxpoints> edgelist;
std::uint8_t edgecount = 0;
std::uint8_t polystatus = status_ok;
const platform::ArrayRange<const char*, status_ok, status_collapsed> polymessages = [] {
  platform::ArrayRange<const char*, status_ok, status_collapsed> m;
  m[status_ok] = "OK";
  m[status_insufficientpoints] = "insufficient points";
  m[status_notclosed] = "polygon not closed";
  m[status_wrongpolygon] = "wrong polygon";
  m[status_duplicatepoint] = "duplicate point";
  m[status_intersectingedges] = "intersecting edges";
  m[status_collapsed] = "polygon collapsed";
  return m;
}();
std::uint8_t isect_ok = 0;
float isect_s = 0;
float isect_t = 0;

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
// A meeting point this close to an end of an edge (in units of the edge's
// length) counts as exactly on that end.
constexpr extended snaptolerance = 1e-6L;
// One pixel at 40 pixels per world unit.
constexpr extended stepdistance = 0.025L;

// What the window installs; without it the step's result is only read back.
RedrawHook redrawhook = nullptr;
MessageHook messagehook = nullptr;
// The text of the last step, and where it was refused (see enginestate).
std::string lastresult;
refusalplace refusal;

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

void intersectlines(const edgerec& first, const edgerec& second) {
  const edgerec& a = first;
  const edgerec& b = second;
  const float det = S(static_cast<extended>(a.dx) * b.dy - static_cast<extended>(a.dy) * b.dx);
  if (det == 0) {
    isect_ok = 0;  // parallel: the parameters keep the last meeting point
    return;
  }
  isect_ok = 1;
  const float ex = S(static_cast<extended>(b.x) - static_cast<extended>(a.x));
  const float ey = S(static_cast<extended>(b.y) - static_cast<extended>(a.y));
  isect_s = S((static_cast<extended>(ex) * b.dy - static_cast<extended>(ey) * b.dx) / det);
  isect_t = S((static_cast<extended>(ex) * a.dy - static_cast<extended>(ey) * a.dx) / det);
  if (std::fabs(static_cast<extended>(isect_s)) < snaptolerance) isect_s = 0;
  if (std::fabs(static_cast<extended>(isect_t)) < snaptolerance) isect_t = 0;
  if (std::fabs(static_cast<extended>(isect_s) - 1) < snaptolerance) isect_s = 1;
  if (std::fabs(static_cast<extended>(isect_t) - 1) < snaptolerance) isect_t = 1;
}

bool edgesadjacent(std::uint16_t i, std::uint16_t j) {
  if ((i == 1 && j == edgecount) || (j == 1 && i == edgecount)) return true;
  const int d = static_cast<int>(i) - static_cast<int>(j);
  return d > -2 && d < 2;
}

void checkshape() {
  if (pointcount < 3) {
    polystatus = status_insufficientpoints;
    refusal.first = pointcount;
    return;
  }
  const fpoint& first = pointlist[1];
  const fpoint& last = pointlist[pointcount];
  if (first.x != last.x || first.y != last.y) {
    polystatus = status_notclosed;
    refusal.first = pointcount;
    refusal.a = first;
    refusal.b = last;
  }
}

void buildedges() {
  const int n = pointcount;
  if (n < 1 || n > maxpoints) platform::raiserange();
  const fpoint* p = pointlist.data();
  edgerec* e = edgelist.data();
  for (int i = 0; i < n - 1; ++i) {
    edgerec& edge = e[i];
    edge.x = p[i].x;
    edge.y = p[i].y;
    edge.dx = S(static_cast<extended>(p[i + 1].x) - static_cast<extended>(edge.x));
    edge.dy = S(static_cast<extended>(p[i + 1].y) - static_cast<extended>(edge.y));
    edge.angle = edgeangle(edge.dx, edge.dy);
    edge.len = length(edge.dx, edge.dy);
  }
  edgecount = static_cast<std::uint8_t>(n - 1);
}

namespace {

// Room for maxpoints entries and the three a four-wide load may read past them.
constexpr int lanes = 4;
constexpr int padded = maxpoints + lanes;

// Repeated corners: the start points of edges 1..n-1 compared pairwise for
// exact equality of singles (so -0 equals 0 and NaN equals nothing), four
// pairs per comparison. True when two of them coincide; one and other are
// then their 0-based numbers, the first such pair in the order i, j.
bool hasrepeatedcorner(const edgerec* e, int corners, int& one, int& other) {
  alignas(16) float px[padded];
  alignas(16) float py[padded];
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int k = 0; k < corners; ++k) {
    px[k] = e[k].x;
    py[k] = e[k].y;
  }
  // NaN never compares equal, so the lanes past the last corner never match;
  // a load at j <= corners - 1 reads up to corners + 2.
  const int first = corners < 0 ? 0 : corners;
  for (int k = first; k < first + lanes - 1; ++k) px[k] = py[k] = nan;
  for (int i = 0; i + 1 < corners; ++i) {
    const __m128 ax = _mm_set1_ps(px[i]);
    const __m128 ay = _mm_set1_ps(py[i]);
    for (int j = i + 1; j < corners; j += lanes) {
      const __m128 same = _mm_and_ps(_mm_cmpeq_ps(ax, _mm_loadu_ps(px + j)),
                                     _mm_cmpeq_ps(ay, _mm_loadu_ps(py + j)));
      const int mask = _mm_movemask_ps(same);
      if (mask != 0) {
        one = i;
        other = j + __builtin_ctz(static_cast<unsigned>(mask));
        return true;
      }
    }
  }
  return false;
}

// Boxes that rule out pairs of edges whose crossing test cannot succeed.
//
// Claim: if intersectlines(A, B) reports a meeting point with both
// parameters in [0, 1] (after snapping), and both edges are "tame" (below),
// then the boxes built here for A and B overlap in x and in y. So a pair
// whose boxes are apart can be skipped without changing the outcome.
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
//    t'' = (ex A.dy - ey A.dx) / det. The computed isect_s is s'' times
//    (1 + e3)(1 + e5)(1 + e6) / (1 + e4): e3, e5 the extended subtraction and
//    division (2^-64), e6 the store to single (u), so within a factor
//    1 +- 1.2e-7 of s'' (a store that underflows errs by 2^-150 at most,
//    harmless: such a value snaps to 0). The same holds for isect_t.
// 4. A reported pair has isect_s in [0, 1] after snapping, so before it in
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
struct boxes {
  alignas(16) float lox[padded];
  alignas(16) float hix[padded];
  alignas(16) float loy[padded];
  alignas(16) float hiy[padded];
};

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

void buildboxes(const edgerec* e, int count, boxes& b) {
  constexpr float widen = 0x1p-17f;
  constexpr float floor = 0x1p-100f;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int k = 0; k < count; ++k) {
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
  for (int k = count; k < count + lanes - 1; ++k) b.lox[k] = b.hix[k] = b.loy[k] = b.hiy[k] = nan;
}

// Crossing edges: every pair of edges that are not neighbours, in the order
// i ascending, then j ascending; a pair whose boxes are apart cannot meet
// and is passed over. True at the first pair that meets on both edges;
// first and second are then their 0-based numbers.
bool hascrossing(const edgerec* e, int count, int& first, int& second) {
  boxes b;
  buildboxes(e, count, b);
  for (int i = 0; i + 2 < count; ++i) {
    const __m128 alox = _mm_set1_ps(b.lox[i]);
    const __m128 ahix = _mm_set1_ps(b.hix[i]);
    const __m128 aloy = _mm_set1_ps(b.loy[i]);
    const __m128 ahiy = _mm_set1_ps(b.hiy[i]);
    // Neighbours: i + 1, and for the first edge also the last one.
    const int jlast = i == 0 ? count - 2 : count - 1;
    for (int j0 = i + 2; j0 <= jlast; j0 += lanes) {
      const __m128 inx = _mm_and_ps(_mm_cmpge_ps(ahix, _mm_loadu_ps(b.lox + j0)),
                                    _mm_cmple_ps(alox, _mm_loadu_ps(b.hix + j0)));
      const __m128 iny = _mm_and_ps(_mm_cmpge_ps(ahiy, _mm_loadu_ps(b.loy + j0)),
                                    _mm_cmple_ps(aloy, _mm_loadu_ps(b.hiy + j0)));
      unsigned mask = static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(inx, iny)));
      if (jlast - j0 < lanes - 1) mask &= (1u << (jlast - j0 + 1)) - 1u;
      while (mask != 0) {
        const int j = j0 + __builtin_ctz(mask);
        mask &= mask - 1;
        intersectlines(e[i], e[j]);
        if (isect_ok == 1 && isect_s >= 0 && isect_s <= 1 && isect_t >= 0 && isect_t <= 1) {
          first = i;
          second = j;
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

void checkedges() {
  const int n = pointcount;
  if (n < 2 || n > maxpoints || edgecount > maxpoints) platform::raiserange();
  const edgerec* e = edgelist.data();
  int i = 0, j = 0;
  if (hasrepeatedcorner(e, n - 1, i, j)) {
    polystatus = status_duplicatepoint;
    refusal.first = i + 1;
    refusal.second = j + 1;
    refusal.a = fpoint{e[i].x, e[i].y};
    return;
  }
  if (hascrossing(e, edgecount, i, j)) {
    polystatus = status_intersectingedges;
    refusal.first = i + 1;
    refusal.second = j + 1;
  }
}

double totalturn() {
  const int m = edgecount;
  if (m < 1 || m > maxpoints) platform::raiserange();
  const edgerec* e = edgelist.data();
  double sum = 0;
  for (int i = 0; i + 1 < m; ++i)
    sum = static_cast<double>(static_cast<extended>(sum) + turnangle(e[i].angle, e[i + 1].angle));
  sum = static_cast<double>(static_cast<extended>(sum) + turnangle(e[m - 1].angle, e[0].angle));
  return sum;
}

float wholedegrees(long double degrees) {
  // llrintl's result is unspecified outside the 64-bit range and for NaN.
  if (!(std::fabs(degrees) < 0x1p63L)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(std::llrint(degrees));
}

float turndegrees(double sum) {
  return wholedegrees(static_cast<extended>(sum) * 180 / pi);
}

void shiftedge(edgerec& edge, bool toright) {
  const float m = toright ? 1.0f : -1.0f;
  const float k = S(stepdistance / static_cast<extended>(edge.len));
  edge.x = S(static_cast<extended>(k) * edge.dy * m + edge.x);
  edge.y = S(static_cast<extended>(edge.y) - static_cast<extended>(k) * edge.dx * m);
}

// The moved corners keep the polygon's shape when their signed area sum
// (twice the area, by the shoelace rule) has the sign of the turn the
// validation found and at least one edge still points the way it did
// before the step. A shrink past the polygon's collapse fails one or the
// other: the corners come out turned inside out, or mirrored through the
// point they met at. Everything in extended, terms added in corner order;
// a NaN anywhere fails the test. One pass over the corners for the sum;
// the edges are looked at until one still runs its way.
bool keepsshape(const fpoint* before, const fpoint* after, int n, float total) {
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
  if (sameside && reversed < n - 1 && !nan) return true;
  refusal.area = area;
  refusal.everyedge = reversed == n - 1;
  refusal.nan = nan || std::isnan(area);
  return false;
}

namespace {

// The validation sequence; polystatus is 0 on entry and holds the first
// failing check's code on return. On success total is +360 or -360.
void validate(float& total) {
  checkshape();
  if (polystatus != status_ok) return;
  buildedges();
  checkedges();
  if (polystatus != status_ok) return;
  total = turndegrees(totalturn());
  if (std::fabs(total) != 360) {
    polystatus = status_wrongpolygon;
    refusal.turn = total;
  }
}

// Moves every edge, then puts each vertex where its moved edge meets the
// moved edge before it, and closes the polygon again.
void offsetedges(bool toright) {
  const int m = edgecount;
  edgerec* e = edgelist.data();
  fpoint* p = pointlist.data();
  for (int i = 0; i < m; ++i) shiftedge(e[i], toright);
  for (int i = 0; i < m; ++i) {
    const edgerec& edge = e[i];
    intersectlines(edge, e[i == 0 ? m - 1 : i - 1]);
    if (isect_ok == 1) {
      p[i].x = S(static_cast<extended>(isect_s) * edge.dx + edge.x);
      p[i].y = S(static_cast<extended>(isect_s) * edge.dy + edge.y);
    } else {
      // The two moved edges run along one line (a corner on a straight
      // run): the corner moves with the line, to where the moved edge starts.
      p[i].x = edge.x;
      p[i].y = edge.y;
    }
  }
  p[pointcount - 1] = p[0];
}

}  // namespace

void offsetstep(bool expand) {
  polystatus = status_ok;
  float total = 0;
  validate(total);
  if (polystatus != status_ok) return;
  const int n = pointcount;
  fpoint* p = pointlist.data();
  fpoint before[maxpoints];
  std::memcpy(before, p, sizeof(fpoint) * static_cast<std::size_t>(n));
  // Right of travel exactly when expand equals a counter-clockwise turn.
  offsetedges(expand == (total > 0));
  if (!keepsshape(before, p, n, total)) {
    std::memcpy(refusal.moved, p, sizeof(fpoint) * static_cast<std::size_t>(n));
    std::memcpy(p, before, sizeof(fpoint) * static_cast<std::size_t>(n));
    polystatus = status_collapsed;
    refusal.expand = expand;
  }
}

void offsetpolygon(bool expand) {
  const std::uint64_t start = clock_unit::readcycles();
  offsetstep(expand);
  const std::uint64_t end = clock_unit::readcycles();

  std::string text = polymessages[polystatus];
  if (polystatus == status_ok) {
    const std::int32_t usecs = clock_unit::cyclestousec(
        platform::sub64(static_cast<std::int64_t>(end), static_cast<std::int64_t>(start)));
    text += "  time= ";
    text += platform::formatfloat(usecs);
    text += " usecs";
    if (redrawhook) redrawhook();
  }
  lastresult = text;
  if (messagehook) messagehook(lastresult);
}

const std::string& resulttext() { return lastresult; }

namespace {

std::string point(const fpoint& p) {
  return "(" + platform::shortesttext(p.x) + ", " + platform::shortesttext(p.y) + ")";
}

// "edge 3 (corner 3 to 4)": edge k runs from corner k to corner k + 1.
std::string edge(int k) {
  return "edge " + std::to_string(k) + " (corner " + std::to_string(k) + " to " +
         std::to_string(k + 1) + ")";
}

}  // namespace

std::string refusalwhere() {
  const refusalplace& r = refusal;
  switch (polystatus) {
    case status_insufficientpoints:
      return std::to_string(r.first) + (r.first == 1 ? " point" : " points") +
             "; at least 3 are needed";
    case status_notclosed:
      return "the first point " + point(r.a) + " and the last, point " +
             std::to_string(r.first) + " " + point(r.b) + ", differ";
    case status_wrongpolygon:
      return "the whole turn is " +
             (std::isnan(r.turn) ? std::string("not a number")
                                 : platform::shortesttext(r.turn) + " degrees") +
             "; one full turn, 360 or -360 degrees, is needed";
    case status_duplicatepoint:
      return "corners " + std::to_string(r.first) + " and " + std::to_string(r.second) +
             " are the same point " + point(r.a);
    case status_intersectingedges:
      return edge(r.first) + " meets " + edge(r.second);
    case status_collapsed: {
      const std::string what =
          r.expand ? "the grown polygon collapsed: " : "the shrunk polygon collapsed: ";
      if (r.nan) return what + "its corners came out as no number";
      if (r.everyedge) return what + "every edge turned round";
      return what + "its signed area came out " +
             platform::shortesttext(static_cast<double>(r.area / 2));
    }
    default:
      return std::string();
  }
}

enginestate savestate() {
  enginestate s;
  s.pointlist = pointlist;
  s.pointcount = pointcount;
  s.edgelist = edgelist;
  s.edgecount = edgecount;
  s.polystatus = polystatus;
  s.isect_ok = isect_ok;
  s.isect_s = isect_s;
  s.isect_t = isect_t;
  s.refusal = refusal;
  s.lastresult = lastresult;
  return s;
}

void restorestate(const enginestate& s) {
  pointlist = s.pointlist;
  pointcount = s.pointcount;
  edgelist = s.edgelist;
  edgecount = s.edgecount;
  polystatus = s.polystatus;
  isect_ok = s.isect_ok;
  isect_s = s.isect_s;
  isect_t = s.isect_t;
  refusal = s.refusal;
  lastresult = s.lastresult;
}

void resetstate() { restorestate(enginestate{}); }

bool collapsedcorners(fpoint* moved, bool& expand) {
  if (polystatus != status_collapsed) return false;
  std::memcpy(moved, refusal.moved, sizeof(fpoint) * pointcount);
  expand = refusal.expand;
  return true;
}

void setwindowhooks(RedrawHook redraw, MessageHook message) {
  redrawhook = redraw;
  messagehook = message;
}

}  // namespace poly_unit
