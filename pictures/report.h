// The run's report: one self-contained HTML page (no scripts, no fonts or
// images from elsewhere; also well-formed XML) with a summary (geometries,
// steps, OK and refused steps by code, the median step time) and one row
// per geometry: input line, point count, steps run, the result text, where
// it was refused, its median step time, the worst exact error when it was
// measured, its picture, and its start and final WKT. Each row is written
// when its run ends; the summary comes last in the file and the page's own
// style puts it at the top, so memory does not grow with the rows. No Qt.
#pragma once

#include <cstdint>
#include <string>

#include "cases/files.h"
#include "pictures/run.h"

namespace pictures {

class reportfile {
 public:
  // exact: the rows get a column for the worst exact error.
  std::string open(const std::string& path, bool exact);  // "" or the reason
  void add(const geometryrun& r);
  std::string close();  // "" or the reason; the page is in place after ""

 private:
  cases::outfile out_;
  bool exact_ = false;
  long long geometries_ = 0;
  long long steps_ = 0;
  long long bycode_[poly_unit::status_collapsed + 1] = {};
  timehistogram times_;
  std::string buffer_;
};

}  // namespace pictures
