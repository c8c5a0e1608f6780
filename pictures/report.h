// The run's report: one self-contained HTML page (no scripts, no fonts or
// images from elsewhere; also well-formed XML) with a summary (the input
// files and their lines, the unreadable lines, geometries, steps, OK and
// refused steps by code, the median step time, three plots) and the rows
// of the geometries, each written when its run ends: a row with a picture
// for the first 1,000 refused and the first 100 OK geometries (every one
// with `all`), a compact row (place, points, steps, result, where) for
// every other refused one, and a count of the other OK ones. The summary
// comes last in the file and the page's own style puts it at the top, so
// memory does not grow with the rows: the plots keep a pixel grid and a few
// counts, the unreadable lines the first 100. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cases/files.h"
#include "pictures/run.h"

namespace pictures {

class reportfile {
 public:
  // The rows with a picture: of refused geometries, of OK ones.
  static constexpr long long refusedpictures = 1000;
  static constexpr long long okpictures = 100;
  // The unreadable lines the summary names; the rest are counted.
  static constexpr long long unreadablenamed = 100;

  struct settings {
    bool exact = false;               // a column for the worst exact error, and its plot
    bool all = false;                 // every geometry gets a row with its picture
    std::vector<std::string> files;   // the input files in order ("-" standard input)
  };
  std::string open(const std::string& path, const settings& s);  // "" or the reason
  std::string open(const std::string& path, bool exact) {
    settings s;
    s.exact = exact;
    return open(path, s);
  }
  void add(const geometryrun& r);
  // A line that was not stepped (line 0: the whole file), the reason as
  // standard error says it. file is the file's place, 1-based.
  void unreadable(int file, const std::string& name, long long line, int column,
                  const std::string& reason);
  // The lines read of the file at place file (1-based).
  void linesread(int file, long long lines);
  std::string close();  // "" or the reason; the page is in place after ""

 private:
  cases::outfile out_;
  settings settings_;
  long long geometries_ = 0;
  long long steps_ = 0;
  long long bycode_[poly_unit::status_collapsed + 1] = {};
  timehistogram times_;
  timehistogram nanos_;
  bool allnanos_ = true;  // every OK step of every geometry timed in nanoseconds
  long long refusedrows_ = 0, okrows_ = 0, okhidden_ = 0;
  std::vector<long long> lines_;
  struct bad {
    std::string place;
    std::string reason;
  };
  std::vector<bad> unreadable_;
  long long unreadablecount_ = 0;
  // Step time against corner count: one bit a pixel of the plot.
  std::vector<bool> dots_;
  long long dotted_ = 0;
  // Worst exact errors by bin (see report.cpp).
  std::vector<long long> exactbins_;
  std::string buffer_;

  void plots(std::string& s) const;
};

}  // namespace pictures
