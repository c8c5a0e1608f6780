// Random polygons for the engine tests: valid and invalid, in both
// orientations, aimed at the cases the engine's shortcuts must not change
// (corners touching other edges, near-parallel edges close together,
// parameters near the snapping tolerance, collinear corners, tiny, huge and
// far-off coordinates, values that are no numbers).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/poly_unit.h"

namespace enginetest {

using poly_unit::fpoint;

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(double p) { return unit() < p; }

 private:
  std::uint64_t state_;
};

using points = std::vector<fpoint>;

constexpr double tau = 6.283185307179586;

inline float snapto(double v, double grid) {
  return static_cast<float>(grid > 0 ? std::nearbyint(v / grid) * grid : v);
}

inline void close(points& p) {
  if (!p.empty()) p.push_back(p.front());
}

// Corners around a centre at sorted random angles: simple, counter-clockwise.
inline points starshaped(Random& r, int corners, double rmin, double rmax, double grid) {
  std::vector<double> angles;
  for (int i = 0; i < corners; ++i) angles.push_back(r.between(0, tau));
  std::sort(angles.begin(), angles.end());
  const double cx = r.between(-3, 3), cy = r.between(-3, 3);
  points p;
  for (double a : angles) {
    const double rad = r.between(rmin, rmax);
    p.push_back({snapto(cx + rad * std::cos(a), grid), snapto(cy + rad * std::sin(a), grid)});
  }
  close(p);
  return p;
}

inline points regular(int corners, double radius, double spikes) {
  points p;
  for (int i = 0; i < corners; ++i) {
    const double a = tau * i / corners;
    const double rad = spikes > 0 && i % 2 == 1 ? spikes : radius;
    p.push_back({static_cast<float>(rad * std::cos(a)), static_cast<float>(rad * std::sin(a))});
  }
  close(p);
  return p;
}

// Random corners on a coarse grid: mostly crossing, repeating or wrong.
inline points scribble(Random& r, int corners) {
  points p;
  for (int i = 0; i < corners; ++i)
    p.push_back({snapto(r.between(-3, 3), 0.25), snapto(r.between(-3, 3), 0.25)});
  if (r.chance(0.9)) close(p);
  return p;
}

// Teeth standing on a base, separated by gaps of about 0.05 (two steps of
// 0.025 close them): their sides are parallel or, tilted a little,
// nearly so, and the gaps close within a step or two.
inline points comb(Random& r) {
  const int teeth = 2 + r.below(8);
  const double width = r.between(0.1, 1);
  const double gaps[] = {0.05, 0.05 + 1e-7 * r.between(-20, 20), r.between(0.01, 0.2),
                         0.1 + 1e-6 * r.between(-5, 5), 1e-6 * r.between(0.5, 5)};
  const double gap = gaps[r.below(5)];
  const double tilt = r.chance(0.5) ? 0 : r.between(-1, 1) * gap * 0.3;
  const double height = r.between(0.5, 3), base = r.between(0.05, 0.4);
  auto x0 = [&](int i) { return i * (width + gap); };
  points p;
  p.push_back({0, 0});
  p.push_back({static_cast<float>(x0(teeth - 1) + width), 0});
  for (int i = teeth - 1; i >= 0; --i) {
    const double lean = tilt * (r.chance(0.5) ? 1 : -1);
    p.push_back({static_cast<float>(x0(i) + width + lean), static_cast<float>(height)});
    p.push_back({static_cast<float>(x0(i) + lean * 0.5), static_cast<float>(height)});
    if (i > 0) {
      p.push_back({static_cast<float>(x0(i)), static_cast<float>(base)});
      p.push_back({static_cast<float>(x0(i - 1) + width), static_cast<float>(base)});
    }
  }
  close(p);
  return p;
}

