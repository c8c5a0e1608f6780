// One validated offset step of rings of 10^3 to 10^6 corners, against
// Clipper 1 and Boost.Geometry on the same rings in the same run.
//
// Ours: the step with the engine's arithmetic over a ring of any size: the
// shape checks, the edge table, repeated corners by sorting, meeting edges
// through the edge index, the whole turn, then the offset by one pixel
// (0.025) and the collapse check. Clipper 1: ClipperOffset with mitred
// joins on coordinates scaled by 1e6 (projected data by 1e3, to stay in its
// range). Boost.Geometry: is_valid as its validation, then buffer with
// mitred joins. Both miter limits are so high that every corner is mitred.
//
// Four local shapes (a country-like ring, a spiral band, a comb, and the
// country-like ring as projected data near 4e6 with edges of a few units),
// each valid and with one late crossing (two neighbouring corners near the
// end swapped, so that the check meets it only after almost every edge).
// Then stars whose spokes span the ring (exempt from the goals), and the
// window's sizes, 4 to 40 corners, checked pairwise and through the index.
//
// The summary prints medians of 5 runs, the ratios to the peers, and the
// growth t(10^6) / t(10^5). MARENDO_SCALE_MAX=100000 (or lower) leaves out
// the larger rings; MARENDO_SCALE_PEERS=all runs the peers' longest steps
// too (about 15 minutes more). The column "sized" is the engine's own sized
// instance (poly_unit::sizedengine) on the same ring, its timed stretch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <boost/geometry.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/edgeindex.h"
#include "engine/findings.h"
#include "engine/poly_unit.h"
#include "engine/sized.h"
#include "engine/stages.h"
#include "bench/shapes/shapes.h"
#include "bench/support/medianreporter.h"
#include "polyclipping/clipper.hpp"

namespace {

namespace bg = boost::geometry;
using poly_unit::edgerec;
using poly_unit::fpoint;
using benchshapes::ring;  // closed: the last corner repeats the first
using extended = long double;

constexpr double step = 0.025;
constexpr double miterlimit = 1000;

inline float S(extended v) { return static_cast<float>(v); }

// ---- The step over a ring of any size -----------------------------------

struct stepwork {
  std::vector<edgerec> edges;
  ring before;
};

// The validation sequence and the offset with the engine's arithmetic, on
// p in place; returns the result code.
int ringstep(ring& p, bool expand, stepwork& w) {
  const std::uint32_t n = static_cast<std::uint32_t>(p.size());
  if (n < 3) return poly_unit::status_insufficientpoints;
  if (p[0].x != p[n - 1].x || p[0].y != p[n - 1].y) return poly_unit::status_notclosed;
  const std::uint32_t m = n - 1;
  w.edges.resize(m);
  edgerec* e = w.edges.data();
  for (std::uint32_t i = 0; i < m; ++i) {
    edgerec& g = e[i];
    g.x = p[i].x;
    g.y = p[i].y;
    g.dx = S(static_cast<extended>(p[i + 1].x) - static_cast<extended>(g.x));
    g.dy = S(static_cast<extended>(p[i + 1].y) - static_cast<extended>(g.y));
    g.angle = poly_unit::edgeangle(g.dx, g.dy);
    const extended x = g.dx, y = g.dy;
    g.len = S(std::sqrt(x * x + y * y));
  }
  edgeindex::indexpair pair;
  if (edgeindex::firstrepeated(e, m, pair)) return poly_unit::status_duplicatepoint;
  if (edgeindex::firstmeeting(e, m, pair)) return poly_unit::status_intersectingedges;
  double sum = 0;
  for (std::uint32_t i = 0; i + 1 < m; ++i)
    sum = static_cast<double>(static_cast<extended>(sum) + poly_unit::turnangle(e[i].angle, e[i + 1].angle));
  sum = static_cast<double>(static_cast<extended>(sum) + poly_unit::turnangle(e[m - 1].angle, e[0].angle));
  const float total = poly_unit::turndegrees(sum);
  if (std::fabs(total) != 360) return poly_unit::status_wrongpolygon;
  w.before = p;
  const bool toright = expand == (total > 0);
  for (std::uint32_t i = 0; i < m; ++i) poly_unit::shiftedge(e[i], toright);
  for (std::uint32_t i = 0; i < m; ++i) {
    const edgerec& g = e[i];
    float s = 0, t = 0;
    if (poly_unit::linesmeet(g, e[i == 0 ? m - 1 : i - 1], s, t)) {
      p[i].x = S(static_cast<extended>(s) * g.dx + g.x);
      p[i].y = S(static_cast<extended>(s) * g.dy + g.y);
    } else {
      p[i].x = g.x;
      p[i].y = g.y;
    }
  }
  p[n - 1] = p[0];
  if (!poly_unit::keepsshape(w.before.data(), p.data(), static_cast<int>(n), total)) {
    p = w.before;
    return poly_unit::status_collapsed;
  }
  return poly_unit::status_ok;
}

// ---- Shapes ---------------------------------------------------------------

using benchshapes::comb;
using benchshapes::country;
using benchshapes::spiral;
using benchshapes::star;

// The ring with two neighbouring corners near its end swapped where that
// makes two edges cross; the check then meets the crossing late.
ring latecrossing(const ring& p) {
  stepwork w;
  for (std::size_t k = p.size() - 4; k > p.size() / 2; --k) {
    ring q = p;
    std::swap(q[k], q[k + 1]);
    ring probe = q;
    if (ringstep(probe, true, w) == poly_unit::status_intersectingedges) return q;
  }
  return p;
}

struct shape {
  std::string name;  // "country/1000/valid"
  ring pts;
};

// ---- Peers ------------------------------------------------------------------

using bpoint = bg::model::d2::point_xy<double>;
using bpolygon = bg::model::polygon<bpoint, false, true>;  // counter-clockwise, closed
using bmulti = bg::model::multi_polygon<bpolygon>;

double clipperscale(const ring& p) {
  float big = 0;
  for (const fpoint& q : p) big = std::max({big, std::fabs(q.x), std::fabs(q.y)});
  return big > 1e5f ? 1e3 : 1e6;
}

ClipperLib::Path clipperpath(const ring& p, double scale) {
  ClipperLib::Path path;
  for (std::size_t i = 0; i + 1 < p.size(); ++i)  // Clipper closes by itself
    path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p[i].x * scale)),
                      static_cast<ClipperLib::cInt>(std::llround(p[i].y * scale)));
  return path;
}

