#include "engine/findings.h"

#include <algorithm>
#include <cmath>

#include "engine/edgeindex.h"
#include "engine/stages.h"
#include "engine/words.h"

namespace poly_unit {

using extended = long double;

void edgesof(const fpoint* pts, int count, edgerec* edges) {
  if (count < 1 || count > maxpoints) platform::raiserange();
  makeedges(pts, static_cast<std::uint32_t>(count), edges);
}

namespace {

// Takes findings while the list has room under cap, counts them after.
class collector {
 public:
  collector(findinglist& out, std::uint64_t cap) : out_(out), cap_(cap) {}
  bool full() const { return out_.listed.size() >= cap_; }
  std::uint64_t room() const { return full() ? 0 : cap_ - out_.listed.size(); }
  void add(const finding& f) {
    if (full())
      ++out_.more;
    else
      out_.listed.push_back(f);
  }
  void count(std::uint64_t k) { out_.more += k; }

 private:
  findinglist& out_;
  std::uint64_t cap_;
};

// Repeated corners: exact equality of the stored singles (so -0 equals 0 and
// a corner with a NaN equals none), every pair (i, j), i < j, in the order i
// ascending, then j. The corners sorted as the sized engine sorts them
// (stages.h) stand in runs of equal corners, each in ascending numbers;
// corner i's later twins are the entries after it in its run. So walking
// the corners in order and each one's run from its own place on lists the
// pairs in the order of comparing every pair.
void repeatedcorners(const edgerec* e, std::uint32_t corners, collector& out) {
  constexpr std::uint32_t none = 0xffffffffu;
  std::vector<std::uint32_t> order(corners);
  const std::uint32_t m = stages::detail::sortcorners(e, corners, order.data());
  const std::uint64_t total = stages::detail::pairsinruns(e, order.data(), m);
  if (total == 0) return;
  std::vector<std::uint32_t> place(corners, none);
  for (std::uint32_t k = 0; k < m; ++k) place[order[k]] = k;
  std::uint64_t listed = 0;
  for (std::uint32_t i = 0; i < corners && !out.full(); ++i) {
    if (place[i] == none) continue;
    for (std::uint32_t k = place[i] + 1;
         k < m && e[order[k]].x == e[i].x && e[order[k]].y == e[i].y && !out.full(); ++k) {
      finding f;
      f.kind = findingkind::repeatedcorner;
      f.first = static_cast<int>(i) + 1;
      f.second = static_cast<int>(order[k]) + 1;
      f.a = fpoint{e[i].x, e[i].y};
      out.add(f);
      ++listed;
    }
  }
  out.count(total - listed);
}

// Meeting edges: every pair that is not neighbours and meets by the check's
// rule, in the check's order; the index hands over every pair the rule could
// accept, in that order.
void meetingedges(const edgerec* e, std::uint32_t m, collector& out) {
  auto test = [&](std::uint32_t i, std::uint32_t j) {
    float s = 0, t = 0;
    if (!edgesmeet(e[i], e[j], s, t)) return;
    if (out.full()) {
      out.count(1);
      return;
    }
    finding f;
    f.kind = findingkind::meetingedges;
    f.first = static_cast<int>(i) + 1;
    f.second = static_cast<int>(j) + 1;
    f.a = pointalong(e[i], s);
    out.add(f);
  };
  edgeindex::eachcandidate(e, m, edgeindex::filterway::chosen, [&](std::uint32_t i, std::uint32_t j) {
    test(i, j);
    return false;  // every pair: the rest are counted
  });
}

}  // namespace

findinglist polygonfindings(cornerspan pts, std::uint64_t cap) {
  findinglist all;
  collector out(all, cap);
  const std::uint32_t count = pts.count;
  if (count < 3) {
    finding f;
    f.kind = findingkind::toofewpoints;
    f.first = static_cast<int>(count);
    out.add(f);
    return all;
  }
  const fpoint* p = pts.data;
  const bool closed = p[0].x == p[count - 1].x && p[0].y == p[count - 1].y;
  if (!closed) {
    finding f;
    f.kind = findingkind::notclosed;
    f.first = static_cast<int>(count);
    f.a = p[0];
    f.b = p[count - 1];
    out.add(f);
  }
  std::vector<edgerec> e(count - 1);
  makeedges(p, count, e.data());
  const std::uint32_t m = count - 1;  // as many corners as edges
  repeatedcorners(e.data(), m, out);
  meetingedges(e.data(), m, out);

  // The whole turn, as the turn test sums and rounds it.
  if (closed) {
    const float total = turndegrees(turnsum(e.data(), m));
    if (std::fabs(total) != 360) {
      finding f;
      f.kind = findingkind::wrongturn;
      f.value = total;
      out.add(f);
    }
  }
  return all;
}

findinglist collapsefindings(cornerspan before, cornerspan after, bool expand,
                             std::uint64_t cap) {
  if (before.count != after.count) platform::raiserange();
  findinglist all;
  collector out(all, cap);
  const std::uint32_t count = before.count;
  extended area = 0;
  bool nan = false;
  for (std::uint32_t i = 0; i + 1 < count; ++i) {
    const extended x0 = after[i].x, y0 = after[i].y;
    const extended x1 = after[i + 1].x, y1 = after[i + 1].y;
    area = area + (x0 * y1 - x1 * y0);
    const extended bx = static_cast<extended>(before[i + 1].x) - before[i].x;
    const extended by = static_cast<extended>(before[i + 1].y) - before[i].y;
    const extended dot = (x1 - x0) * bx + (y1 - y0) * by;
    if (dot < 0) {
      finding f;
      f.kind = findingkind::turnedround;
      f.first = static_cast<int>(i) + 1;
      f.expand = expand;
      out.add(f);
    } else if (!(dot >= 0)) {
      nan = true;
    }
  }
  finding f;
  f.expand = expand;
  if (nan || std::isnan(area)) {
    f.kind = findingkind::nonumber;
  } else {
    f.kind = findingkind::signedarea;
    f.value = static_cast<double>(area / 2);
  }
  out.add(f);
  return all;
}

void appendfindings(findinglist& all, const findinglist& more, std::uint64_t cap) {
  collector out(all, cap);
  for (const finding& f : more.listed) out.add(f);
  out.count(more.more);
}

std::vector<finding> polygonfindings(const fpoint* pts, int count) {
  if (count < 0 || count > maxpoints) platform::raiserange();
  return polygonfindings(cornerspan{pts, static_cast<std::uint32_t>(count)}, UINT64_MAX).listed;
}

std::vector<finding> collapsefindings(const fpoint* before, const fpoint* after, int count,
                                      bool expand) {
  if (count < 0 || count > maxpoints) platform::raiserange();
  const std::uint32_t n = static_cast<std::uint32_t>(count);
  return collapsefindings(cornerspan{before, n}, cornerspan{after, n}, expand, UINT64_MAX)
      .listed;
}

findinglist findings(std::uint64_t cap) {
  const std::uint32_t n = static_cast<std::uint32_t>(pointcount);
  findinglist out = polygonfindings(cornerspan{pointlist.data(), n}, cap);
  fpoint moved[maxpoints];
  bool expand = false;
  if (collapsedcorners(moved, expand))
    appendfindings(out, collapsefindings(cornerspan{pointlist.data(), n}, cornerspan{moved, n},
                                         expand, cap),
                   cap);
  return out;
}

std::vector<finding> findings() { return findings(UINT64_MAX).listed; }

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

std::string findinglistlines(const findinglist& all) {
  std::string out = findinglines(all.listed);
  if (all.more > 0) out += "  finding: " + std::to_string(all.more) + " more\n";
  return out;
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
