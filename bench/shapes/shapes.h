// The local shapes the scale, exact and reduce benchmarks step: rings of
// any size made from a seed, each closed (the last corner repeats the
// first). Header only; every shape is a pure function of its arguments,
// so each benchmark steps the same corners run after run.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>
#include <vector>

#include "engine/poly_unit.h"

namespace benchshapes {

using ring = std::vector<poly_unit::fpoint>;

inline ring closed(ring p) {
  p.push_back(p.front());
  return p;
}

// A coastline-like ring: corners at evenly spaced angles round a centre
// (cx, cy), at a radius that wanders (a random walk pulled back to its
// mean), so the ring is star-shaped, hence simple, with a rough outline.
// Edges come out about `edge` long.
inline ring country(int n, double edge, double cx, double cy, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, 1);
  const double radius = edge * n / 6.283185307179586;
  double r = 1;
  ring p;
  for (int k = 0; k < n; ++k) {
    const double a = 6.283185307179586 * k / n;
    r += 0.3 * edge / radius * noise(rng) - 0.002 * (r - 1);
    r = std::min(1.5, std::max(0.6, r));
    p.push_back({static_cast<float>(cx + radius * r * std::cos(a)),
                 static_cast<float>(cy + radius * r * std::sin(a))});
  }
  return closed(p);
}

// A band wound round a centre `turns` times: out along one arm, back along
// the other, 0.4 apart.
inline ring spiral(int n, double turns = 20) {
  ring p;
  const int half = n / 2;
  for (int k = 0; k < half; ++k) {
    const double a = 6.283185307179586 * turns * k / half;
    p.push_back({static_cast<float>((1 + a) * std::cos(a)), static_cast<float>((1 + a) * std::sin(a))});
  }
  for (int k = half - 1; k >= 0; --k) {
    const double a = 6.283185307179586 * turns * k / half;
    p.push_back({static_cast<float>((1.4 + a) * std::cos(a)),
                 static_cast<float>((1.4 + a) * std::sin(a))});
  }
  return closed(p);
}

// Teeth of width 1 and the given height with gaps of 1, on a base of height 1.
inline ring comb(int n, float height = 1000) {
  const int teeth = std::max(1, (n - 2) / 4);
  ring p;
  p.push_back({0, 0});
  p.push_back({2.0f * teeth, 0});
  for (int k = teeth - 1; k >= 0; --k) {
    const float x = 2.0f * k;
    p.push_back({x + 2, 1 + height});
    p.push_back({x + 1, 1 + height});
    p.push_back({x + 1, 1});
    p.push_back({x, 1});
  }
  p.pop_back();
  p.push_back({0, 1 + height});
  return closed(p);
}

// Spokes from radius 400 out to 1000 and back, n/2 of them round the ring:
// long thin spokes whose boxes overlap in about 0.057 n^2 pairs, so a
// filter of boxes offers a share of all pairs.
inline ring star(int n) {
  ring p;
  for (int k = 0; k < n; ++k) {
    const double a = 6.283185307179586 * k / n;
    const double r = k % 2 == 0 ? 1000 : 400;
    p.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
  }
  return closed(p);
}

// The four shapes of the scale goals by name: "country" (edges of 1 round
// the origin), "spiral", "comb", "projected" (the country with edges of 3
// near 4e6, as projected data is).
inline ring shape(const char* kind, int n) {
  const std::string_view k = kind;
  if (k == "spiral") return spiral(n);
  if (k == "comb") return comb(n);
  if (k == "projected") return country(n, 3, 4e6, 4e6, 2);
  return country(n, 1, 0, 0, 1);
}

}  // namespace benchshapes