bpolygon boostpolygon(const ring& p) {
  bpolygon poly;
  for (const fpoint& q : p) bg::append(poly.outer(), bpoint(q.x, q.y));
  bg::correct(poly);
  return poly;
}

// ---- Runs ---------------------------------------------------------------------

void BM_ours(benchmark::State& state, const shape* s, int expect) {
  stepwork w;
  ring p;
  int code = -1;
  for (auto _ : state) {
    p = s->pts;
    code = ringstep(p, true, w);
    benchmark::DoNotOptimize(p.data());
  }
  if (code != expect) state.SkipWithError(("result code " + std::to_string(code)).c_str());
}

// The engine's own sized instance on the same ring: its timed stretch.
void BM_sized(benchmark::State& state, const shape* s, int expect) {
  poly_unit::sizedengine engine(static_cast<std::uint32_t>(s->pts.size()));
  int code = -1;
  for (auto _ : state) {
    engine.load({s->pts.data(), static_cast<std::uint32_t>(s->pts.size())});
    code = poly_unit::offsetstep(engine, true);
    benchmark::DoNotOptimize(engine.corners().data);
  }
  if (code != expect) state.SkipWithError(("result code " + std::to_string(code)).c_str());
}

// One offset of the ring by each peer.
struct clipperrun {
  double scale;
  ClipperLib::Path path;
  ClipperLib::Paths solution;
  explicit clipperrun(const ring& p) : scale(clipperscale(p)), path(clipperpath(p, scale)) {}
  void once() {
    ClipperLib::ClipperOffset offset(miterlimit);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    offset.Execute(solution, step * scale);
  }
};

struct boostrun {
  bpolygon poly;
  bool valid = false;
  explicit boostrun(const ring& p) : poly(boostpolygon(p)) {}
  void once() {
    bmulti out;
    valid = bg::is_valid(poly);
    bg::buffer(poly, out, bg::strategy::buffer::distance_symmetric<double>(step),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_miter(miterlimit),
               bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_square());
    benchmark::DoNotOptimize(out.data());
  }
};

template <class Run>
void BM_peer(benchmark::State& state, const shape* s) {
  Run run(s->pts);
  for (auto _ : state) {
    run.once();
    benchmark::ClobberMemory();
  }
}

// A peer's step that takes longer than this is timed once, by the clock,
// and that one time is quoted (five runs of it would take minutes).
constexpr double slowms = 2000;
// A peer's step predicted to take longer than this is not run unless
// MARENDO_SCALE_PEERS=all (Clipper's step of the 10^6 spiral took 393 s).
constexpr double longms = 30000;

