/*
 * Turns the stepping of each geometry into extra output lines and into recorded runs for the
 * pictures and the report. An observer gets start, then step for each step, then end; start drops
 * the previous geometry's state, so the order matters. The findings text and the recorded runs
 * draw on the same stepfindings. The recorder also reads the exact reporter's worst error at its
 * end, so that reporter must have followed the same geometry's steps by then and not yet started
 * the next.
 */
#include "stepper/reporters.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/findings.h"
#include "exact/predicates.h"
#include "exact/steperror.h"
#include "stepper/placeid.h"
#include "exact/stepreach.h"
#include "exact/turnround.h"

namespace stepper {

poly_unit::findinglist stepfindings(const stepinfo& s, std::uint64_t cap) {
  if (s.code == poly_unit::status_ok) return {};
  // At most cap listed, the rest counted (through the edge index).
  poly_unit::findinglist all = poly_unit::polygonfindings(s.before.span(), cap);
  if (s.collapsed)
    poly_unit::appendfindings(
        all, poly_unit::collapsefindings(s.before.span(), s.moved.span(), s.expand, cap), cap);
  return all;
}

void findingsreporter::step(const place& at, const stepinfo& s, std::string& line,
                            std::string& more) {
  (void)at;
  (void)line;
  if (s.code == poly_unit::status_ok) return;
  // A negative maximum becomes 0; cast directly, -1 would turn into the largest 64-bit count and
  // lift the cap.
  more += poly_unit::findinglistlines(stepfindings(s, max_ > 0 ? static_cast<std::uint64_t>(max_) : 0));
}

void exactreporter::start(const place& at, const polygon& start) {
  (void)at;
  start_ = start;
  ok_ = 0;
  stucksaid_ = false;
  worst_.reset();
}

void exactreporter::step(const place& at, const stepinfo& s, std::string& line,
                         std::string& more) {
  (void)at;
  if (s.code == poly_unit::status_ok) {
    ++ok_;
    exact::measure m;
    if (exact::steperror(s.before.span(), s.after.span(), expand_, m, distance_)) {
      line += exact::steptext(m);
      // The strict comparison keeps the earliest of equally bad steps.
      if (!worst_ || m.ulps > worst_->ulps) worst_ = m;
    }
  }
  // The check ran on the list before the step; its verdict is the step's.
  exact::verdict v;
  // Filled for OK and refused steps alike, so a disagreement shows in either direction; this has
  // to come before the return for refused steps.
  v.status = s.code;
  v.first = s.first;
  v.second = s.second;
  more += exact::exactlistlines(
      exact::disagreements(s.before.span(), v, max_ > 0 ? static_cast<std::uint64_t>(max_) : 0));
  if (s.code != poly_unit::status_ok) return;
  // The count comes from the list before the step but serves both arrays, which are paired by
  // index.
  const std::uint32_t n = s.before.count();
  if (!stucksaid_) {
    const exact::stuckcorner stuck =
        exact::firststuckcorner(s.before.points.data(), s.after.points.data(), n, value_);
    // The flag is set only once a corner is found, so the search repeats at each OK step until
    // then.
    if (stuck.corner > 0) {
      stucksaid_ = true;
      more += exact::stucktext(distance_.empty() ? "0.025" : distance_, stuck) + "\n";
    }
  }
  more += exact::turnedlines(exact::turnededges(s.before.points.data(), s.after.points.data(), n));
}

void exactreporter::end(const place& at, const polygon& final, bool complete, std::string& more) {
  (void)at;
  // Only OK steps count: if the fifth step is refused, the drift is that of 4 steps.
  if (!complete || ok_ < 1) return;
  exact::measure m;
  if (exact::drift(start_.span(), final.span(), expand_, ok_, m, distance_))
    more += exact::drifttext(m, ok_);
}

void runrecorder::start(const place& at, const polygon& start) {
  const int line = static_cast<int>(std::min<long long>(at.line, INT_MAX));
  run_.start(several_ ? at.file : 0, line, expand_, start.span());
  run_.distance = distance_;
  run_.source = placetext(at);
  if (!at.label.empty() || !at.about.empty()) {
    run_.place = run_.source;
    // A line's id stays line-N (with its file's place when several are given).
    std::string id = at.label.empty() ? std::string() : placeid(at.label);
    if (!id.empty() && several_ && id.compare(0, 5, "line-") == 0) id = "f" + std::to_string(at.file) + "-" + id;
    run_.anchor = id;
    run_.about = at.about;
  }
  // Without this, a geometry that runs no step would finish with the previous one's result. last_
  // may stay, as it is read only after a refused step has just set it.
  result_.clear();
  where_.clear();
}

void runrecorder::step(const place& at, const stepinfo& s, std::string& line, std::string& more) {
  (void)at;
  (void)line;
  (void)more;
  run_.step(s.code, s.code == poly_unit::status_ok ? s.usecs : 0, s.after.span(), s.ns);
  result_ = s.text;
  where_ = s.where;
  // The last step's findings are drawn when it was refused.
  if (s.code != poly_unit::status_ok) last_ = s;
}

void runrecorder::end(const place& at, const polygon& final, bool complete, std::string& more) {
  (void)at;
  (void)final;
  (void)more;
  // A geometry that an internal error ended has no final polygon, in the
  // text as in the pictures; standard error says what happened.
  if (!complete) return;
  // Only the last step decides; the test of steps keeps lastcode from being read when none ran.
  const bool refused = run_.steps > 0 && run_.lastcode != poly_unit::status_ok;
  poly_unit::findinglist found;
  if (refused) found = stepfindings(last_, pictures::mostmarked);
  run_.finish(result_, refused ? where_ : std::string(), std::move(found.listed), found.more);
  if (exact_ && exact_->worst()) run_.setexact(exact_->worst()->ulps, exact_->worst()->text);
  // The reference is to a member the next start reuses, so written() must copy whatever it keeps.
  written(run_);
}

}  // namespace stepper
