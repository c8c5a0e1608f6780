#include "stepper/reporters.h"

#include <algorithm>
#include <climits>

#include "engine/findings.h"
#include "exact/predicates.h"
#include "exact/steperror.h"

namespace stepper {

void findingsreporter::step(const place& at, const stepinfo& s, std::string& line,
                            std::string& more) {
  (void)at;
  (void)line;
  // The engine still holds the refused list and the step's outcome.
  if (s.code != poly_unit::status_ok)
    more += poly_unit::findinglistlines(poly_unit::findings(poly_unit::defaultmaxfindings));
}

void exactreporter::start(const place& at, const polygon& start) {
  (void)at;
  start_ = start;
  ok_ = 0;
  worst_.reset();
}

void exactreporter::step(const place& at, const stepinfo& s, std::string& line,
                         std::string& more) {
  (void)at;
  if (s.code == poly_unit::status_ok) {
    ++ok_;
    exact::measure m;
    if (exact::steperror(s.before.points.data(), s.after.points.data(), s.before.count, expand_,
                         m)) {
      line += exact::steptext(m);
      if (!worst_ || m.ulps > worst_->ulps) worst_ = m;
    }
  }
  // The check ran on the list before the step; its verdict is the step's.
  more += exact::exactlistlines(exact::disagreements(
      {s.before.points.data(), static_cast<std::uint32_t>(s.before.count)},
      exact::engineverdict(), poly_unit::defaultmaxfindings));
}

void exactreporter::end(const place& at, const polygon& final, bool complete, std::string& more) {
  (void)at;
  if (!complete || ok_ < 1) return;
  exact::measure m;
  if (exact::drift(start_.points.data(), final.points.data(), start_.count, expand_, ok_, m))
    more += exact::drifttext(m, ok_);
}

void runrecorder::start(const place& at, const polygon& start) {
  const int line = static_cast<int>(std::min<long long>(at.line, INT_MAX));
  run_.start(several_ ? at.file : 0, line, expand_, start.points.data(), start.count);
  result_.clear();
  where_.clear();
}

void runrecorder::step(const place& at, const stepinfo& s, std::string& line, std::string& more) {
  (void)at;
  (void)line;
  (void)more;
  run_.step(s.code, s.code == poly_unit::status_ok ? s.usecs : 0, s.after.points.data(), s.after.count);
  result_ = s.text;
  where_ = s.where;
}

void runrecorder::end(const place& at, const polygon& final, bool complete, std::string& more) {
  (void)at;
  (void)final;
  (void)more;
  // A geometry that an internal error ended has no final polygon, in the
  // text as in the pictures; standard error says what happened.
  if (!complete) return;
  // The engine still holds the last step's outcome: its findings when it
  // was refused.
  const bool refused = run_.steps > 0 && run_.lastcode != poly_unit::status_ok;
  run_.finish(result_, refused ? where_ : std::string(),
              refused ? poly_unit::findings() : std::vector<poly_unit::finding>());
  if (exact_ && exact_->worst()) run_.setexact(exact_->worst()->ulps, exact_->worst()->text);
  written(run_);
}

}  // namespace stepper