// One timed run of a peer, in ms.
template <class Run>
double probe(const shape& s) {
  Run run(s.pts);
  const auto t0 = std::chrono::steady_clock::now();
  run.once();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The window's sizes: the meeting-edge check of a valid n-gon (every pair
// tested), pairwise and through the index; repeated corners alike.
std::vector<edgerec> gonedges(int n) {
  ring p;
  for (int k = 0; k < n - 1; ++k) {
    const double a = 6.283185307179586 * k / (n - 1);
    p.push_back({static_cast<float>(10 * std::cos(a)), static_cast<float>(10 * std::sin(a))});
  }
  p = benchshapes::closed(p);
  std::vector<edgerec> e;
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    e.push_back({p[i].x, p[i].y, S(static_cast<extended>(p[i + 1].x) - p[i].x),
                 S(static_cast<extended>(p[i + 1].y) - p[i].y), 0, 0});
  return e;
}

// What BM_small runs: the whole check pairwise (every pair through the
// rule), the meeting-edge check through each way of the filter and as
// chosen, and the repeated-corner check sorted and pairwise.
enum smallmode { m_pairwise, m_scan, m_tree, m_index, m_sorted, m_cornerspairwise, m_modes };
const char* const smallnames[m_modes] = {"pairwise", "scan", "tree", "index", "sorted", "cornerspairwise"};

void BM_small(benchmark::State& state, int n, int mode) {
  const std::vector<edgerec> e = gonedges(n);
  const std::uint32_t m = static_cast<std::uint32_t>(e.size());
  edgeindex::indexpair pair;
  long found = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(e.data());
    switch (mode) {
      case m_pairwise:
        found += edgeindex::firstrepeatedpairwise(e.data(), m, pair) +
                 edgeindex::firstmeetingpairwise(e.data(), m, edgeindex::checkrule{}, pair);
        break;
      case m_scan:
        found += edgeindex::firstmeeting(e.data(), m, pair, edgeindex::filterway::scan);
        break;
      case m_tree:
        found += edgeindex::firstmeeting(e.data(), m, pair, edgeindex::filterway::tree);
        break;
      case m_index:
        found += edgeindex::firstrepeated(e.data(), m, pair) + edgeindex::firstmeeting(e.data(), m, pair);
        break;
      case m_sorted:
        found += edgeindex::firstrepeated(e.data(), m, pair);
        break;
      default:
        found += edgeindex::firstrepeatedpairwise(e.data(), m, pair);
        break;
    }
  }
  if (found != 0) state.SkipWithError("a valid polygon was refused");
}

// The window's own check of the same n-gon: its repeated-corner and
// meeting-edge stage on the 40 slots (pairwise, with its box pre-test).
void BM_window(benchmark::State& state, int n) {
  ring p;
  for (int k = 0; k < n - 1; ++k) {
    const double a = 6.283185307179586 * k / (n - 1);
    p.push_back({static_cast<float>(10 * std::cos(a)), static_cast<float>(10 * std::sin(a))});
  }
  p = benchshapes::closed(p);
  for (std::size_t i = 0; i < p.size(); ++i) poly_unit::pointlist[static_cast<int>(i) + 1] = p[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(p.size());
  poly_unit::polystatus = poly_unit::status_ok;
  poly_unit::buildedges();
  for (auto _ : state) {
    poly_unit::checkedges();
    benchmark::DoNotOptimize(poly_unit::polystatus);
  }
  if (poly_unit::polystatus != poly_unit::status_ok) state.SkipWithError("a valid polygon was refused");
}

// The peers' steps timed once (see slowms), in ms; and those not run at
// all, with the one time of the ring a tenth the size.
std::map<std::string, double> singles;
std::map<std::string, double> skipped;
// The one timed run of each peer by kind and variant, the sizes ascending.
std::map<std::string, std::vector<double>> probed;

// The window's sizes, and beyond them to where the index starts to pay.
const std::vector<int> smallsizes = {4,  5,  6,   7,   8,   12,  16,   20,  24,
                                     28, 32, 36, 40, 64, 128, 256, 512, 1024, 2048};

// The sized engine's pairwise meeting-edge check (every pair's boxes
// compared, four at a time) on the same n-gon: where the index takes over.
void BM_stages(benchmark::State& state, int n) {
  const std::vector<edgerec> e = gonedges(n);
  const std::uint32_t m = static_cast<std::uint32_t>(e.size());
  std::vector<float> lox(m + 3), hix(m + 3), loy(m + 3), hiy(m + 3);
  const poly_unit::stages::scratch room{nullptr, nullptr, lox.data(), hix.data(),
                                        loy.data(), hiy.data(), nullptr};
  std::uint8_t ok = 0;
  float is = 0, it = 0;
  std::uint32_t first = 0, second = 0;
  long found = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(e.data());
    found += poly_unit::stages::pairwisemeeting(e.data(), m, room,
                                                poly_unit::stages::meetrefs{ok, is, it}, first,
                                                second);
  }
  if (found != 0) state.SkipWithError("a valid polygon was refused");
}

