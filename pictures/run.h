// Module pictures: what one geometry's run leaves for its picture and its
// row of the report, kept in bounded memory while the run goes on, and the
// median of step times from a histogram of whole microseconds. No Qt.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/findings.h"
#include "engine/poly_unit.h"
#include "engine/polygon.h"

namespace pictures {

using poly_unit::fpoint;

// Step times, counted per value: the median without keeping the times.
// A geometry's run holds a few distinct values, and the run is copied from
// the worker that stepped it to the writer, so the counts sit in a map.
class timehistogram {
 public:
  void add(std::int64_t usecs);
  std::uint64_t count() const { return count_; }
  // The lower middle value of the count (as the stepper's --repeat takes
  // it); 0 when nothing was added.
  std::int64_t median() const;
  void clear();
  // Adds every count of another histogram.
  void merge(const timehistogram& other);

 private:
  std::map<std::int64_t, std::uint64_t> counts_;
  std::uint64_t count_ = 0;
};

// A polygon as the run saw it: any number of points, the closing copy
// included.
using polygon = poly_unit::cornerlist;

// The most findings a picture marks. A list of up to 40 points has at most
// 741 pairs of corners, 741 pairs of edges, one turn and 39 turned edges,
// so its picture marks them all; 2,000 marks take about 270 KB.
constexpr std::uint64_t mostmarked = 2000;

// One geometry's run. start() it, report every step(), then finish(); the
// object can then be drawn and reported, and start()ed again for the next
// geometry (the start and last polygons keep their storage, so a long run
// allocates only for the steps it keeps for the picture).
class geometryrun {
 public:
  // The most step polygons a picture draws: when that many are kept, every
  // other one goes and the stride between kept steps doubles. A large
  // polygon's steps are kept to about maxdrawncorners corners in all (8 MB),
  // two steps at the least: the run of a ring of 10^6 corners holds four
  // copies of it, not two hundred.
  static constexpr int maxdrawn = 200;
  static constexpr std::uint64_t maxdrawncorners = std::uint64_t{1} << 20;
  // The steps kept for a polygon of count points.
  static int drawnlimit(std::uint32_t count);

  // file: the file's place, 1-based, when several files are given, else 0;
  // line: the input line. pts: the point list before the first step.
  void start(int file, int line, bool expand, poly_unit::cornerspan pts);
  // After step k (1, 2, ...): its code, its time in whole microseconds
  // (counted for OK steps only) and the point list it left; ns, when it is
  // not -1, the same time in nanoseconds.
  void step(int code, std::int64_t usecs, poly_unit::cornerspan pts, std::int64_t ns = -1);
  // After the last step: its result text, and when it was refused its
  // place and its findings (poly_unit::findings()).
  void finish(const std::string& result, const std::string& where,
              std::vector<poly_unit::finding> found, std::uint64_t unmarked = 0);
  // The worst exact error of the run's OK steps, in ulps, when it was
  // measured; text, when given, is how the exact check wrote it ("0.40"),
  // finer than two decimals rounded up from the double.
  void setexact(double worst, const std::string& text = "") {
    exact = worst;
    exacttext = text;
  }

  int file = 0;
  int line = 0;
  bool expand = false;
  // The step's distance as the user wrote it, when it is not the default
  // 1/40 (the caption says it); start() clears it.
  std::string distance;
  polygon first;               // before the first step
  polygon last;                // after the last step
  long long steps = 0;         // steps run
  long long okcount = 0;       // of them OK
  long long bycode[poly_unit::status_collapsed + 1] = {};  // steps by result code, 0 OK .. 6
  int lastcode = poly_unit::status_ok;  // the last step's code (0 when no step ran)
  long long refusedat = 0;     // the first refused step, 0 when none
  std::string result;          // the last step's result text
  std::string where;           // its place when refused
  std::vector<poly_unit::finding> found;  // its findings when refused
  std::uint64_t unmarked = 0;  // the findings past mostmarked, counted
  std::optional<double> exact;
  // A caption of its own instead of the line's (the window's pictures);
  // start() clears it.
  std::string title;
  // For a geometry that is not a plain WKT line: its PLACE as the stepper
  // prints it, the id its picture and report row take instead of the
  // line's, and what its reader knew of it (a case's description, an
  // SRID). start() clears them; a plain line leaves them empty.
  std::string place;
  std::string anchor;
  std::string about;
  // Where the geometry came from, as the stepper's "# PLACE" line names it,
  // which a large polygon's picture carries instead of its WKT; "" when
  // not known (the picture then names its id). start() clears it.
  std::string source;
  std::string exacttext;       // "" when not given
  timehistogram times;         // the OK steps' times in microseconds
  timehistogram nanos;         // the same in nanoseconds, where measured
  // Every OK step's time was measured in nanoseconds, so that nanos has
  // them all.
  bool innanos() const { return okcount > 0 && nanos.count() == static_cast<std::uint64_t>(okcount); }
  std::vector<polygon> drawn;  // OK steps kept for the picture, in order
  long long stride = 1;        // every stride-th OK step is kept
  // The box around every finite point seen (start, every step), or empty.
  bool hasbox = false;
  double minx = 0, miny = 0, maxx = 0, maxy = 0;

  // "line 12" or "f2-line 12" for the ids, "line-12" / "f2-line-12".
  std::string id() const;

 private:
  void grow(poly_unit::cornerspan pts);
};

}  // namespace pictures
