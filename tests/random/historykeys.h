// What the random-input run expects of the window's own keys beyond the
// clipboard and file ones: the history keys, Alt+Home, F2 (the marks) and
// Ctrl+E (a picture), keyed by their name in the window's key table, with
// every text each may put on the message line; the key each name is bound
// to, looked up in that table; and the point list's whole state (all 40
// slots and the count) for comparing bit for bit. A key the window gains
// is one more entry here or in filekeys.h (a test says which is missing).
#pragma once

#include <QKeySequence>
#include <Qt>
#include <array>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "window/keys.h"

namespace randomtest {

// What a key may do, for the run's checks after it.
enum class KeyEffect {
  history,  // goes to another state over a whole action, its snapshot with it; origin and mode stay
  step,     // goes one state at a time: when it goes, the list changes
  view,     // moves the origin only; the list stays
  reduce,   // the list becomes a case no longer than it, the origin may move to show it
  still,    // changes neither the list, the origin, the mode, the snapshot nor the history
};

// The key the window's table binds under name, as Qt delivers it; Qt::Key_unknown
// when the table has no such row.
struct KeyPress {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers mods;
};
inline KeyPress productkey(const std::string& name) {
  const Unit1::windowkey* row = Unit1::findkey(name);
  if (!row) return {};
  const QKeySequence s = QKeySequence::fromString(row->keys, QKeySequence::PortableText);
  if (s.count() != 1) return {};
  return {s[0].key(), s[0].keyboardModifiers()};
}

struct WindowKey {
  const char* name;  // its row in the window's key table
  int weight;  // how often the run presses it, among these keys
  KeyEffect effect;
  bool waitsforholds;   // refused while an offset button is held
  bool waitsfordrags;   // refused while a drag is under way
  bool asks;            // asks for a picture's file name through the dialog's seam
  bool silent;          // may answer nothing: F2 switching the marks, a cancelled dialog
  std::string refused;  // the head of its refusals: "undo refused: "
  std::string went;     // the head of its text when it moved the list or the origin
  std::regex texts;     // every text it may answer with while nothing is under way
};

namespace keytexts {

// Where a history move went: what made the state, numbered within a hold.
inline const std::string label =
    "the polygon (at start|as it stood|after step \\d+ of \\d+ of the (expand|shrink) hold"
    "|after the (paste|open|undo button|draw button|modify button)|after it was reduced"
    "|after a corner was (drawn|taken away|moved)|after a draw gesture|after (clear|reload|save))";
// Added when the list it went to has every corner outside the drawing area.
inline const std::string outside =
    "; every corner lies outside the drawing area (Alt+Home brings them into view)";
inline const std::string outsideoptional =
    "(; every corner lies outside the drawing area \\(Alt\\+Home brings them into view\\))?";
// Added when states that no origin can show were passed over on the way.
inline const std::string passedover =
    "( \\(passed over \\d+ states? that no origin can show\\))?";
// Why the drawing or the table cannot show a state at the current origin.
inline const std::string unshowable =
    "(corner|saved corner|the old corner) \\d+ \\(\\S+ \\S+\\) "
    "(lies outside the drawing|does not fit the table)";
// The refusals while something is under way.
inline const std::string holding = "an offset button is held";
inline const std::string dragging = "a drag is under way";

inline WindowKey historykey(const char* name, int weight, KeyEffect effect, const std::string& word,
                            const std::string& none, bool back) {
  const std::string went = back ? "back to " : "forward to ";
  return {name, weight, effect, true, true, false, false, word + " refused: ", went,
          std::regex(none + "|" + went + label + passedover + outsideoptional + "|" + word +
                     " refused: " +
                     unshowable)};
}

}  // namespace keytexts

// The window's keys the run presses, besides the clipboard and file keys.
inline const std::vector<WindowKey>& windowkeys() {
  using namespace keytexts;
  static const std::vector<WindowKey> keys = {
      historykey("Ctrl+Z", 30, KeyEffect::history, "undo", "nothing to undo", true),
      historykey("Ctrl+Shift+Z", 12, KeyEffect::history, "redo", "nothing to redo", false),
      historykey("Ctrl+Y", 8, KeyEffect::history, "redo", "nothing to redo", false),
      historykey("Alt+Left", 20, KeyEffect::step, "step back", "no earlier state", true),
      historykey("Alt+Right", 12, KeyEffect::step, "step forward", "no later state", false),
      {"Alt+Home", 18, KeyEffect::view, false, true, false, false,
       "Alt+Home refused: ", "origin ",
       std::regex("Alt\\+Home refused: (the polygon is empty|the polygon is (wider|taller) than "
                  "the drawing area|no origin the rulers allow shows every corner)"
                  "|origin (moved to|kept at) \\d+, \\d+: every corner in view")},
      // The refused polygon reduced, as one action.
      {"Ctrl+R", 6, KeyEffect::reduce, true, true, false, false, "Ctrl+R refused: ", "reduced from ",
       std::regex("nothing to reduce: (no offset step has refused the polygon shown"
                  "|a polygon refused as (insufficient points|polygon not closed) is its own smallest case"
                  "|the polygon does not refuse again as it did)"
                  "|reduced from \\d+ to \\d+ corners?: (OK, then )?(wrong polygon|duplicate point"
                  "|intersecting edges|polygon collapsed)" + outsideoptional)},
      // The marks of the last refusal on or off: silent when it switches,
      // in a hold or a drag too.
      {"F2", 10, KeyEffect::still, false, false, false, true, "", "",
       std::regex("no refused step to mark on this polygon")},
      // A picture of the drawing, in a hold or a drag too; refused as the
      // WKT saves are.
      {"Ctrl+E", 7, KeyEffect::still, false, false, true, true, "",
       "saved a picture of the drawing to ",
       std::regex("picture not saved: the file name must end in \\.png or \\.svg"
                  "|save failed: .+ is not a regular file"
                  "|save failed: the picture could not be made"
                  "|save failed, the old file is unchanged: .+"
                  "|save failed: .+"
                  "|saved a picture of the drawing to [^/]+")},
  };
  return keys;
}

// true iff m is a text one of these keys puts on the message line, its
// refusals while a hold runs or a drag is under way included.
inline bool windowkeymessage(const std::string& m) {
  for (const WindowKey& k : windowkeys()) {
    if (std::regex_match(m, k.texts)) return true;
    if (k.refused.empty()) continue;
    if (k.waitsfordrags && m == k.refused + keytexts::dragging) return true;
    if (k.waitsforholds && m == k.refused + keytexts::holding) return true;
  }
  return false;
}

// true iff every "step N of M" in m has 1 <= N <= M
inline bool stepsinorder(const std::string& m) {
  static const std::regex steps("step (\\d+) of (\\d+)");
  for (auto it = std::sregex_iterator(m.begin(), m.end(), steps); it != std::sregex_iterator(); ++it) {
    const long n = std::atol((*it)[1].str().c_str()), total = std::atol((*it)[2].str().c_str());
    if (n < 1 || n > total) return false;
  }
  return true;
}

// A state of the point list: all 40 slots and the count.
struct ListState {
  std::array<poly_unit::fpoint, poly_unit::maxpoints> corners{};
  int count = 0;
};
inline ListState liststate() {
  ListState s;
  for (int i = 1; i <= poly_unit::maxpoints; ++i) s.corners[static_cast<std::size_t>(i) - 1] = poly_unit::pointlist[i];
  s.count = poly_unit::pointcount;
  return s;
}
// true iff both hold the same count and the same stored singles in every slot
inline bool samestate(const ListState& a, const ListState& b) {
  return a.count == b.count && std::memcmp(a.corners.data(), b.corners.data(), sizeof a.corners) == 0;
}

}  // namespace randomtest
