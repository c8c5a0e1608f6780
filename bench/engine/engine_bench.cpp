// The offset step against two geometry libraries on four shapes, the
// step's collapse check on its own, and the accuracy of the calibrated
// cycle clock.
//
// Ours: the timed stretch of offsetpolygon (validation + offset), one call
// per iteration, always from the original shape; sized: the same on a sized
// engine, as the stepper steps; ring: a sized engine's step on round rings
// of 1,024 to 16,384 corners. The plain reference loops (every pair of edges tested in full)
// run alongside to show what the box pre-test saves.
// Clipper 1: ClipperOffset with mitred joins on coordinates scaled by 1e6.
// Boost.Geometry: is_valid as its validation, then buffer with mitred joins.
// The miter limits of both libraries are set so high that every corner is
// mitred, as ours are. Each prints the median of its repetitions; the summary
// at the end gives the ratios ours / peer.
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/medianreporter.h"
#include "clock/clock_unit.h"
#include "engine/poly_unit.h"
#include "engine/sized.h"
#include "polyclipping/clipper.hpp"
#include "tests/engine/reference.h"

namespace {

namespace bg = boost::geometry;
using poly_unit::fpoint;
using points = std::vector<fpoint>;

constexpr double step = 0.025;
constexpr double scale = 1e6;  // Clipper works on integers
constexpr double miterlimit = 1000;

struct Shape {
  const char* name;
  points pts;  // closed: the last vertex repeats the first
};

points regular(int corners, double radius, double inner) {
  points p;
  for (int i = 0; i < corners; ++i) {
    const double a = 6.283185307179586 * i / corners;
    const double r = inner > 0 && i % 2 == 1 ? inner : radius;
    p.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
  }
  p.push_back(p.front());
  return p;
}

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {"triangle", {{0, 0}, {2, 0}, {0, 2}, {0, 0}}},
      {"star19", regular(38, 10, 5)},
      {"gon39", regular(39, 10, 0)},
  };
  return all;
}

void load(const points& p) {
  for (std::size_t i = 0; i < p.size(); ++i) poly_unit::pointlist[i + 1] = p[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(p.size());
}

// One step per iteration from the shape itself: the copy of its n vertices
// back into the point list (8n bytes, a few nanoseconds) is inside the timing.
void BM_ours(benchmark::State& state, const Shape* shape, bool expand) {
  load(shape->pts);
  const std::size_t n = shape->pts.size();
  long refused = 0;
  for (auto _ : state) {
    std::copy(shape->pts.begin(), shape->pts.end(), poly_unit::pointlist.data());
    poly_unit::offsetstep(expand);
    refused += poly_unit::polystatus != poly_unit::status_ok;
    benchmark::DoNotOptimize(poly_unit::pointlist.data()[n - 1]);
  }
  if (refused != 0) state.SkipWithError("a step was refused");
}

// The step's last check alone (the shape kept, not collapsed), on the
// corners before and after one step of the shape: the part of BM_ours that
// the collapse rule adds.
void BM_check(benchmark::State& state, const Shape* shape, bool expand) {
  load(shape->pts);
  const points before = shape->pts;
  poly_unit::offsetstep(expand);
  if (poly_unit::polystatus != poly_unit::status_ok) state.SkipWithError("a step was refused");
  const points after(poly_unit::pointlist.data(),
                     poly_unit::pointlist.data() + shape->pts.size());
  // The whole turn the validation found: +360 for these counter-clockwise shapes.
  const float total = 360;
  const int n = static_cast<int>(before.size());
  long refused = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(before.data());
    refused += !poly_unit::keepsshape(before.data(), after.data(), n, total);
  }
  if (refused != 0) state.SkipWithError("the check refused a good step");
}

// The same step on a sized engine, as the stepper runs it (the copy in
// through load, the timed stretch without counter readings).
void BM_sized(benchmark::State& state, const Shape* shape, bool expand) {
  poly_unit::sizedengine e(static_cast<std::uint32_t>(shape->pts.size()));
  const poly_unit::cornerspan pts{shape->pts.data(),
                                  static_cast<std::uint32_t>(shape->pts.size())};
  long refused = 0;
  for (auto _ : state) {
    e.load(pts);
    refused += poly_unit::offsetstep(e, expand) != poly_unit::status_ok;
    benchmark::DoNotOptimize(e.corners().data);
  }
  if (refused != 0) state.SkipWithError("a step was refused");
}

