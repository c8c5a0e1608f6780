// The history of the point list: every change is recorded with the state
// before it, so that Ctrl+Z takes back a whole action (a whole hold of an
// offset button, a whole drag, a paste ...), Ctrl+Shift+Z and Ctrl+Y redo
// it, and Alt+Left and Alt+Right walk one state at a time (each step of a
// hold on its own). A state is all 40 slots of the point list and the
// count, the snapshot (its slots and count) and the case of the open list
// it belongs to; the origin and the mode are no part of it. Saving the
// snapshot, a mode button and the undo button in modify mode change the
// snapshot alone: each is an action of its own. The latest 10,000 states
// are kept in a ring allocated once; older ones are dropped.
//
// Going to a state replaces the point list as a paste does and puts its
// snapshot back: the table is rewritten, the drawing redrawn, the mode
// stays; a state of another case of the open list shows that case again. A
// state the drawing cannot show at the current origin is refused as a
// paste is. Nothing of the forms: the history is part of the window model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "window/model.h"

namespace forms {
class TForm;
}  // namespace forms

namespace Unit1 {

// What made a state; the message line words it when the history goes there.
enum class historykind : std::uint8_t {
  start,       // the list as the history first found it
  unrecorded,  // a change that came by no recorded path
  expand,      // a step of a hold of SpeedButton2
  shrink,      // a step of a hold of SpeedButton1
  paste,
  open,
  draw,    // a draw-mode gesture
  modify,  // a modify-mode drag
  undobutton,
  clear,
  reload,
  save,          // the snapshot saved
  drawbutton,    // the draw mode button (drops the snapshot)
  modifybutton,  // the modify mode button (drops the snapshot)
  reduce,        // Ctrl+R: the refused list reduced
};

// The states the ring holds at most: about 6.7 MB with their snapshots and
// labels.
constexpr int historycapacity = 10000;

// ---- the change points ----

// Before a change: the point list as it stands is the latest state (a
// change that came by no recorded path becomes a state of its own first).
void historybefore();
// After a change: the point list becomes a new state, made by a new action
// of that kind, when it differs from the latest one. States ahead of the
// one the list was at are dropped.
void historyafter(historykind kind);

// One change point as a scope: historybefore now, historyafter when the
// scope ends, also when an error leaves it.
class historychange {
 public:
  explicit historychange(historykind kind) : kind_(kind) { historybefore(); }
  ~historychange() { historyafter(kind_); }
  historychange(const historychange&) = delete;
  historychange& operator=(const historychange&) = delete;

 private:
  historykind kind_;
};

// A hold of an offset button: all its steps are one action. While one
// exists the history keys are refused.
class historyhold {
 public:
  explicit historyhold(bool expand);
  ~historyhold();
  historyhold(const historyhold&) = delete;
  historyhold& operator=(const historyhold&) = delete;
  // One pass's step as a scope: the state after it is recorded when the
  // scope ends (also when an error leaves it), numbered within the hold.
  class step {
   public:
    explicit step(historyhold& hold) : hold_(hold) { historybefore(); }
    ~step();
    step(const step&) = delete;
    step& operator=(const step&) = delete;

   private:
    historyhold& hold_;
  };

 private:
  std::uint32_t action_;
  std::uint32_t steps_ = 0;
  historykind kind_;
};

// ---- the history moves, as commands of the model ----

// true iff a hold or a drag is under way, when the history keys (and what
// is refused as they are) must wait: "WHAT refused: ..." is then said.
bool historybusy(const std::string& what, model::effects& fx);

void historyundo(model::effects& fx);
void historyredo(model::effects& fx);
void historystepback(model::effects& fx);
void historystepforward(model::effects& fx);

// ---- the keys ----

void undocommand();         // Ctrl+Z: to the state before the last action
void redocommand();         // Ctrl+Shift+Z, Ctrl+Y: forward over the next action
void stepbackcommand();     // Alt+Left: one state back
void stepforwardcommand();  // Alt+Right: one state forward
void reducecommand();       // Ctrl+R: the refused polygon reduced (model::reducecommand)

// ---- for tests and benchmarks ----

// Forgets every state (the ring stays allocated).
void historyreset();
// States held, and how many of them lie before the one the list is at.
int historysize();
int historyposition();
// The bytes the ring takes.
std::size_t historybytes();

}  // namespace Unit1
