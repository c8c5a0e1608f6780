// The history's keys: each command runs the model's history move with the
// window's effects.
#include "window/history.h"

#include "window/Unit1.h"

namespace Unit1 {

namespace {
using forms::TObject;
}  // namespace

void undocommand() { historyundo(windoweffects()); }
void redocommand() { historyredo(windoweffects()); }
void stepbackcommand() { historystepback(windoweffects()); }
void stepforwardcommand() { historystepforward(windoweffects()); }

void bindhistorykeys(forms::TForm* form) {
  forms::AddShortcut(form, "Ctrl+Z", [](TObject*) { undocommand(); });
  forms::AddShortcut(form, "Ctrl+Shift+Z", [](TObject*) { redocommand(); });
  forms::AddShortcut(form, "Ctrl+Y", [](TObject*) { redocommand(); });
  forms::AddShortcut(form, "Alt+Left", [](TObject*) { stepbackcommand(); });
  forms::AddShortcut(form, "Alt+Right", [](TObject*) { stepforwardcommand(); });
}

}  // namespace Unit1