// A round ring of n corners on a sized engine: the growth of the step with
// the ring's length while the meeting-edges check compares boxes pairwise.
void BM_ring(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  points p;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double a = 6.283185307179586 * i / n;
    p.push_back({static_cast<float>(1000 * std::cos(a)), static_cast<float>(1000 * std::sin(a))});
  }
  p.push_back(p.front());
  poly_unit::sizedengine e(n + 1);
  long refused = 0;
  for (auto _ : state) {
    e.load({p.data(), n + 1});
    refused += poly_unit::offsetstep(e, true) != poly_unit::status_ok;
    benchmark::DoNotOptimize(e.corners().data);
  }
  if (refused != 0) state.SkipWithError("a step was refused");
  state.SetComplexityN(n);
}

void BM_reference(benchmark::State& state, const Shape* shape, bool expand) {
  reference::state st;
  st.pointcount = static_cast<int>(shape->pts.size());
  long refused = 0;
  for (auto _ : state) {
    std::copy(shape->pts.begin(), shape->pts.end(), st.pointlist + 1);
    reference::offsetpolygon(st, expand);
    refused += st.polystatus != poly_unit::status_ok;
    benchmark::DoNotOptimize(&st);
  }
  if (refused != 0) state.SkipWithError("a step was refused");
}

ClipperLib::Path clipperpath(const points& p) {
  ClipperLib::Path path;
  for (std::size_t i = 0; i + 1 < p.size(); ++i)  // Clipper closes by itself
    path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p[i].x * scale)),
                      static_cast<ClipperLib::cInt>(std::llround(p[i].y * scale)));
  return path;
}

void BM_clipper(benchmark::State& state, const Shape* shape, bool expand) {
  const ClipperLib::Path path = clipperpath(shape->pts);
  ClipperLib::ClipperOffset offset(miterlimit);
  ClipperLib::Paths solution;
  const double delta = (expand ? step : -step) * scale;
  for (auto _ : state) {
    offset.Clear();
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    offset.Execute(solution, delta);
    benchmark::DoNotOptimize(solution.data());
  }
}

using bpoint = bg::model::d2::point_xy<double>;
using bpolygon = bg::model::polygon<bpoint, false, true>;  // counter-clockwise, closed
using bmulti = bg::model::multi_polygon<bpolygon>;

bpolygon boostpolygon(const points& p) {
  bpolygon poly;
  for (const fpoint& q : p) bg::append(poly.outer(), bpoint(q.x, q.y));
  bg::correct(poly);
  return poly;
}

void BM_boost(benchmark::State& state, const Shape* shape, bool expand) {
  const bpolygon poly = boostpolygon(shape->pts);
  const bg::strategy::buffer::join_miter join(miterlimit);
  const bg::strategy::buffer::end_flat end;
  const bg::strategy::buffer::point_square point;
  const bg::strategy::buffer::side_straight side;
  const bg::strategy::buffer::distance_symmetric<double> distance(expand ? step : -step);
  long invalid = 0;
  for (auto _ : state) {
    bmulti out;
    invalid += !bg::is_valid(poly);
    bg::buffer(poly, out, distance, side, join, end, point);
    benchmark::DoNotOptimize(out.data());
  }
  if (invalid != 0) state.SkipWithError("invalid polygon");
}

double area(const points& p) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    a += static_cast<double>(p[i].x) * p[i + 1].y - static_cast<double>(p[i + 1].x) * p[i].y;
  return std::fabs(a) / 2;
}

