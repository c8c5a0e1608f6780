// How long reduce::shrink takes on refused rings of about 1,000 corners,
// each judged by the real engine (reduce::enginejudge): a country-like
// random walk, a comb and a spiral band, each with two neighbouring corners
// near its end swapped so that two edges cross late in the check, and a
// comb and a spiral grown until their teeth or arms meet (an OK step, then
// the refusal, from the input of the step before it). Prints,
// per case, the corners before and after, the candidates judged and the
// median of five runs; the goal is at most 2 s for 1,000 corners.
//
//   reduce_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "engine/reduce.h"
#include "engine/sized.h"
#include "bench/shapes/shapes.h"

namespace {

using poly_unit::fpoint;
using benchshapes::ring;  // closed: the last corner repeats the first

// The bench shapes at the sizes and places this benchmark has always
// stepped: a country round (500, 300) with edges of about 1, a comb of
// teeth 100 high, a spiral of 5 turns.
ring country(int n) { return benchshapes::country(n, 1, 500, 300, 12345); }
ring comb(int n) { return benchshapes::comb(n, 100); }
ring spiral(int n) { return benchshapes::spiral(n, 5); }

std::uint8_t stepcode(const ring& p) {
  poly_unit::sizedengine e;
  e.load({p.data(), static_cast<std::uint32_t>(p.size())});
  return poly_unit::step(e, false);
}

// Two neighbouring corners near the end swapped where that makes edges cross.
ring latecrossing(const ring& p) {
  for (std::size_t k = p.size() - 4; k > p.size() / 2; --k) {
    ring q = p;
    std::swap(q[k], q[k + 1]);
    if (stepcode(q) == poly_unit::status_intersectingedges) return q;
  }
  return p;
}

// The ring expanded until a step refuses (at most 400 steps): the input of
// the step before the refusing one, the code and the step.
struct refusal {
  ring before;
  std::uint8_t code = 0;
  long long step = 0;
};
refusal expanduntilrefused(const ring& p) {
  poly_unit::sizedengine e;
  e.load({p.data(), static_cast<std::uint32_t>(p.size())});
  refusal r;
  ring last = p, now = p;
  for (long long k = 1; k <= 400; ++k) {
    last = now;
    const poly_unit::cornerspan c = e.corners();
    now.assign(c.data, c.data + c.count);
    const std::uint8_t code = poly_unit::step(e, true);
    if (code != poly_unit::status_ok) {
      r.before = k > 1 ? last : now;
      r.code = code;
      r.step = k;
      return r;
    }
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // A comb whose gaps of 1 close as it grows: OK steps, then crossing teeth.
  const refusal grown = expanduntilrefused(comb(1000));
  // A spiral band whose arms, 0.4 apart, meet as it grows.
  const refusal wound = expanduntilrefused(spiral(1000));
  struct shape {
    const char* name;
    ring pts;
    long long step = 1;
    bool expand = false;
    std::uint8_t code = 0;
  };
  const shape shapes[] = {
      {"country", latecrossing(country(1000))},
      {"comb", latecrossing(comb(1000))},
      {"spiral", latecrossing(spiral(1000))},
      {"grown", grown.before, grown.step, true, grown.code},
      {"wound", wound.before, wound.step, true, wound.code},
  };
  std::printf("%-8s %8s %8s %8s %10s %10s\n", "shape", "corners", "reduced", "judged", "median s", "max s");
  bool within = true;
  for (const shape& s : shapes) {
    const std::uint8_t code = s.code != 0 ? s.code : stepcode(s.pts);
    const reduce::outcome want = reduce::outcomeof(code, s.step, s.expand);
    const reduce::corners start = reduce::opened(s.pts);
    std::vector<double> times;
    reduce::result got;
    for (int r = 0; r < runs; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      got = reduce::shrink(start, reduce::enginejudge(want));
      const auto t1 = std::chrono::steady_clock::now();
      times.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    const double median = times[(times.size() - 1) / 2];
    std::printf("%-8s %8zu %8zu %8llu %10.3f %10.3f  code %d at step %lld%s\n", s.name, start.size(), got.best.size(),
                static_cast<unsigned long long>(got.judged), median, times.back(), code, s.step,
                got.kept ? "" : " (not kept)");
    within = within && median <= 2.0 && got.kept;
  }
  std::printf("%s\n", within ? "every median within 2 s" : "a median over 2 s, or a case not kept");
  return within ? 0 : 1;
}