// The medians of the repetitions, and the peers' steps timed once.
class MedianReporter : public benchsupport::medianreporter {
 public:
  double get(const std::string& name) const {
    const double m = median(name);
    if (!std::isnan(m)) return m;
    const auto one = singles.find(name);
    return one == singles.end() ? NAN : one->second;
  }
};

void reg(benchmark::internal::Benchmark* b, int reps) {
  b->Repetitions(reps)->ReportAggregatesOnly(true)->MinTime(0.05)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  long maxn = 1000000;
  if (const char* env = std::getenv("MARENDO_SCALE_MAX")) maxn = std::atol(env);
  const char* peersenv = std::getenv("MARENDO_SCALE_PEERS");
  const bool allpeers = peersenv != nullptr && std::string(peersenv) == "all";
  std::vector<long> sizes;
  for (long n = 1000; n <= maxn; n *= 10) sizes.push_back(n);
  const char* kinds[] = {"country", "spiral", "comb", "projected"};

  // The probes below run only for the benchmarks the filter keeps.
  std::regex filter(".");
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const std::string flag = "--benchmark_filter=";
    if (a.rfind(flag, 0) == 0) filter = std::regex(a.substr(flag.size()));
  }
  static std::vector<shape> shapes;
  shapes.reserve(64);
  for (const char* kind : kinds)
    for (long n : sizes) {
      const ring p = benchshapes::shape(kind, static_cast<int>(n));
      const std::string base = std::string(kind) + "/" + std::to_string(n);
      shapes.push_back({base + "/valid", p});
      shapes.push_back({base + "/crossing", latecrossing(p)});
    }
  std::vector<long> starsizes;
  for (long n = 1000; n <= std::min(maxn, 100000L); n *= 10) starsizes.push_back(n);
  for (long n : starsizes) shapes.push_back({"star/" + std::to_string(n) + "/valid", star(static_cast<int>(n))});

  for (const shape& s : shapes) {
    const bool valid = s.name.find("/valid") != std::string::npos;
    const int expect = valid ? poly_unit::status_ok : poly_unit::status_intersectingedges;
    const bool isstar = s.name.rfind("star", 0) == 0;
    reg(benchmark::RegisterBenchmark(("ours/" + s.name).c_str(), BM_ours, &s, expect),
        isstar && s.pts.size() > 50000 ? 3 : 5);
    if (std::regex_search("sized/" + s.name, filter))
      reg(benchmark::RegisterBenchmark(("sized/" + s.name).c_str(), BM_sized, &s, expect),
          isstar && s.pts.size() > 50000 ? 3 : 5);
    if (isstar) continue;
    // A peer is timed once first, and run five times when that was quick.
    for (const char* peer : {"clipper", "boost"}) {
      const std::string name = std::string(peer) + "/" + s.name;
      const bool isclipper = peer[0] == 'c';
      if (!std::regex_search(name, filter)) continue;
      // Every peer run is timed once first; the times of the two smaller
      // rings of the same kind predict the next (t(n/10)^2 / t(n/100)).
      const std::string series = std::string(peer) + "/" + s.name.substr(0, s.name.find('/')) +
                                 s.name.substr(s.name.rfind('/'));
      std::vector<double>& before = probed[series];
      if (!allpeers && before.size() >= 2) {
        const double predicted = before.back() * before.back() / before[before.size() - 2];
        if (predicted > longms) {
          skipped[name] = predicted;
          continue;
        }
      }
      const double once = isclipper ? probe<clipperrun>(s) : probe<boostrun>(s);
      before.push_back(once);
      if (once > slowms) {
        singles[name] = once;
        continue;
      }
      reg(benchmark::RegisterBenchmark(name.c_str(), isclipper ? BM_peer<clipperrun> : BM_peer<boostrun>, &s), 5);
    }
  }
  for (int n : smallsizes) {
    if (n <= poly_unit::maxpoints)
      benchmark::RegisterBenchmark(("small/window/" + std::to_string(n)).c_str(), BM_window, n)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true)
          ->MinTime(0.05)
          ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("small/sized/" + std::to_string(n)).c_str(), BM_stages, n)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.05)
        ->Unit(benchmark::kNanosecond);
    for (int mode = 0; mode < m_modes; ++mode) {
      const std::string name = std::string(smallnames[mode]) + "/" + std::to_string(n);
      benchmark::RegisterBenchmark(("small/" + name).c_str(), BM_small, n, mode)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true)
          ->MinTime(0.05)
          ->Unit(benchmark::kNanosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nOne step, median of 5 runs (ms), and ours / peer:\n");
  std::printf("  %-28s %10s %10s %10s %9s %9s %10s\n", "ring", "ours", "clipper", "boost",
              "/clipper", "/boost", "sized");
  for (const shape& s : shapes) {
    const double o = reporter.get("ours/" + s.name);
    const double c = reporter.get("clipper/" + s.name);
    const double b = reporter.get("boost/" + s.name);
    const char* cmark = singles.count("clipper/" + s.name) != 0 ? "*" : " ";
    const char* bmark = singles.count("boost/" + s.name) != 0 ? "*" : " ";
    const double z = reporter.get("sized/" + s.name);
    std::printf("  %-28s %10.3f %10.3f%s %10.3f%s %9.4f %9.4f %10.3f\n", s.name.c_str(), o, c,
                cmark, b, bmark, o / c, o / b, z);
  }
  std::printf("  (* one run: a peer's step over %.0f ms is timed once)\n", slowms);
  for (const auto& k : skipped)
    std::printf("  %s not run: predicted %.0f s from the two smaller rings\n", k.first.c_str(),
                k.second / 1000);
  std::printf("\nStars: candidate pairs the filter offers, over n^2:\n");
  for (const shape& s : shapes) {
    if (s.name.rfind("star", 0) != 0 || s.pts.size() > 20000) continue;
    stepwork w;
    ring p = s.pts;
    ringstep(p, true, w);  // leaves the edge table
    std::uint64_t offered = 0;
    edgeindex::indexpair pair;
    edgeindex::firstmeeting(w.edges.data(), static_cast<std::uint32_t>(w.edges.size()),
                            [&](const edgerec&, const edgerec&) { return ++offered, false; }, pair);
    const double n = static_cast<double>(w.edges.size());
    std::printf("  %-20s %12llu  %.4f\n", s.name.c_str(), static_cast<unsigned long long>(offered),
                static_cast<double>(offered) / (n * n));
  }
  std::printf("\nGrowth t(10^6) / t(10^5), ours:\n");
  for (const char* kind : kinds)
    for (const char* v : {"valid", "crossing"}) {
      const std::string k = kind;
      const double big = reporter.get("ours/" + k + "/1000000/" + v);
      const double mid = reporter.get("ours/" + k + "/100000/" + v);
      std::printf("  %-10s %-9s %8.2f\n", kind, v, big / mid);
    }
  std::printf("\nThe window's sizes and a few more, median ns: the window's check (40 slots),"
              " every pair through the rule, the index as chosen, the meeting-edge filter"
              " scanning and through the tree, repeated corners sorted and pairwise; the sized"
              " engine's pairwise meeting-edge check (boxes four at a time):\n");
  std::printf("  %5s %9s %11s %9s %10s %10s %8s %10s %8s %8s %10s\n", "n", "window", "pairwise",
              "index", "scan", "tree", "scan/tree", "sorted", "pairwise", "idx/win", "sized");
  for (int n : smallsizes) {
    double t[m_modes];
    for (int mode = 0; mode < m_modes; ++mode)
      t[mode] = reporter.get("small/" + std::string(smallnames[mode]) + "/" + std::to_string(n));
    const double wi = reporter.get("small/window/" + std::to_string(n));
    const double sized = reporter.get("small/sized/" + std::to_string(n));
    std::printf("  %5d %9.1f %11.1f %9.1f %10.1f %10.1f %8.2f %10.1f %8.1f %8.2f %10.1f\n", n, wi,
                t[m_pairwise], t[m_index], t[m_scan], t[m_tree], t[m_scan] / t[m_tree],
                t[m_sorted], t[m_cornerspairwise], t[m_index] / wi, sized);
  }
  benchmark::Shutdown();
  return 0;
}
