// The history of the point list: a ring of the latest states, each with
// what made it, and the keys that walk it. The change points of the window
// (a hold's steps, a paste or an open, a draw or modify gesture, the undo
// button, clear, reload) call in here before and after they change the
// list; a state is recorded only when something differs.
#include "window/history.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "window/intoview.h"
#include "window/layout.h"

namespace Unit1 {

namespace {
using forms::TObject;
using poly_unit::fpoint;

using poly_unit::pointcount;
using poly_unit::pointlist;

// What the draw-mode gesture turned out to do, from the counts before and
// after it.
enum class drawresult : std::uint8_t { other, added, removed };

struct entry {
  fpoint slots[poly_unit::maxpoints];
  std::uint32_t action;  // the entries of one action share it
  std::uint32_t step;    // a hold's step number from 1; else what a draw gesture did
  std::uint8_t count;
  historykind kind;
};

// The ring, allocated once with the program; it is only written as far as
// states are recorded.
entry ring[historycapacity];
static_assert(sizeof(ring) <= 4u * 1024u * 1024u, "the history keeps to 4 MB");

// The states held are the sequence numbers lo..hi (none while held is
// false); the point list is at state cur. A state's place in the ring is
// its number modulo the capacity.
bool held = false;
std::uint64_t lo = 0;
std::uint64_t hi = 0;
std::uint64_t cur = 0;
std::uint32_t nextaction = 1;
// Holds under way, nested ones counted too.
int holdsrunning = 0;

entry& at(std::uint64_t seq) { return ring[seq % historycapacity]; }

// true iff the point list holds exactly the state's slots (bit for bit) and count
bool listis(const entry& e) {
  return pointcount == e.count &&
         std::memcmp(pointlist.data(), e.slots, sizeof e.slots) == 0;
}

// The point list as a new latest state; the states ahead of cur are dropped,
// the oldest one too when the ring is full.
void append(historykind kind, std::uint32_t action, std::uint32_t step) {
  if (held) {
    hi = cur + 1;
    if (hi - lo >= static_cast<std::uint64_t>(historycapacity)) ++lo;
  } else {
    held = true;
    lo = hi = 0;
  }
  cur = hi;
  entry& e = at(hi);
  std::memcpy(e.slots, pointlist.data(), sizeof e.slots);
  e.count = pointcount;
  e.action = action;
  e.step = step;
  e.kind = kind;
}

// The first state is the list as the history first finds it.
void begin() {
  if (!held) append(historykind::start, nextaction++, 0);
}

std::string stepsofhold(const entry& e) {
  std::uint32_t total = 0;
  for (std::uint64_t s = lo; s <= hi; ++s) {
    const entry& o = at(s);
    if (o.action == e.action && o.step > total) total = o.step;
  }
  return "step " + std::to_string(e.step) + " of " + std::to_string(total);
}

// Where the history went, for the message line.
std::string label(const entry& e) {
  switch (e.kind) {
    case historykind::start: return "the polygon at start";
    case historykind::unrecorded: return "the polygon as it stood";
    case historykind::expand: return "the polygon after " + stepsofhold(e) + " of the expand hold";
    case historykind::shrink: return "the polygon after " + stepsofhold(e) + " of the shrink hold";
    case historykind::paste: return "the polygon after the paste";
    case historykind::open: return "the polygon after the open";
    case historykind::draw:
      if (e.step == static_cast<std::uint32_t>(drawresult::added))
        return "the polygon after a corner was drawn";
      if (e.step == static_cast<std::uint32_t>(drawresult::removed))
        return "the polygon after a corner was taken away";
      return "the polygon after a draw gesture";
    case historykind::modify: return "the polygon after a corner was moved";
    case historykind::undobutton: return "the polygon after the undo button";
    case historykind::clear: return "the polygon after clear";
    case historykind::reload: return "the polygon after reload";
  }
  return "the polygon";
}

// Why the drawing and the table cannot show the state at the current
// origin, as a paste is refused; "" when they can. An empty list still
// draws slot 1's marker, which the state brings along.
std::string whynot(const entry& e) {
  if (e.count > 0) return unshowable(std::vector<fpoint>(e.slots, e.slots + e.count));
  // unshowable asks the point list's slot 1 for an empty list: let it ask
  // the state's, and put the list's back (unshowable throws nothing).
  const fpoint keep = pointlist[1];
  pointlist[1] = e.slots[0];
  const std::string why = unshowable({});
  pointlist[1] = keep;
  return why;
}

// Whether some origin the rulers allow shows every corner of the state and
// the table can show its coordinates (the snapshot left out: a mode button
// drops it). A hold can run a corner out of the drawing's reach at every
// origin; such a state is passed over, or it would bar the way back past it.
bool showablesomewhere(const entry& e) {
  const std::int16_t ox = originx, oy = originy;
  const std::uint8_t keepsaved = savedcount;
  savedcount = 0;
  bool any = false;
  for (int x = layout::minorigin; x <= layout::maxoriginx && !any; x += layout::minorigin)
    for (int y = layout::minorigin; y <= layout::maxoriginy && !any; y += layout::minorigin) {
      originx = static_cast<std::int16_t>(x);
      originy = static_cast<std::int16_t>(y);
      any = whynot(e).empty();
    }
  originx = ox;
  originy = oy;
  savedcount = keepsaved;
  return any;
}

// The history keys wait while the list is being changed by a hold or a drag.
bool refusedwhilebusy(const char* what) {
  if (holdsrunning > 0 || repeating) {
    setmsg(std::string(what) + " refused: an offset button is held");
    return true;
  }
  if (dragstate != 0 || rulerdrag) {
    setmsg(std::string(what) + " refused: a drag is under way");
    return true;
  }
  return false;
}

// The point list becomes state target, as a paste replaces it.
void go(std::uint64_t target, const char* what, bool back) {
  int passed = 0;
  while (!(back ? target == lo : target == hi) && !showablesomewhere(at(target))) {
    target = back ? target - 1 : target + 1;
    ++passed;
  }
  const entry& e = at(target);
  const std::string why = whynot(e);
  if (!why.empty()) {
    setmsg(std::string(what) + " refused: " + why);
    return;
  }
  std::memcpy(pointlist.data(), e.slots, sizeof e.slots);
  pointcount = e.count;
  cur = target;
  std::string over;
  if (passed > 0)
    over = " (passed over " + std::to_string(passed) + (passed == 1 ? " state" : " states") +
           " that no origin can show)";
  setmsg(std::string(back ? "back to " : "forward to ") + label(e) + over + outsidenote());
  redrawall();
  filltable();
}

}  // namespace

void historybefore() {
  if (!held) {
    begin();
    return;
  }
  if (!listis(at(cur))) append(historykind::unrecorded, nextaction++, 0);
}

void historyafter(historykind kind) {
  begin();
  const entry& before = at(cur);
  if (listis(before)) return;
  std::uint32_t what = 0;
  if (kind == historykind::draw) {
    const drawresult r = pointcount > before.count   ? drawresult::added
                         : pointcount < before.count ? drawresult::removed
                                                     : drawresult::other;
    what = static_cast<std::uint32_t>(r);
  }
  append(kind, nextaction++, what);
}

historyhold::historyhold(bool expand)
    : action_(nextaction++), kind_(expand ? historykind::expand : historykind::shrink) {
  ++holdsrunning;
}

historyhold::~historyhold() { --holdsrunning; }

historyhold::step::~step() {
  begin();
  if (listis(at(cur))) return;
  append(hold_.kind_, hold_.action_, ++hold_.steps_);
}

void undocommand() {
  if (refusedwhilebusy("undo")) return;
  historybefore();
  if (cur == lo) {
    setmsg("nothing to undo");
    return;
  }
  // Back over the run of states the last action made, to the one before it
  // (or to the oldest held, when the ring has dropped that one).
  const std::uint32_t a = at(cur).action;
  std::uint64_t first = cur;
  while (first > lo && at(first - 1).action == a) --first;
  go(first > lo ? first - 1 : lo, "undo", true);
}

void redocommand() {
  if (refusedwhilebusy("redo")) return;
  historybefore();
  if (cur == hi) {
    setmsg("nothing to redo");
    return;
  }
  const std::uint32_t a = at(cur + 1).action;
  std::uint64_t last = cur + 1;
  while (last < hi && at(last + 1).action == a) ++last;
  go(last, "redo", false);
}

void stepbackcommand() {
  if (refusedwhilebusy("step back")) return;
  historybefore();
  if (cur == lo) {
    setmsg("no earlier state");
    return;
  }
  go(cur - 1, "step back", true);
}

void stepforwardcommand() {
  if (refusedwhilebusy("step forward")) return;
  historybefore();
  if (cur == hi) {
    setmsg("no later state");
    return;
  }
  go(cur + 1, "step forward", false);
}

void historyreset() {
  held = false;
  lo = hi = cur = 0;
  nextaction = 1;
  holdsrunning = 0;
}

int historysize() { return held ? static_cast<int>(hi - lo + 1) : 0; }
int historyposition() { return held ? static_cast<int>(cur - lo) : 0; }

}  // namespace Unit1
