// Random rings of 3 to 2000 corners for the exact check's recorded figures:
// a fixed-seed generator (only the raw 32-bit outputs of mt19937, which the
// standard fixes, so the rings are the same with any library), the real
// engine's steps on them, and a few corners of the result moved by some
// ulps so that the worst corner is not always where the engine is worst.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "engine/sized.h"
#include "exact/steperror.h"

namespace exacttest {

// One ring, stepped: the step's before and after, and a run's start and end.
struct steppedring {
  std::vector<poly_unit::fpoint> before, after;  // one step (closing copies counted)
  std::vector<poly_unit::fpoint> final;          // after `steps` steps from before
  bool expand = true;
  long long steps = 1;
  std::string distance;  // "" for 1/40
  int code = 0;          // the first step's code
  int finalcode = 0;     // the last step's code
};

class ringmaker {
 public:
  explicit ringmaker(std::uint32_t seed) : rng_(seed) {}

  // A number in [0, 1).
  double unit() { return rng_() / 4294967296.0; }
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

  // Ring `index` of the table: the corner count, the shape, the scale and
  // the step follow from the generator alone.
  steppedring make(int index) {
    static const std::uint32_t small[] = {3, 4, 5, 40, 2000};
    const std::uint32_t n = index < 5 ? small[index] : 3 + below(1998);
    static const double radii[] = {0.05, 1, 30, 1000, 1e5};
    static const double centres[] = {0, 0, 7.5, -1234.5, 4e6};
    const double radius = radii[below(5)];
    const double centre = centres[below(5)];
    std::vector<poly_unit::fpoint> p;
    switch (index % 3) {
      case 0:
      case 2:  // star-shaped: jittered angles, wandering radius
        for (std::uint32_t k = 0; k < n; ++k) {
          const double a = 6.283185307179586 * (k + 0.45 * unit()) / n;
          const double r = radius * (0.7 + 0.3 * unit());
          p.push_back({static_cast<float>(centre + r * std::cos(a)),
                       static_cast<float>(centre + r * std::sin(a))});
        }
        if (index % 3 == 2) p = std::vector<poly_unit::fpoint>(p.rbegin(), p.rend());
        break;
      default: {  // a square on a quarter grid, corners along its sides (exactly parallel)
        const std::uint32_t side = (n + 3) / 4;
        const float h = 0.25f * static_cast<float>(side) * (radius < 1 ? 1 : 4);
        const float o = static_cast<float>(centre);
        for (std::uint32_t k = 0; k < n; ++k) {
          const std::uint32_t s = k / side, j = k % side;
          const float f = h * static_cast<float>(j) / static_cast<float>(side);
          const float t = std::round(f * 4) / 4;
          switch (s) {
            case 0: p.push_back({o + t, o}); break;
            case 1: p.push_back({o + h, o + t}); break;
            case 2: p.push_back({o + h - t, o + h}); break;
            default: p.push_back({o, o + h - t}); break;
          }
        }
        break;
      }
    }
    p.push_back(p.front());
    steppedring r;
    r.before = p;
    r.expand = (rng_() & 1) != 0;
    static const char* distances[] = {"", "", "", "0.1", "1.5"};
    r.distance = distances[below(5)];
    r.steps = 1 + below(4);
    poly_unit::sizedengine e;
    if (!r.distance.empty()) e.distance = std::stold(r.distance);
    e.load({p.data(), static_cast<std::uint32_t>(p.size())});
    for (long long s = 0; s < r.steps; ++s) {
      r.finalcode = poly_unit::step(e, r.expand);
      if (s == 0) {
        r.code = r.finalcode;
        r.after.assign(e.corners().data, e.corners().data + e.corners().count);
      }
    }
    r.final.assign(e.corners().data, e.corners().data + e.corners().count);
    // Some corners of the step's result moved by a few ulps, and now and
    // then a corner that is no number.
    const std::uint32_t moved = below(4);
    for (std::uint32_t m = 0; m < moved; ++m) {
      poly_unit::fpoint& q = r.after[below(n)];
      float& v = (rng_() & 1) ? q.x : q.y;
      const float towards = (rng_() & 1) ? INFINITY : -INFINITY;
      for (std::uint32_t u = 1 + below(3); u > 0; --u) v = std::nextafter(v, towards);
    }
    if (index == 17) r.after[below(n)].y = NAN;
    return r;
  }

 private:
  std::mt19937 rng_;
};

}  // namespace exacttest
