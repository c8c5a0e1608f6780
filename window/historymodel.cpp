// The history of the point list: a ring of the latest states, each with
// what made it, and the moves that walk it. The change points of the window
// (a hold's steps, a paste or an open, a draw or modify gesture, the
// buttons) call in here before and after they change the list or the
// snapshot; a state is recorded only when something differs.
#include <cstdint>
#include <cstring>
#include <string>

#include "window/caselist.h"
#include "window/history.h"

namespace Unit1 {

namespace {
using model::effects;
using poly_unit::slotpolygon;

// What the draw-mode gesture turned out to do, from the counts before and
// after it.
enum class drawresult : std::uint8_t { other, added, removed };

// What a state holds: the point list, the snapshot, and the case of the
// open list the point list was then (list 0 or place 0: none).
struct statevalue {
  slotpolygon list;
  slotpolygon snapshot;
  std::uint32_t listid = 0;
  std::int32_t place = 0;
};

// true iff both are the same state: the polygons bit for bit, and of the
// same case when both belong to the same list. A state of another list (or
// of none) has no case that can be shown now, so its place plays no part.
bool samestate(const statevalue& a, const statevalue& b) {
  return poly_unit::samepolygon(a.list, b.list) && poly_unit::samepolygon(a.snapshot, b.snapshot) &&
         (a.listid != b.listid || a.place == b.place);
}

// The state the window is in now.
statevalue now() {
  statevalue v;
  v.list = poly_unit::currentpolygon();
  v.snapshot = model::snapshot();
  if (!caselistcases.empty()) {
    v.listid = caselistid;
    v.place = caselistplace;
  }
  return v;
}

struct entry {
  statevalue value;
  std::uint32_t action;  // the entries of one action share it
  std::uint32_t step;    // a hold's step number from 1; else what a draw gesture did
  historykind kind;
};

// The ring, allocated once with the program; it is only written as far as
// states are recorded.
entry ring[historycapacity];
static_assert(sizeof(ring) <= 8u * 1024u * 1024u, "the history keeps to 8 MB");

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

// true iff the window is in the state now
bool listis(const entry& e) { return samestate(now(), e.value); }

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
  e.value = now();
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
    case historykind::save: return "the polygon after save";
    case historykind::drawbutton: return "the polygon after the draw button";
    case historykind::modifybutton: return "the polygon after the modify button";
    case historykind::reduce: return "the polygon after it was reduced";
  }
  return "the polygon";
}

// Why the drawing and the table cannot show the state at the current
// origin, as a paste is refused; "" when they can. An empty list still
// draws slot 1's marker, which the state brings along.
std::string whynot(const entry& e) {
  const statevalue& v = e.value;
  return model::unshowable(v.list.corners(), Unit1::currentorigin(), v.snapshot, v.list.slots[0]);
}

// Whether some origin the rulers allow shows every corner of the state and
// its snapshot, and the table can show its coordinates. A hold can run a
// corner out of the drawing's reach at every origin; such a state is passed
// over, or it would bar the way back past it.
bool showablesomewhere(const entry& e) { return model::showablesomewhere(e.value.list, e.value.snapshot); }


// The point list becomes state target, as a paste replaces it.
void go(std::uint64_t target, const char* what, bool back, effects& fx) {
  int passed = 0;
  while (!(back ? target == lo : target == hi) && !showablesomewhere(at(target))) {
    target = back ? target - 1 : target + 1;
    ++passed;
  }
  const entry& e = at(target);
  const std::string why = whynot(e);
  if (!why.empty()) {
    fx.message(std::string(what) + " refused: " + why);
    return;
  }
  // A state of another case of the list open now shows that case again;
  // the case shown keeps its working copy.
  const bool othercase = !caselistcases.empty() && e.value.listid == caselistid && e.value.place != 0 &&
                         e.value.place != caselistplace;
  if (othercase) showcase(e.value.place);
  poly_unit::setcurrentpolygon(e.value.list);
  model::setsnapshot(e.value.snapshot);
  cur = target;
  std::string over;
  if (passed > 0)
    over = " (passed over " + std::to_string(passed) + (passed == 1 ? " state" : " states") +
           " that no origin can show)";
  fx.message(std::string(back ? "back to " : "forward to ") + label(e) + over +
             model::outsidenote(e.value.list.corners(), Unit1::currentorigin()));
  fx.redraw();
  fx.table();
  if (othercase) fx.title();
}

}  // namespace

// The history keys wait while the list is being changed by a hold or a drag.
bool historybusy(const std::string& what, effects& fx) {
  if (holdsrunning > 0 || repeating) {
    fx.message(what + " refused: an offset button is held");
    return true;
  }
  if (dragstate != 0 || rulerdrag) {
    fx.message(what + " refused: a drag is under way");
    return true;
  }
  return false;
}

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
    const std::uint8_t was = before.value.list.count;
    const drawresult r = poly_unit::pointcount > was   ? drawresult::added
                         : poly_unit::pointcount < was ? drawresult::removed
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

namespace {

// A history move: refused while a hold or a drag is under way, "none" at
// the end it heads for; else one state back or forward, or with whole over
// the whole action next to the list.
void move(const char* what, bool back, bool whole, const char* none, effects& fx) {
  if (historybusy(what, fx)) return;
  historybefore();
  if (back ? cur == lo : cur == hi) {
    fx.message(none);
    return;
  }
  std::uint64_t target = back ? cur - 1 : cur + 1;
  if (whole && back) {
    // Back over the run of states the last action made, to the one before
    // it (or to the oldest held, when the ring has dropped that one).
    const std::uint32_t a = at(cur).action;
    std::uint64_t first = cur;
    while (first > lo && at(first - 1).action == a) --first;
    target = first > lo ? first - 1 : lo;
  } else if (whole) {
    const std::uint32_t a = at(target).action;
    while (target < hi && at(target + 1).action == a) ++target;
  }
  go(target, what, back, fx);
}

}  // namespace

void historyundo(effects& fx) { move("undo", true, true, "nothing to undo", fx); }
void historyredo(effects& fx) { move("redo", false, true, "nothing to redo", fx); }
void historystepback(effects& fx) { move("step back", true, false, "no earlier state", fx); }
void historystepforward(effects& fx) { move("step forward", false, false, "no later state", fx); }

void historyreset() {
  held = false;
  lo = hi = cur = 0;
  nextaction = 1;
  holdsrunning = 0;
}

int historysize() { return held ? static_cast<int>(hi - lo + 1) : 0; }
int historyposition() { return held ? static_cast<int>(cur - lo) : 0; }
std::size_t historybytes() { return sizeof ring; }

}  // namespace Unit1
