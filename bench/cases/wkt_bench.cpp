// Reading and writing one geometry of n corners (10^3 .. 10^6), each
// coordinate a stepped single with the long decimals the writer gives:
// - the whole-text reader (cases::readwkt with the stepper's limit);
// - the stream reader (cases::wktlinereader) over the same text in memory;
// - the writer (cases::writewkt).
// Before the timings, the stream reader reads a line of 10^6 corners from a
// file and the growth of the peak resident size over that is printed, in
// bytes a corner (the points kept are 8 bytes each; the vector's doubling
// may hold up to twice that).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cases/wkt.h"

namespace {

using cases::fpoint;

// A closed ring of n corners around a circle of radius 1000, as an offset
// run leaves it: every coordinate has the writer's long decimals.
std::vector<fpoint> ring(long long n) {
  std::vector<fpoint> pts;
  pts.reserve(static_cast<std::size_t>(n) + 1);
  for (long long k = 0; k < n; ++k) {
    const double a = 2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n);
    pts.push_back({static_cast<float>(1000.0 * std::cos(a) + 0.025), static_cast<float>(1000.0 * std::sin(a) - 0.025)});
  }
  pts.push_back(pts.front());
  return pts;
}

const std::string& text(long long n) {
  static std::vector<std::pair<long long, std::string>> made;
  for (const auto& m : made)
    if (m.first == n) return m.second;
  made.emplace_back(n, cases::writewkt(ring(n)) + "\n");
  return made.back().second;
}

void readwhole(benchmark::State& state) {
  const std::string& t = text(state.range(0));
  for (auto _ : state) {
    const cases::readresult r = cases::readwkt(t, cases::stepperlimit());
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.points.data());
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(t.size()));
}

void readstream(benchmark::State& state) {
  const std::string& t = text(state.range(0));
  for (auto _ : state) {
    std::istringstream in(t);
    cases::wktlinereader reader(in);
    cases::wktline l;
    if (!reader.next(l) || !l.result.ok) state.SkipWithError("not read");
    benchmark::DoNotOptimize(l.result.points.data());
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(t.size()));
}

void write(benchmark::State& state) {
  const std::vector<fpoint> pts = ring(state.range(0));
  for (auto _ : state) {
    const std::string t = cases::writewkt(pts);
    benchmark::DoNotOptimize(t.data());
  }
}

BENCHMARK(readwhole)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(readstream)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(write)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

long peakkb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The stream reader's memory for one line of 10^6 corners read from a file.
void streammemory() {
  const long long n = 1000000;
  char path[] = "/tmp/wkt_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return;
  close(fd);
  long long bytes = 0;
  {
    // Written in pieces, so that the whole text is never in memory here.
    std::ofstream out(path);
    const std::vector<fpoint> pts = ring(n);
    out << "POLYGON ((";
    for (std::size_t i = 0; i < pts.size(); i += 1000) {
      const std::size_t m = std::min<std::size_t>(1000, pts.size() - i);
      std::string piece = cases::writewkt(pts.data() + i, static_cast<long long>(m));
      piece = piece.substr(piece.find('(') + 1);
      if (piece.front() == '(') piece.erase(0, 1);
      while (piece.back() == ')') piece.pop_back();
      out << (i ? ", " : "") << piece;
    }
    out << "))\n";
    bytes = static_cast<long long>(out.tellp());
  }
  const long before = peakkb();
  std::size_t got = 0;
  {
    std::ifstream in(path);
    cases::wktlinereader reader(in);
    cases::wktline l;
    if (reader.next(l) && l.result.ok) got = l.result.points.size();
  }
  const long after = peakkb();
  std::remove(path);
  std::printf("stream reader, one line of %lld bytes, %zu points: peak resident size grew by %ld kB, "
              "%.1f bytes a corner\n",
              bytes, got, after - before, static_cast<double>(after - before) * 1024.0 / static_cast<double>(n));
}

}  // namespace

int main(int argc, char** argv) {
  streammemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
