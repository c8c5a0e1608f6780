// The window model: the working state (the point list, which is the
// engine's window instance, the snapshot, the origin, the mode, the history
// and the case list), the questions about a state, and the commands that
// change it. Plain C++: nothing of the forms and no control; the form's
// handlers call a command with a sink and carry its effects out, in the
// order the command gives them.
//
// The questions are pure functions of (polygon, origin, snapshot): they read
// no module variable and change none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/polygon.h"
#include "cases/wkt.h"
#include "engine/reduce.h"
#include "window/mapping.h"
#include "window/state.h"

namespace model {

using poly_unit::cornerspan;
using poly_unit::fpoint;
using poly_unit::slotpolygon;
using Unit1::origin;

// ---- the effects of a command, in order ----

// What a command asks of the view. Each call comes in the order the
// command's effects happen; the state is already as the command left it at
// that point.
class effects {
 public:
  virtual ~effects() = default;
  // The message line's text.
  virtual void message(const std::string& text) = 0;
  // A full redraw of the drawing from the state.
  virtual void redraw() = 0;
  // The table rewritten from the point list.
  virtual void table() = 0;
  // The window's title from the case list (windowtitle).
  virtual void title() = 0;
  // The origin moved from `from` to the state's origin: the rulers' markers
  // follow.
  virtual void originmoved(origin from) = 0;
  // Every row of the table emptied.
  virtual void tablecleared() {}
  // The bare background drawn and shown, no plot on it.
  virtual void background() {}
};

// ---- the working state as values ----

// The model's whole state back to the start: the module variables, the
// history, the case list and the file open (the engine's list is the
// engine's to reset).
void reset();

// The point list's corners now (slots 1 .. pointcount), as a vector.
std::vector<fpoint> currentcorners();
// A vector's corners as a span.
inline cornerspan spanof(const std::vector<fpoint>& pts) {
  return cornerspan{pts.data(), static_cast<std::uint32_t>(pts.size())};
}
// true iff the two lists hold the same corners, bit for bit.
inline bool samecorners(const std::vector<fpoint>& a, const std::vector<fpoint>& b) {
  return poly_unit::samecorners(spanof(a), spanof(b));
}
// "1 point", "5 points".
inline std::string pointstext(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " point" : " points");
}

// The snapshot now (savedpoints, savedcount), and setting it.
slotpolygon snapshot();
void setsnapshot(const slotpolygon& s);

// ---- questions about a state (pure) ----

// Why the drawing and the table cannot show pts as the point list at
// origin o with the snapshot s (a corner beyond the 16-bit pixel range, a
// coordinate the table cannot format), naming the corner; "" when they
// can. An empty list still draws the marker of slot 1, which holds slot1.
std::string unshowable(cornerspan pts, origin o, const slotpolygon& s, const fpoint& slot1);
// The same for pts as the point list now: at the origin and with the
// snapshot and slot 1 the window has.
std::string unshowablenow(cornerspan pts);
// true iff some origin the rulers allow shows the list and its snapshot
bool showablesomewhere(const slotpolygon& list, const slotpolygon& s);
// The origin that shows the list and its snapshot: now when it does, else
// the first the rulers allow (by columns, then rows); false when none does.
bool showingorigin(const slotpolygon& list, const slotpolygon& s, origin now, origin& found);
// "" when the list is empty or a corner lies inside the drawing area at o;
// else a sentence to add to the message line that says so and names the key.
std::string outsidenote(cornerspan pts, origin o);

// Into view: the allowed origin at which every corner lies inside the
// drawing area, the polygon's box nearest the area's centre (between two
// equally near, the one nearer now), the snapshot still drawable there.
struct intoviewplan {
  bool ok = false;
  origin to;
  std::string why;  // when not ok: "the polygon is wider than the drawing area" ...
};
intoviewplan intoview(cornerspan pts, const slotpolygon& s, origin now);

// ---- commands ----

// Alt+Home: moves the origin to the plan's, or says why not.
void intoviewcommand(effects& fx);

// The point list becomes pts, as a reload puts the snapshot back (slots
// above the new count keep what they held), one action of the history of
// kind (a value of Unit1::historykind); done goes on the message line with
// the outside note, then the drawing is redrawn and the table rewritten.
void replacepoints(const std::vector<fpoint>& pts, const std::string& done, int kind, effects& fx);
// The same without a change point of its own (inside the caller's).
void showpoints(const std::vector<fpoint>& pts, const std::string& done, effects& fx);
// "" for a read without a rounding note; else "; " and the note: "; 4000000.1
// is held as 4000000 (single precision; 1 number of this geometry changed)".
std::string roundingnote(const cases::readresult& r);
// Reads text; when it is a point list that can be shown, it becomes the
// point list and "<verb> 5 points from <source>" goes on the message line,
// with the read's rounding note after it.
// "" then, else the reason, and nothing has changed.
std::string taketext(const std::string& text, const char* verb, const std::string& source, int kind,
                     effects& fx);

// The buttons' changes of the state, each one change point of the history.
void clearbutton(effects& fx);    // the list, its slots and the snapshot emptied
void savebutton(effects& fx);     // the snapshot becomes the point list
void reloadbutton(effects& fx);   // the point list becomes the snapshot
void modebutton(std::uint8_t mode, effects& fx);  // the mode, the snapshot dropped

// ---- Ctrl+R: the refused polygon reduced ----

// The hold loop tells the model of every step it runs: a hold begins, a
// step starts from the list now, a step ended with its code. The model
// keeps the first refusal of a run of refusals of the same list, its step
// number within the hold, the list refused and the input of the OK step
// before it in the same hold.
void holdbegins();
void stepbegins();
void stepended(bool expand, std::uint8_t code);
// Forgets the steps and the refusal (reset does too).
void resetreduce();

// What Ctrl+R would reduce now: the code, the step within its hold, the
// direction, the list refused and the input of the OK step just before it
// (empty when the refused step was the hold's first or came after a
// refused one). code is 0 when the list shown is not the one refused.
struct refusedcase {
  std::uint8_t code = 0;
  long long step = 0;
  bool expand = false;
  std::vector<fpoint> refused;
  std::vector<fpoint> before;
};
refusedcase lastrefusal();
// The reducer's judge of outcome o as the window's: a candidate keeps the
// outcome only when the engine says so and the window can hold it (40
// slots) and show it with the snapshot s (the table, and now or another
// origin the rulers allow).
reduce::judge windowjudge(const reduce::outcome& o, const slotpolygon& s, origin now);

// Ctrl+R: the refused list replaced by its reduced case, one change of
// the history, judged on an engine instance of its own and kept among the
// lists the window can show (40 slots, the table, some allowed origin);
// the origin moves when the one now cannot show it. Refused during a hold
// or a drag, and with "nothing to reduce: ..." when no step refused the
// list shown, or its refusal is its own smallest case (codes 1 and 2).
void reducecommand(effects& fx);

}  // namespace model