// Puts a corner onto (or within a hair of) an edge that is not its
// neighbour, at its start, its end or inside it.
inline void touch(Random& r, points& p) {
  const int corners = static_cast<int>(p.size()) - 1;
  if (corners < 5) return;
  const int v = 1 + r.below(corners - 1);  // not the first corner: closure stays
  int e = r.below(corners);
  for (int tries = 0; tries < 8 && (e == v || e == v - 1 || (e + 1) % corners == v - 1 ||
                                     e == (v + 1) % corners); ++tries)
    e = r.below(corners);
  const fpoint a = p[static_cast<std::size_t>(e)], b = p[static_cast<std::size_t>(e + 1)];
  // Beyond an end by a little less and a little more than the tolerance too.
  const double along[] = {0,         1,         r.unit(),    1e-6,       1 - 1e-6, 2e-6,
                          -1e-6,     -0.99e-6,  1 + 0.99e-6, -1.01e-6,   1 + 1.01e-6};
  const double lambda = along[r.below(11)];
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double off[] = {0, 0, 1e-7, -1e-7, 5e-7, -5e-7, 1e-6, -1e-6, 3e-6, 1e-5};
  const double n = off[r.below(10)];
  p[static_cast<std::size_t>(v)] = {static_cast<float>(a.x + lambda * dx - n * dy),
                                    static_cast<float>(a.y + lambda * dy + n * dx)};
}

// A corner halfway along each of some edges: a straight run.
inline void straighten(Random& r, points& p) {
  points out;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    out.push_back(p[i]);
    if (out.size() < 38 && r.chance(0.3))
      out.push_back({static_cast<float>((static_cast<double>(p[i].x) + p[i + 1].x) / 2),
                     static_cast<float>((static_cast<double>(p[i].y) + p[i + 1].y) / 2)});
  }
  out.push_back(out.front());
  p = out;
}

inline void reverse(points& p) { std::reverse(p.begin(), p.end()); }

inline void transform(points& p, double scale, double shiftx, double shifty) {
  for (fpoint& q : p)
    q = {static_cast<float>(q.x * scale + shiftx), static_cast<float>(q.y * scale + shifty)};
}

// Replaces one corner (not the first) by a special value.
inline void poison(Random& r, points& p) {
  if (p.size() < 4) return;
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -0.0f, 1e-40f, 3e38f,
                            -3e38f};
  const std::size_t v = 1 + static_cast<std::size_t>(r.below(static_cast<int>(p.size()) - 2));
  const float s = specials[r.below(7)];
  if (r.chance(0.5))
    p[v].x = s;
  else
    p[v].y = s;
}

inline points generate(Random& r) {
  points p;
  switch (r.below(9)) {
    case 0:
      p = starshaped(r, 3 + r.below(37), 0.5, 5, 0);
      break;
    case 1:
      p = starshaped(r, 3 + r.below(37), 1, 8, 0.25);
      break;
    case 2:
      p = starshaped(r, 3 + r.below(20), 0.2, 6, 0);
      straighten(r, p);
      break;
    case 3:
      p = scribble(r, r.below(41));
      break;
    case 4:
      p = comb(r);
      break;
    case 5:
      p = starshaped(r, 6 + r.below(33), 1, 4, r.chance(0.5) ? 0.25 : 0);
      touch(r, p);
      if (r.chance(0.3)) touch(r, p);
      break;
    case 6:
      p = r.chance(0.5) ? regular(39, r.between(0.5, 10), 0)
                        : regular(38, r.between(5, 10), r.between(1, 5));
      break;
    case 7:
      p = starshaped(r, 3 + r.below(37), 0.1, 5, 0);
      break;
    default:
      p = comb(r);
      if (r.chance(0.5)) touch(r, p);
      break;
  }
  if (p.size() > 40) p.resize(40);
  if (r.chance(0.5)) reverse(p);
  const int far = r.below(12);
  if (far == 0) transform(p, 1e-15, 0, 0);      // edges below 2^-40
  if (far == 1) transform(p, 1e-6, 1e-6, 0);    // tiny, near the origin
  if (far == 2) transform(p, 1e20, 0, 0);       // edges above 2^60
  if (far == 3) transform(p, 1, 1000, -3e5);    // far from the origin
  if (far == 4) transform(p, 1e3, 0, 0);
  if (r.chance(0.03)) poison(r, p);
  return p;
}

}  // namespace enginetest
