// Large polygons in a picture: the size of one polygon's element and the
// time to write it, for rings of 10^4 to 10^6 corners (a coastline-like
// ring, a spiral band wound 20 times, a random walk), against writing every
// corner as a small polygon is written. Prints the median of 5 runs.
// Measured at 10^6 corners: the element is 42.6 KB (coastline, merged
// corners), 23.7 KB (spiral, pixels) and 15.0 KB (walk, pixels), against
// about 20 MB of WKT and points with every corner; it takes 4, 12 and 26 ms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "pictures/picture.h"

namespace {

using poly_unit::fpoint;
using ring = std::vector<fpoint>;

ring shape(const std::string& kind, int n) {
  ring p;
  std::mt19937 rng(3);
  std::normal_distribution<double> noise(0, 1);
  double r = 1, x = 0, y = 0;
  for (int k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) / n, a = 6.283185307179586 * t;
    if (kind == "coast") {
      r += 0.3 * 6.283185307179586 / n * noise(rng) - 0.002 * (r - 1);
      r = std::min(1.5, std::max(0.6, r));
      p.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
    } else if (kind == "spiral") {
      const double b = 20 * a;
      const double rad = k < n / 2 ? 1 + b : 1.4 + 6.283185307179586 * 20 * (1 - t);
      const double c = k < n / 2 ? b : 6.283185307179586 * 20 * (1 - t);
      p.push_back({static_cast<float>(rad * std::cos(c)), static_cast<float>(rad * std::sin(c))});
    } else {
      x += noise(rng);
      y += noise(rng);
      p.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
  }
  p.push_back(p.front());
  return p;
}

// The grid of a picture of the ring's box, as a run's picture lays it out.
pictures::pixelgrid gridof(const ring& p) {
  pictures::geometryrun r;
  r.hasbox = true;
  r.minx = r.maxx = p[0].x;
  r.miny = r.maxy = p[0].y;
  for (const fpoint& q : p) {
    r.minx = std::min<double>(r.minx, q.x);
    r.maxx = std::max<double>(r.maxx, q.x);
    r.miny = std::min<double>(r.miny, q.y);
    r.maxy = std::max<double>(r.maxy, q.y);
  }
  return pictures::gridof(r);
}

}  // namespace

int main() {
  std::printf("one polygon's element in a picture, median of 5 runs\n");
  std::printf("%-7s %8s %10s %10s %12s\n", "shape", "n", "bytes", "ms", "every corner");
  for (const char* kind : {"coast", "spiral", "walk"}) {
    for (int n = 10000; n <= 1000000; n *= 10) {
      const ring p = shape(kind, n);
      const pictures::pixelgrid g = gridof(p);
      const poly_unit::cornerspan span{p.data(), static_cast<std::uint32_t>(p.size())};
      std::string out;
      std::vector<double> t;
      for (int k = 0; k < 5; ++k) {
        out.clear();
        const auto a = std::chrono::steady_clock::now();
        pictures::drawpolygon(out, span, g, {"final", "#0000ff", 2}, "bench:1");
        t.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
      }
      std::sort(t.begin(), t.end());
      // Every corner, as a polygon of up to 10,000 corners is written: its
      // WKT and its points.
      const std::size_t whole = 2 * cases::writewkt(p).size();
      std::printf("%-7s %8d %10zu %10.1f %12zu  %s\n", kind, n, out.size(), t[2], whole,
                  out.compare(0, 5, "<path") == 0 ? "pixels" : "merged corners");
    }
  }
  return 0;
}
