// The observers behind marendo-step's --findings, --exact, --svg and
// --report: each follows the stepping (observer.h) and adds its lines to the
// text or writes its file. Everything they do happens after the step's timed
// stretch and reads the engine without changing it.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "exact/steperror.h"
#include "pictures/picture.h"
#include "pictures/report.h"
#include "pictures/run.h"
#include "stepper/observer.h"

namespace stepper {

// --findings: after the "  at:" line of a refused step, "  finding: TEXT"
// for every fault of the polygon, in the order the checks meet them.
// At most max of them a step, then "  finding: K more".
class findingsreporter : public observer {
 public:
  explicit findingsreporter(long long max) : max_(max) {}
  void step(const place& at, const stepinfo& s, std::string& line, std::string& more) override;

 private:
  long long max_;
};

// --exact: every OK step's line ends with " exact=U@I"; "  exact: TEXT"
// after each step where the exact predicates decide otherwise than the
// check; after the last step of a geometry with K >= 1 OK steps,
// "  drift: U@I after K steps" (before its final WKT). After an OK step
// also, once a geometry, the first corner the step could not move (it is
// under half the single spacing there), and every edge that turned round.
class exactreporter : public observer {
 public:
  // distance: the step's distance as the user wrote it, which the exact
  // check takes as that decimal exactly; "" for the default 1/40. max: the
  // most "  exact:" lines a step lists (--max-findings), then "  exact: K more".
  explicit exactreporter(bool expand, std::string distance = "",
                         long long max = poly_unit::defaultmaxfindings)
      : expand_(expand), distance_(std::move(distance)), max_(max) {}
  // The way and the distance of the geometries that follow (a "#!" line
  // sets them): distance as for the constructor, value the engine's.
  void setway(bool expand, std::string distance, long double value) {
    expand_ = expand;
    distance_ = std::move(distance);
    value_ = value;
  }
  void start(const place& at, const polygon& start) override;
  void step(const place& at, const stepinfo& s, std::string& line, std::string& more) override;
  void end(const place& at, const polygon& final, bool complete, std::string& more) override;

  // The largest step error of the geometry so far; none before its first
  // measured step.
  const std::optional<exact::measure>& worst() const { return worst_; }

 private:
  bool expand_;
  std::string distance_;
  long long max_;
  long double value_ = 0.025L;  // the engine's distance, for the stuck corner
  bool stucksaid_ = false;      // the geometry's stuck corner is said
  polygon start_;
  long long ok_ = 0;
  std::optional<exact::measure> worst_;
};

// What --svg and --report share: each geometry's run recorded for its
// picture and its row (pictures::geometryrun), handed to written() when it
// ends.
class runrecorder : public observer {
 public:
  // several: more than one input file, so that the ids name the file's
  // place; exact: the worst step error to record, or nullptr.
  runrecorder(bool expand, bool several, const exactreporter* exact)
      : expand_(expand), several_(several), exact_(exact) {}
  // The way and the distance as the user wrote it ("" for the default) of
  // the geometries that follow.
  void setway(bool expand, std::string distance) {
    expand_ = expand;
    distance_ = std::move(distance);
  }
  void start(const place& at, const polygon& start) override;
  void step(const place& at, const stepinfo& s, std::string& line, std::string& more) override;
  void end(const place& at, const polygon& final, bool complete, std::string& more) override;

 protected:
  virtual void written(const pictures::geometryrun& r) = 0;

 private:
  bool expand_;
  std::string distance_;
  bool several_;
  const exactreporter* exact_;
  pictures::geometryrun run_;
  std::string result_, where_;
  stepinfo last_;  // the last refused step
};

}  // namespace stepper
