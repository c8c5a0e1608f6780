// Ctrl+R: the polygon the last offset step refused, shrunk to the smallest
// case with the same outcome. The hold loop tells the model of each step,
// so that the list before the refused step's OK predecessor is at hand;
// the reducer judges every candidate on an engine instance of its own, so
// the window's engine, its marks and its message keep the refusal until
// the list changes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reduce.h"
#include "window/history.h"
#include "window/model.h"

namespace model {

namespace {

// The hold under way (or the last one): its steps so far, the input of
// the step running and of its last OK step.
struct holdrecord {
  long long steps = 0;
  bool lastok = false;
  std::vector<fpoint> input;
  std::vector<fpoint> okinput;
};
holdrecord hold;
// The first refusal of the list refused last.
refusedcase refusal;


slotpolygon polygonof(const std::vector<fpoint>& pts) {
  slotpolygon p;
  for (std::size_t i = 0; i < pts.size(); ++i) p.slots[i] = pts[i];
  p.count = static_cast<std::uint8_t>(pts.size());
  return p;
}

std::string corners(std::size_t n) { return std::to_string(n) + (n == 1 ? " corner" : " corners"); }

}  // namespace

void holdbegins() {
  hold = holdrecord{};
}

void stepbegins() { hold.input = currentcorners(); }

void stepended(bool expand, std::uint8_t code) {
  ++hold.steps;
  if (code == poly_unit::status_ok) {
    hold.lastok = true;
    hold.okinput = hold.input;
    return;
  }
  const bool again = refusal.code == code && refusal.expand == expand && model::samecorners(refusal.refused, hold.input);
  const bool okbefore = hold.lastok;
  hold.lastok = false;
  // The same list refused again the same way (the hold goes on, or the
  // button is clicked again) keeps its first refusal.
  if (again && !okbefore) return;
  refusal.code = code;
  refusal.expand = expand;
  refusal.refused = hold.input;
  refusal.before = okbefore ? hold.okinput : std::vector<fpoint>();
  refusal.step = okbefore ? hold.steps : 1;
}

refusedcase lastrefusal() {
  if (refusal.code == 0 || !model::samecorners(refusal.refused, currentcorners())) return refusedcase{};
  return refusal;
}

void resetreduce() {
  hold = holdrecord{};
  refusal = refusedcase{};
}

reduce::judge windowjudge(const reduce::outcome& o, const slotpolygon& s, origin now) {
  return [engine = reduce::enginejudge(o), s, now](const std::vector<fpoint>& closed) {
    origin at;
    return closed.size() <= static_cast<std::size_t>(poly_unit::maxpoints) &&
           showingorigin(polygonof(closed), s, now, at) && engine(closed);
  };
}

void reducecommand(effects& fx) {
  if (Unit1::historybusy("Ctrl+R", fx)) return;
  const refusedcase r = lastrefusal();
  if (r.code == 0) {
    fx.message("nothing to reduce: no offset step has refused the polygon shown");
    return;
  }
  if (!reduce::reducible(r.code)) {
    fx.message(std::string("nothing to reduce: a polygon refused as ") + poly_unit::polymessages[r.code] +
               " is its own smallest case");
    return;
  }
  const reduce::outcome o = reduce::outcomeof(r.code, r.step, r.expand);
  const std::vector<fpoint>& start = o.okfirst ? r.before : r.refused;
  const slotpolygon snap = snapshot();
  const origin now = Unit1::currentorigin();
  const reduce::corners first = reduce::opened(start);
  const reduce::result res = reduce::shrink(first, windowjudge(o, snap, now));
  if (!res.kept) {
    fx.message("nothing to reduce: the polygon does not refuse again as it did");
    return;
  }
  const std::vector<fpoint> best = reduce::closed(res.best);
  origin to = now;
  showingorigin(polygonof(best), snap, now, to);
  if (to.x != now.x || to.y != now.y) {
    Unit1::originx = to.x;
    Unit1::originy = to.y;
    fx.originmoved(now);
  }
  replacepoints(best,
                "reduced from " + std::to_string(first.size()) + " to " + corners(res.best.size()) + ": " +
                    reduce::outcometext(o),
                static_cast<int>(Unit1::historykind::reduce), fx);
}

}  // namespace model
