// A report of 1,000 geometries of 3 to 12 corners, 50 expand steps each,
// as the stepper makes it: every step through the engine and recorded, the
// findings of refused steps, each row written as its run ends, the file
// saved. Prints the median time of 5 runs and the file's size, for the
// report alone and with the SVG file beside it; the goal is at most 3 s
// and 30 MB. Usage: pictures_bench [FOLDER] (the files stay there; default
// a temporary folder, removed afterwards).
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "clock/clock_unit.h"
#include "engine/findings.h"
#include "engine/poly_unit.h"
#include "pictures/picture.h"
#include "pictures/report.h"

namespace {

using poly_unit::fpoint;

constexpr int geometries = 1000;
constexpr int steps = 50;
constexpr int runs = 5;

// Star-shaped polygons around the origin: corners at sorted random angles
// and random radii, closed. Most stay valid for 50 expand steps; some meet
// themselves on the way, as real corpora do.
std::vector<std::vector<fpoint>> corpus() {
  std::mt19937 rng(15);
  std::uniform_real_distribution<double> angle(0, 6.283185307179586), radius(1, 5);
  std::vector<std::vector<fpoint>> all;
  for (int g = 0; g < geometries; ++g) {
    const int corners = 3 + g % 10;
    std::vector<double> a;
    for (int k = 0; k < corners; ++k) a.push_back(angle(rng));
    std::sort(a.begin(), a.end());
    std::vector<fpoint> p;
    for (double t : a) {
      const double r = radius(rng);
      p.push_back({static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t))});
    }
    p.push_back(p.front());
    all.push_back(p);
  }
  return all;
}

void load(const std::vector<fpoint>& pts) {
  for (int i = 1; i <= poly_unit::maxpoints; ++i) poly_unit::pointlist[i] = fpoint{0, 0};
  for (std::size_t i = 0; i < pts.size(); ++i) poly_unit::pointlist[static_cast<int>(i) + 1] = pts[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(pts.size());
  poly_unit::isect_ok = 0;
  poly_unit::isect_s = poly_unit::isect_t = 0;
}

long long filesize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// One whole run; returns seconds.
double once(const std::vector<std::vector<fpoint>>& all, const std::string& html,
            const std::string& svg, long long& refused) {
  const auto t0 = std::chrono::steady_clock::now();
  pictures::reportfile report;
  pictures::svgfile picture;
  std::string err = report.open(html, false);
  if (err.empty() && !svg.empty()) err = picture.open(svg);
  if (!err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    std::exit(1);
  }
  pictures::geometryrun r;
  refused = 0;
  int line = 0;
  for (const std::vector<fpoint>& g : all) {
    load(g);
    r.start(0, ++line, true, {poly_unit::pointlist.data(), poly_unit::pointcount});
    for (int k = 1; k <= steps; ++k) {
      const std::uint64_t c0 = clock_unit::readcycles();
      poly_unit::offsetstep(true);
      const std::uint64_t c1 = clock_unit::readcycles();
      r.step(poly_unit::polystatus, clock_unit::cyclestousec(static_cast<std::int64_t>(c1 - c0)),
             {poly_unit::pointlist.data(), poly_unit::pointcount});
    }
    const bool bad = poly_unit::polystatus != poly_unit::status_ok;
    refused += bad ? 1 : 0;
    r.finish(bad ? poly_unit::polymessages[poly_unit::polystatus] : "OK",
             bad ? poly_unit::refusalwhere() : std::string(),
             bad ? poly_unit::findings() : std::vector<poly_unit::finding>());
    report.add(r);
    if (!svg.empty()) picture.add(r);
  }
  err = report.close();
  if (err.empty() && !svg.empty()) err = picture.close();
  if (!err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  bool temporary = false;
  if (argc > 1) {
    folder = argv[1];
  } else {
    char templ[] = "/tmp/pictures-bench-XXXXXX";
    if (!::mkdtemp(templ)) return 1;
    folder = templ;
    temporary = true;
  }
  const auto c0 = std::chrono::steady_clock::now();
  clock_unit::initialization();
  const double calibration =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
  const std::vector<std::vector<fpoint>> all = corpus();
  const std::string html = folder + "/report.html", svg = folder + "/runs.svg";
  long long refused = 0;
  std::vector<double> alone, both;
  for (int k = 0; k < runs; ++k) alone.push_back(once(all, html, "", refused));
  const long long htmlbytes = filesize(html);
  for (int k = 0; k < runs; ++k) both.push_back(once(all, html, svg, refused));
  std::printf("report of %d geometries, %d steps each (%lld ended refused)\n", geometries, steps,
              refused);
  std::printf("  clock calibration (once per run of the stepper): %.3f s\n", calibration);
  std::printf("  report alone:         median %.3f s of %d, %.2f MB (goal: 3 s, 30 MB)\n",
              median(alone), runs, htmlbytes / 1e6);
  std::printf("  report and SVG file:  median %.3f s of %d, SVG %.2f MB\n", median(both), runs,
              filesize(svg) / 1e6);
  struct rusage use {};
  ::getrusage(RUSAGE_SELF, &use);
  std::printf("  largest resident size of the whole benchmark: %.1f MB\n", use.ru_maxrss / 1024.0);
  if (temporary) {
    ::unlink(html.c_str());
    ::unlink(svg.c_str());
    ::rmdir(folder.c_str());
  }
  return 0;
}
