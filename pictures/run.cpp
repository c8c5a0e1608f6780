#include "pictures/run.h"

#include <algorithm>
#include <cmath>

namespace pictures {

void timehistogram::add(std::int64_t usecs) {
  ++counts_[usecs];
  ++count_;
}

std::int64_t timehistogram::median() const {
  if (count_ == 0) return 0;
  // The lower middle: the value at 0-based place (count - 1) / 2.
  std::uint64_t place = (count_ - 1) / 2;
  for (const auto& [value, n] : counts_) {
    if (place < n) return value;
    place -= n;
  }
  return 0;  // not reached: the counts add up to count_
}

void timehistogram::clear() {
  counts_.clear();
  count_ = 0;
}

void timehistogram::merge(const timehistogram& other) {
  for (const auto& [value, n] : other.counts_) counts_[value] += n;
  count_ += other.count_;
}

void polygon::set(const fpoint* p, int n) {
  count = std::clamp(n, 0, poly_unit::maxpoints);
  std::copy(p, p + count, pts.begin());
}

void geometryrun::start(int f, int l, bool e, const fpoint* pts, int count) {
  file = f;
  line = l;
  expand = e;
  place.clear();
  anchor.clear();
  about.clear();
  first.set(pts, count);
  last = first;
  steps = okcount = 0;
  for (long long& n : bycode) n = 0;
  lastcode = poly_unit::status_ok;
  refusedat = 0;
  result.clear();
  where.clear();
  found.clear();
  exact.reset();
  title.clear();
  exacttext.clear();
  times.clear();
  nanos.clear();
  drawn.clear();
  drawn.reserve(maxdrawn);
  stride = 1;
  hasbox = false;
  grow(pts, count);
}

void geometryrun::step(int code, std::int64_t usecs, const fpoint* pts, int count,
                       std::int64_t ns) {
  ++steps;
  lastcode = code;
  if (code >= poly_unit::status_ok && code <= poly_unit::status_collapsed) ++bycode[code];
  last.set(pts, count);
  if (code != poly_unit::status_ok) {
    if (refusedat == 0) refusedat = steps;
    return;
  }
  ++okcount;
  times.add(usecs);
  if (ns >= 0) nanos.add(ns);
  grow(pts, count);
  if (okcount % stride != 0) return;
  drawn.emplace_back();
  drawn.back().set(pts, count);
  if (static_cast<int>(drawn.size()) < maxdrawn) return;
  // Keep every other one: the steps that are multiples of the new stride.
  stride *= 2;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < drawn.size(); ++k)
    if ((static_cast<long long>(k) + 1) % 2 == 0) drawn[kept++] = drawn[k];
  drawn.resize(kept);
}

void geometryrun::finish(const std::string& res, const std::string& w,
                         std::vector<poly_unit::finding> f) {
  result = res;
  where = w;
  found = std::move(f);
}

std::string geometryrun::id() const {
  if (!anchor.empty()) return anchor;
  std::string s = file > 0 ? "f" + std::to_string(file) + "-" : std::string();
  return s + "line-" + std::to_string(line);
}

void geometryrun::grow(const fpoint* pts, int count) {
  for (int i = 0; i < count; ++i) {
    const double x = pts[i].x, y = pts[i].y;
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (!hasbox) {
      minx = maxx = x;
      miny = maxy = y;
      hasbox = true;
      continue;
    }
    minx = std::min(minx, x);
    maxx = std::max(maxx, x);
    miny = std::min(miny, y);
    maxy = std::max(maxy, y);
  }
}

}  // namespace pictures
