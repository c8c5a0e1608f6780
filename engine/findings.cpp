/*
 * Checks a polygon again on plain arrays and collects each fault as a record instead of stopping
 * at the first, then puts the records into words. findings() hands the working list to
 * polygonfindings, which builds a local edge table with edgesof and tries pairs of edges with
 * linesmeet; if the last step collapsed, the records of collapsefindings follow. Arrays count from
 * 0, but corner and edge numbers in the records count from 1. The arithmetic has to match
 * poly_unit.cpp down to each rounding, or the list could disagree with the refusal.
 */
#include "engine/findings.h"

#include <cmath>

namespace poly_unit {

namespace {

using extended = long double;

// Applied wherever the engine stores a single; leaving a value in extended would keep bits the
// engine drops and could tip a comparison.
inline float S(extended v) { return static_cast<float>(v); }

// The check's tolerance around the ends of an edge (see intersectlines).
constexpr extended snaptolerance = 1e-6L;

std::string point(const fpoint& p) {
  return "(" + platform::shortesttext(p.x) + ", " + platform::shortesttext(p.y) + ")";
}

std::string edge(int k) {
  return "edge " + std::to_string(k) + " (corner " + std::to_string(k) + " to " +
         std::to_string(k + 1) + ")";
}

std::string grownorshrunk(bool expand) { return expand ? "the grown polygon" : "the shrunk polygon"; }

}  // namespace

void edgesof(const fpoint* pts, int count, edgerec* edges) {
  if (count < 1 || count > maxpoints) platform::raiserange();
  for (int i = 0; i + 1 < count; ++i) {
    edgerec& e = edges[i];
    e.x = pts[i].x;
    e.y = pts[i].y;
    e.dx = S(static_cast<extended>(pts[i + 1].x) - static_cast<extended>(e.x));
    e.dy = S(static_cast<extended>(pts[i + 1].y) - static_cast<extended>(e.y));
    e.angle = edgeangle(e.dx, e.dy);
    const extended x = e.dx, y = e.dy;
    // The engine takes a cheaper double route where it rounds to the same single; this is the
    // extended chain it falls back on, so the lengths agree.
    e.len = S(std::sqrt(x * x + y * y));
  }
}

// Solves a.start + s * a.d = b.start + t * b.d by determinants. With a from (0, 0) along (2, 2)
// and b from (2, 0) along (-2, 2), det is 8 and s = t = 4 / 8 = 0.5, so they meet at (1, 1).
bool linesmeet(const edgerec& a, const edgerec& b, float& s, float& t) {
  const float det = S(static_cast<extended>(a.dx) * b.dy - static_cast<extended>(a.dy) * b.dx);
  // A NaN det is not equal to 0 and passes on; s and t then become NaN, which the range test in
  // polygonfindings rejects.
  if (det == 0) return false;
  const float ex = S(static_cast<extended>(b.x) - static_cast<extended>(a.x));
  const float ey = S(static_cast<extended>(b.y) - static_cast<extended>(a.y));
  s = S((static_cast<extended>(ex) * b.dy - static_cast<extended>(ey) * b.dx) / det);
  t = S((static_cast<extended>(ex) * a.dy - static_cast<extended>(ey) * a.dx) / det);
  // Without the snap, a touch at an edge's end computed as s = -5e-7 would fall outside 0..1 and
  // be missed.
  if (std::fabs(static_cast<extended>(s)) < snaptolerance) s = 0;
  if (std::fabs(static_cast<extended>(t)) < snaptolerance) t = 0;
  if (std::fabs(static_cast<extended>(s) - 1) < snaptolerance) s = 1;
  if (std::fabs(static_cast<extended>(t) - 1) < snaptolerance) t = 1;
  return true;
}

std::vector<finding> polygonfindings(const fpoint* pts, int count) {
  if (count < 0 || count > maxpoints) platform::raiserange();
  std::vector<finding> out;
  // Returning here also keeps pts[count - 1] from being read before the array when count is 0.
  if (count < 3) {
    finding f;
    f.kind = findingkind::toofewpoints;
    f.first = count;
    out.push_back(f);
    return out;
  }
  const bool closed = pts[0].x == pts[count - 1].x && pts[0].y == pts[count - 1].y;
  if (!closed) {
    finding f;
    f.kind = findingkind::notclosed;
    f.first = count;
    f.a = pts[0];
    f.b = pts[count - 1];
    out.push_back(f);
  }
  edgerec e[maxpoints];
  edgesof(pts, count, e);
  // The last point is taken as the closing copy of corner 1: a square has 5 points, 4 corners and
  // 4 edges.
  const int corners = count - 1;
  const int edges = count - 1;

  // Repeated corners: exact equality of the stored singles, as part A.
  for (int i = 0; i + 1 < corners; ++i)
    for (int j = i + 1; j < corners; ++j)
      if (e[i].x == e[j].x && e[i].y == e[j].y) {
        // Three equal corners 1, 2 and 3 give three records: 1-2, 1-3 and 2-3.
        finding f;
        f.kind = findingkind::repeatedcorner;
        f.first = i + 1;
        f.second = j + 1;
        f.a = fpoint{e[i].x, e[i].y};
        out.push_back(f);
      }

  // Meeting edges: every pair that is not neighbours, as part B.
  for (int i = 0; i + 1 < edges; ++i)
    for (int j = i + 1; j < edges; ++j) {
      // Neighbours share a corner and would be reported as meeting there. With 4 edges only the
      // pairs 1-3 and 2-4 remain.
      const bool neighbours = j - i < 2 || (i == 0 && j == edges - 1);
      if (neighbours) continue;
      float s = 0, t = 0;
      if (!linesmeet(e[i], e[j], s, t)) continue;
      if (!(s >= 0 && s <= 1 && t >= 0 && t <= 1)) continue;
      finding f;
      f.kind = findingkind::meetingedges;
      f.first = i + 1;
      f.second = j + 1;
      f.a = fpoint{S(static_cast<extended>(s) * e[i].dx + e[i].x),
                   S(static_cast<extended>(s) * e[i].dy + e[i].y)};
      out.push_back(f);
    }

  // The whole turn, as totalturn and the turn test sum and round it.
  if (closed) {
    // The sum is rounded to double after each term, in the engine's order; another order could
    // change the last bits.
    double sum = 0;
    for (int i = 0; i + 1 < edges; ++i)
      sum = static_cast<double>(static_cast<extended>(sum) + turnangle(e[i].angle, e[i + 1].angle));
    sum = static_cast<double>(static_cast<extended>(sum) + turnangle(e[edges - 1].angle, e[0].angle));
    const float total = turndegrees(sum);
    // The total is already rounded to whole degrees, so exact comparison works; NaN differs from
    // 360 and is reported too.
    if (std::fabs(total) != 360) {
      finding f;
      f.kind = findingkind::wrongturn;
      f.value = total;
      out.push_back(f);
    }
  }
  return out;
}

std::vector<finding> collapsefindings(const fpoint* before, const fpoint* after, int count,
                                      bool expand) {
  if (count < 0 || count > maxpoints) platform::raiserange();
  std::vector<finding> out;
  extended area = 0;
  bool nan = false;
  for (int i = 0; i + 1 < count; ++i) {
    const extended x0 = after[i].x, y0 = after[i].y;
    const extended x1 = after[i + 1].x, y1 = after[i + 1].y;
    // Sums twice the signed area, positive for counter-clockwise corners: the unit square gives 2,
    // halved to 1 when recorded.
    area = area + (x0 * y1 - x1 * y0);
    const extended bx = static_cast<extended>(before[i + 1].x) - before[i].x;
    const extended by = static_cast<extended>(before[i + 1].y) - before[i].y;
    // Negative when the edge now points more than a right angle away from its old direction: (2,
    // 0) turned into (-1, 0) gives -2.
    const extended dot = (x1 - x0) * bx + (y1 - y0) * by;
    if (dot < 0) {
      finding f;
      f.kind = findingkind::turnedround;
      f.first = i + 1;
      f.expand = expand;
      out.push_back(f);
    } else if (!(dot >= 0)) {
      // Only NaN is neither below 0 nor at least 0.
      nan = true;
    }
  }
  // An infinite area is not NaN and is still reported as a signed area; edges already recorded as
  // turned round stay in the list either way.
  if (nan || std::isnan(area)) {
    finding f;
    f.kind = findingkind::nonumber;
    f.expand = expand;
    out.push_back(f);
  } else {
    finding f;
    f.kind = findingkind::signedarea;
    f.value = static_cast<double>(area / 2);
    f.expand = expand;
    out.push_back(f);
  }
  return out;
}

std::vector<finding> findings() {
  const int n = pointcount;
  std::vector<finding> out = polygonfindings(pointlist.data(), n);
  fpoint moved[maxpoints];
  bool expand = false;
  // A collapsed step puts the old corners back, so pointlist holds the polygon before the move and
  // moved the rejected one. Both are read with the current pointcount, so the list must not change
  // between the step and this call.
  if (collapsedcorners(moved, expand)) {
    const std::vector<finding> more = collapsefindings(pointlist.data(), moved, n, expand);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

std::string findingtext(const finding& f) {
  switch (f.kind) {
    case findingkind::toofewpoints:
      return std::to_string(f.first) + (f.first == 1 ? " point" : " points") +
             "; at least 3 are needed";
    case findingkind::notclosed:
      return "the first point " + point(f.a) + " and the last, point " + std::to_string(f.first) +
             " " + point(f.b) + ", differ";
    case findingkind::repeatedcorner:
      return "corners " + std::to_string(f.first) + " and " + std::to_string(f.second) +
             " are the same point " + point(f.a);
    case findingkind::meetingedges:
      return edge(f.first) + " meets " + edge(f.second) + " at " + point(f.a);
    case findingkind::wrongturn:
      // The value was a float before it was stored as double, so casting it back loses nothing.
      return "the whole turn is " +
             (std::isnan(f.value) ? std::string("not a number")
                                  : platform::shortesttext(static_cast<float>(f.value)) +
                                        " degrees") +
             "; one full turn, 360 or -360 degrees, is needed";
    case findingkind::turnedround:
      return edge(f.first) + " turned round in " + grownorshrunk(f.expand);
    case findingkind::nonumber:
      return grownorshrunk(f.expand) + "'s corners came out as no number";
    case findingkind::signedarea:
      return grownorshrunk(f.expand) + "'s signed area came out " +
             platform::shortesttext(f.value);
  }
  return std::string();
}

std::string findinglines(const std::vector<finding>& all) {
  std::string out;
  for (const finding& f : all) {
    out += "  finding: ";
    out += findingtext(f);
    out += '\n';
  }
  return out;
}

}  // namespace poly_unit
