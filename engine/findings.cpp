#include "engine/findings.h"

#include <cmath>

#include "engine/words.h"

namespace poly_unit {

using extended = long double;

void edgesof(const fpoint* pts, int count, edgerec* edges) {
  if (count < 1 || count > maxpoints) platform::raiserange();
  makeedges(pts, static_cast<std::uint32_t>(count), edges);
}

std::vector<finding> polygonfindings(const fpoint* pts, int count) {
  if (count < 0 || count > maxpoints) platform::raiserange();
  std::vector<finding> out;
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
  makeedges(pts, static_cast<std::uint32_t>(count), e);
  const int corners = count - 1;
  const int edges = count - 1;

  // Repeated corners: exact equality of the stored singles, as part A.
  for (int i = 0; i + 1 < corners; ++i)
    for (int j = i + 1; j < corners; ++j)
      if (e[i].x == e[j].x && e[i].y == e[j].y) {
        finding f;
        f.kind = findingkind::repeatedcorner;
        f.first = i + 1;
        f.second = j + 1;
        f.a = fpoint{e[i].x, e[i].y};
        out.push_back(f);
      }

  // Meeting edges: every pair that is not neighbours, in the check's order.
  const std::uint32_t m = static_cast<std::uint32_t>(edges);
  for (std::uint32_t i = 0; i + 2 < m; ++i)
    for (std::uint32_t j = laterfirst(i); j <= laterlast(i, m); ++j) {
      float s = 0, t = 0;
      if (!edgesmeet(e[i], e[j], s, t)) continue;
      finding f;
      f.kind = findingkind::meetingedges;
      f.first = static_cast<int>(i) + 1;
      f.second = static_cast<int>(j) + 1;
      f.a = pointalong(e[i], s);
      out.push_back(f);
    }

  // The whole turn, as the turn test sums and rounds it.
  if (closed) {
    const float total = turndegrees(turnsum(e, m));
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
    area = area + (x0 * y1 - x1 * y0);
    const extended bx = static_cast<extended>(before[i + 1].x) - before[i].x;
    const extended by = static_cast<extended>(before[i + 1].y) - before[i].y;
    const extended dot = (x1 - x0) * bx + (y1 - y0) * by;
    if (dot < 0) {
      finding f;
      f.kind = findingkind::turnedround;
      f.first = i + 1;
      f.expand = expand;
      out.push_back(f);
    } else if (!(dot >= 0)) {
      nan = true;
    }
  }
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
  if (collapsedcorners(moved, expand)) {
    const std::vector<finding> more = collapsefindings(pointlist.data(), moved, n, expand);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

std::string findingtext(const finding& f) {
  const std::uint32_t first = static_cast<std::uint32_t>(f.first);
  const std::uint32_t second = static_cast<std::uint32_t>(f.second);
  switch (f.kind) {
    case findingkind::toofewpoints:
      return words::toofewpoints(first);
    case findingkind::notclosed:
      return words::notclosed(first, f.a, f.b);
    case findingkind::repeatedcorner:
      return words::samepoint(first, second, f.a);
    case findingkind::meetingedges:
      return words::edgesmeet(first, second) + " at " + words::point(f.a);
    case findingkind::wrongturn:
      return words::wrongturn(static_cast<float>(f.value));
    case findingkind::turnedround:
      return words::edge(first) + " turned round in " + words::grownorshrunk(f.expand);
    case findingkind::nonumber:
      return words::grownorshrunk(f.expand) + "'s corners came out as no number";
    case findingkind::signedarea:
      return words::grownorshrunk(f.expand) + "'s signed area came out " + words::area(f.value);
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