// The area after one expand and after one shrink, by each of the three:
// they must agree, so that the timings compare the same work.
void printareas() {
  std::printf("\nArea after one step out / in (ours, Clipper, Boost):\n");
  for (const Shape& s : shapes()) {
    double ours[2], clip[2], boost[2];
    for (int dir = 0; dir < 2; ++dir) {
      load(s.pts);
      poly_unit::offsetstep(dir == 0);
      points moved(poly_unit::pointlist.data(), poly_unit::pointlist.data() + s.pts.size());
      ours[dir] = area(moved);
      ClipperLib::ClipperOffset offset(miterlimit);
      ClipperLib::Paths solution;
      offset.AddPath(clipperpath(s.pts), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
      offset.Execute(solution, (dir == 0 ? step : -step) * scale);
      clip[dir] = 0;
      for (const auto& path : solution) clip[dir] += std::fabs(ClipperLib::Area(path));
      clip[dir] /= scale * scale;
      bmulti out;
      bg::buffer(boostpolygon(s.pts), out,
                 bg::strategy::buffer::distance_symmetric<double>(dir == 0 ? step : -step),
                 bg::strategy::buffer::side_straight(),
                 bg::strategy::buffer::join_miter(miterlimit), bg::strategy::buffer::end_flat(),
                 bg::strategy::buffer::point_square());
      boost[dir] = bg::area(out);
    }
    std::printf("  %-9s out %.6f %.6f %.6f   in %.6f %.6f %.6f\n", s.name, ours[0], clip[0],
                boost[0], ours[1], clip[1], boost[1]);
  }
}

// cyclestousec of a counter difference against the steady clock over the
// same interval, busy waiting like waitms does.
void printcalibration() {
  std::printf("\nCalibration: %u ticks per microsecond (quotient %.4Lf)\n",
              static_cast<unsigned>(clock_unit::ticksperusec), clock_unit::calibrationquotient);
  for (int ms : {100, 300, 1000}) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::uint64_t c0 = clock_unit::readcycles();
    auto t1 = t0;
    while (t1 - t0 < std::chrono::milliseconds(ms)) t1 = std::chrono::steady_clock::now();
    const std::uint64_t c1 = clock_unit::readcycles();
    const double steady =
        std::chrono::duration_cast<std::chrono::duration<double, std::micro>>(t1 - t0).count();
    const std::int32_t counted =
        clock_unit::cyclestousec(static_cast<std::int64_t>(c1 - c0));
    std::printf("  %5d ms: counter %d us, steady clock %.0f us, deviation %+.3f %%\n", ms,
                counted, steady, 100 * (counted - steady) / steady);
  }
}

}  // namespace

int main(int argc, char** argv) {
  clock_unit::initialization();
  const char* kinds[] = {"ours", "reference", "clipper", "boost", "check", "sized"};
  void (*runs[])(benchmark::State&, const Shape*, bool) = {BM_ours,  BM_reference, BM_clipper,
                                                           BM_boost, BM_check,     BM_sized};
  constexpr int nkinds = 6;
  for (const Shape& s : shapes())
    for (const char* way : {"out", "in"})
      for (int k = 0; k < nkinds; ++k)
        benchmark::RegisterBenchmark((std::string(kinds[k]) + "/" + s.name + "/" + way).c_str(),
                                     runs[k], &s, way[0] == 'o')
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.1)
            ->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("ring", BM_ring)
      ->RangeMultiplier(4)
      ->Range(1 << 10, 1 << 14)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchsupport::medianreporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nMedian per call (ns) and ratio ours / other; the collapse check alone and its"
              " share of ours:\n");
  std::printf("  %-13s %9s %9s %9s %9s %8s %8s %8s %7s %7s %7s %7s\n", "shape", "ours",
              "reference", "clipper", "boost", "/ref", "/clipper", "/boost", "check", "share",
              "sized", "/ours");
  for (const Shape& s : shapes()) {
    for (const char* way : {"out", "in"}) {
      double t[nkinds];
      for (int k = 0; k < nkinds; ++k)
        t[k] = reporter.median(std::string(kinds[k]) + "/" + s.name + "/" + way);
      const std::string label = std::string(s.name) + " " + way;
      std::printf("  %-13s %9.0f %9.0f %9.0f %9.0f %8.3f %8.3f %8.3f %7.1f %7.3f %7.0f %7.3f\n",
                  label.c_str(), t[0], t[1], t[2], t[3], t[0] / t[1], t[0] / t[2], t[0] / t[3],
                  t[4], t[4] / t[0], t[5], t[5] / t[0]);
    }
  }
  printareas();
  printcalibration();
  benchmark::Shutdown();
  return 0;
}
