// The exact check's cost on rings of 10^3 to 10^5 corners, on the four
// shapes of bench/shapes (a coastline-like ring, a spiral band, a
// comb, and the coastline as projected data near 4e6 with edges of a few
// units), each stepped once by the sized engine: the step's exact error
// (the true offset at 256 bits) and the disagreements through the index of
// exact boxes, and beside them comparing every pair with the exact
// predicates (up to 10^4); and the findings (--findings, capped at 1,000)
// of the same ring with a late crossing. Prints the median of 5 runs of
// each, and the growth t(10^5) / t(10^4) against n log n's 12.5.
// Measured (median of 5, seconds, 10^3 / 10^4 / 10^5 corners):
//   step error:    country 0.0012 / 0.0125 / 0.124,  spiral 0.0012 / 0.0121 / 0.115,
//                  comb 0.0010 / 0.0090 / 0.089,     projected 0.0011 / 0.0116 / 0.113
//                  (each true corner compared as it is computed; holding them
//                  all first took 0.131 / 0.129 / 0.102 / 0.129 at 10^5);
//   disagreements: country 0.0001 / 0.0016 / 0.0188, spiral 0.0004 / 0.0030 / 0.0235,
//                  comb 0.0003 / 0.0028 / 0.0293,    projected 0.0001 / 0.0016 / 0.0176;
//   every pair:    0.0016 / 0.157 at 10^3 / 10^4 on each shape;
//   findings:      country 0.0002 / 0.0022 / 0.026, spiral 0.0005 / 0.0037 / 0.030,
//                  comb 0.0003 / 0.0038 / 0.039 (50,466 found at 10^5), projected
//                  0.0002 / 0.0020 / 0.024.
// Growth 10^4 -> 10^5: step error x9.5 to x9.9, disagreements x7.9 to x11.6.
// Last, the memory the step error adds to one comb of 10^6 corners: the
// largest resident size after the engine's step and after the measure
// (measured: 0 bytes a corner in 0.9 s; 366 bytes a corner in 1.1 s when
// every true corner was held at once).
// Usage: exact_scale_bench [largest n [memory n]] (default 100000 1000000;
// a memory n of 0 leaves that part out).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/shapes/shapes.h"
#include "engine/findings.h"
#include "engine/sized.h"
#include "exact/predicates.h"
#include "exact/steperror.h"

namespace {

using benchshapes::comb;
using benchshapes::ring;
using benchshapes::shape;

template <class F>
double median(F&& f, int runs) {
  std::vector<double> t;
  for (int k = 0; k < runs; ++k) {
    const auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Every pair of segments that are not neighbours through the exact
// predicates: the yardstick.
std::size_t pairwisemeetings(const ring& p) {
  const std::uint32_t c = static_cast<std::uint32_t>(p.size()) - 1;
  std::size_t k = 0;
  for (std::uint32_t i = 0; i + 1 < c; ++i)
    for (std::uint32_t j = i + 2; j < c; ++j)
      if (!poly_unit::neighbours(i, j, c) &&
          exact::segmentsmeet(p[i], p[i + 1], p[j], p[j + 1]).what != exact::meeting::apart)
        ++k;
  return k;
}

// The largest resident size of this process so far, in KB.
long peakkb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// What the step error adds to the largest resident size on a comb of n
// corners, over what its step by the sized engine took: a high-water mark,
// so the comb is the largest ring this process has made.
void measurememory(int n) {
  const ring p = comb(n);
  const poly_unit::cornerspan before{p.data(), static_cast<std::uint32_t>(p.size())};
  poly_unit::sizedengine e;
  e.load(before);
  const std::uint8_t code = poly_unit::step(e, true);
  const long stepped = peakkb();
  exact::measure m;
  const auto a = std::chrono::steady_clock::now();
  const bool ok = exact::steperror(before, e.corners(), true, m);
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
  const long added = peakkb() - stepped;
  std::printf("step error's memory, comb of %zu corners (code %d, exact=%s, %.2f s): %ld KB "
              "at most resident after the step, %ld KB more after the measure (%.1f bytes a "
              "corner)\n",
              p.size() - 1, code, ok ? m.text.c_str() : "-", t, stepped, added,
              added * 1024.0 / static_cast<double>(p.size() - 1));
}

}  // namespace

int main(int argc, char** argv) {
  const int largest = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int memoryn = argc > 2 ? std::atoi(argv[2]) : 1000000;
  const int runs = 5;
  const char* kinds[] = {"country", "spiral", "comb", "projected"};
  std::printf("exact check, one expand step, median of %d runs (seconds)\n", runs);
  std::printf("%-10s %8s %12s %12s %12s %8s %12s\n", "shape", "n", "step error", "disagree",
              "pairwise", "lines", "findings");
  for (const char* kind : kinds) {
    double last[2] = {0, 0};
    for (int n = 1000; n <= largest; n *= 10) {
      const ring p = shape(kind, n);
      const poly_unit::cornerspan before{p.data(), static_cast<std::uint32_t>(p.size())};
      poly_unit::sizedengine e;
      e.load(before);
      const std::uint8_t code = poly_unit::step(e, true);
      const ring after(e.corners().data, e.corners().data + e.corners().count);
      const exact::verdict v = exact::verdictof(code, e.refusal());
      exact::measure m;
      const double terr = median(
          [&] {
            exact::steperror(before, {after.data(), static_cast<std::uint32_t>(after.size())},
                             true, m);
          },
          runs);
      std::size_t lines = 0;
      const double tdis = median(
          [&] {
            const exact::disagreementlist d = exact::disagreements(before, v, 1000);
            lines = d.listed.size() + d.more;
          },
          runs);
      // The findings of the ring with a late crossing: its last corner but
      // one moved a little beyond the far side, so that its two edges cross
      // the ring.
      ring crossed = p;
      const std::size_t far = crossed.size() / 2;
      crossed[crossed.size() - 2] = {crossed[far].x * 1.01f + crossed[far + 1].x * 0.01f,
                                     crossed[far].y * 1.01f + crossed[far + 1].y * 0.01f};
      std::size_t found = 0;
      const double tfind = median(
          [&] {
            const poly_unit::findinglist f = poly_unit::polygonfindings(
                {crossed.data(), static_cast<std::uint32_t>(crossed.size())}, 1000);
            found = f.listed.size() + f.more;
          },
          runs);
      std::string pair = "-";
      if (n <= 10000) {
        char b[32];
        std::snprintf(b, sizeof b, "%.4f", median([&] { pairwisemeetings(p); }, n <= 1000 ? runs : 1));
        pair = b;
      }
      std::printf("%-10s %8d %12.4f %12.4f %12s %8zu %12.4f   (code %d, exact=%s, %zu found)\n",
                  kind, n, terr, tdis, pair.c_str(), lines, tfind, code,
                  code == 0 ? m.text.c_str() : "-", found);
      if (n == 100000 && last[0] > 0)
        std::printf("%-10s growth 10^4 -> 10^5: step error x%.1f, disagreements x%.1f "
                    "(n log n: x12.5)\n",
                    kind, terr / last[0], tdis / last[1]);
      last[0] = terr;
      last[1] = tdis;
    }
  }
  if (memoryn > 0) measurememory(memoryn);
  return 0;
}
