// The history's keys: each command runs the model's history move with the
// window's effects.
#include "window/history.h"

#include "window/Unit1.h"

namespace Unit1 {

void undocommand() { historyundo(windoweffects()); }
void redocommand() { historyredo(windoweffects()); }
void stepbackcommand() { historystepback(windoweffects()); }
void stepforwardcommand() { historystepforward(windoweffects()); }
void reducecommand() { model::reducecommand(windoweffects()); }

}  // namespace Unit1
