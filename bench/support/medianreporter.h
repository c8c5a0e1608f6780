// The console reporter of Google Benchmark that also keeps the median of
// each benchmark's repetitions, by name, for a benchmark's own summary.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class medianreporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;  // nanoseconds per call, by function name
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median" && !run.error_occurred)
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of name, or NaN when it did not run.
  double median(const std::string& name) const {
    const auto it = medians.find(name);
    return it == medians.end() ? NAN : it->second;
  }
};

}  // namespace benchsupport
