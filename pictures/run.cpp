/*
 * Condenses the steps of one polygon into counts, times, a bounding box and a thinned list of
 * polygons. start() resets the record and seeds the box with the opening points. Each step()
 * counts its code and replaces the last polygon, but only an OK step reaches the histograms, the
 * box and the kept list. finish() stores the closing texts and findings.
 */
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
  // The map runs in ascending order, so place counts down through the sorted times: with 3 once
  // and 7 three times it starts at 1, drops to 0 past the 3 and stops at 7.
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

int geometryrun::drawnlimit(std::uint32_t count) {
  // The max avoids a division by zero for an empty list. Five points would fit 209,715 times and
  // are held to 200; 1,000,001 points fit once and are raised to 2.
  const std::uint64_t fits = maxdrawncorners / std::max<std::uint64_t>(count, 1);
  return static_cast<int>(std::clamp<std::uint64_t>(fits, 2, maxdrawn));
}

void geometryrun::start(int f, int l, bool e, poly_unit::cornerspan pts) {
  file = f;
  line = l;
  expand = e;
  distance.clear();
  place.clear();
  anchor.clear();
  about.clear();
  source.clear();
  first.assign(pts);
  last = first;
  steps = okcount = 0;
  for (long long& n : bycode) n = 0;
  lastcode = poly_unit::status_ok;
  refusedat = 0;
  result.clear();
  where.clear();
  found.clear();
  unmarked = 0;
  exact.reset();
  title.clear();
  exacttext.clear();
  times.clear();
  nanos.clear();
  drawn.clear();
  drawn.reserve(maxdrawn);
  stride = 1;
  hasbox = false;
  grow(pts);
}

void geometryrun::step(int code, std::int64_t usecs, poly_unit::cornerspan pts, std::int64_t ns) {
  ++steps;
  lastcode = code;
  if (code >= poly_unit::status_ok && code <= poly_unit::status_collapsed) ++bycode[code];
  last.assign(pts);
  if (code != poly_unit::status_ok) {
    if (refusedat == 0) refusedat = steps;
    return;
  }
  ++okcount;
  times.add(usecs);
  if (ns >= 0) nanos.add(ns);
  grow(pts);
  // drawn[k] holds OK step (k + 1) * stride. With a limit of 200, step 200 leaves steps 2, 4 and
  // so on to 200, and the next one kept is 202.
  if (okcount % stride != 0) return;
  drawn.emplace_back();
  drawn.back().assign(pts);
  if (static_cast<int>(drawn.size()) < drawnlimit(pts.count)) return;
  // Keep every other one: the steps that are multiples of the new stride.
  stride *= 2;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < drawn.size(); ++k)
    if ((static_cast<long long>(k) + 1) % 2 == 0) std::swap(drawn[kept++], drawn[k]);
  drawn.resize(kept);
}

void geometryrun::finish(const std::string& res, const std::string& w,
                         std::vector<poly_unit::finding> f, std::uint64_t more) {
  result = res;
  where = w;
  found = std::move(f);
  unmarked = more;
}

std::string geometryrun::id() const {
  if (!anchor.empty()) return anchor;
  std::string s = file > 0 ? "f" + std::to_string(file) + "-" : std::string();
  return s + "line-" + std::to_string(line);
}

void geometryrun::grow(poly_unit::cornerspan pts) {
  for (std::uint32_t i = 0; i < pts.count; ++i) {
    const double x = pts[i].x, y = pts[i].y;
    // An infinity, or a NaN as the first point, would stay in the box for good.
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
