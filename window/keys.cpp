/*
 * Keeps the window's keyboard shortcuts in one table and serves the rest from it: bindkeys
 * registers a handler with the form for each row, findkey looks a row up by its key text, and
 * busytext words what a row does during a hold or a drag. The busy value only describes: bindkeys
 * does not test it, so a refusal has to come from the command itself, as undo's does through
 * historybusy. A key that must wait therefore needs both the value in its row and the check in its
 * command.
 */
#include "window/keys.h"

#include "window/Unit1.h"
#include "window/caselist.h"
#include "window/history.h"
#include "window/intoview.h"
#include "window/marks.h"

namespace Unit1 {

const std::vector<windowkey>& windowkeys() {
  using b = whilebusy;
  // Built on the first call and kept until the program ends, so the pointers findkey returns into
  // it stay valid.
  static const std::vector<windowkey> keys = {
      {"Ctrl+C", "copy", &copycommand, b::runs, "copies the point list to the clipboard as WKT"},
      {"Ctrl+V", "paste", &pastecommand, b::runs, "replaces the point list with the clipboard's WKT"},
      {"Ctrl+O", "open", &opencommand, b::runs, "opens a WKT file, or a list of cases"},
      {"Ctrl+S", "save", &savecommand, b::runs,
       "saves to the file last opened or saved (asks the first time)"},
      {"Ctrl+Shift+S", "save as", &saveascommand, b::runs, "saves to a file it asks for"},
      {"Ctrl+Z", "undo", &undocommand, b::refusedinhold,
       "takes back the last change of the point list"},
      {"Ctrl+Shift+Z", "redo", &redocommand, b::refusedinhold,
       "goes forward again over the change taken back"},
      {"Ctrl+Y", "redo", &redocommand, b::refusedinhold,
       "goes forward again over the change taken back"},
      {"Alt+Left", "step back", &stepbackcommand, b::refusedinhold,
       "one state back (each step of a hold on its own)"},
      {"Alt+Right", "step forward", &stepforwardcommand, b::refusedinhold,
       "one state forward (each step of a hold on its own)"},
      {"Ctrl+R", "reduce", &reducecommand, b::refusedinhold,
       "replaces a refused polygon with its smallest case refused so"},
      {"Alt+Home", "into view", &intoviewcommand, b::refusedindrag,
       "moves the origin so that every corner shows"},
      {"Alt+PgDown", "next case", &nextcase, b::runs, "loads the next case of the open list"},
      {"Alt+PgUp", "previous case", &previouscase, b::runs,
       "loads the previous case of the open list"},
      {"F2", "marks", &markscommand, b::runs,
       "marks the last refused step's findings in red, or unmarks them"},
      {"Ctrl+E", "picture", &exportcommand, b::runs,
       "saves a picture of the drawing (.png or .svg)"},
  };
  return keys;
}

// The whole text must match, case included: "Ctrl+Y" finds the second redo row, "ctrl+y" gives
// null.
const windowkey* findkey(const std::string& keys) {
  for (const windowkey& k : windowkeys())
    if (keys == k.keys) return &k;
  return nullptr;
}

std::string busytext(whilebusy busy) {
  switch (busy) {
    case whilebusy::runs: return std::string();
    case whilebusy::refusedindrag: return "refused while a drag is under way";
    case whilebusy::refusedinhold:
      return "refused while an offset button is held or a drag is under way";
  }
  // Reached only by a value that none of the cases names.
  return std::string();
}

void bindkeys(forms::TForm* form) {
  // Each handler captures its own copy of the row's command, not a reference to the loop variable.
  for (const windowkey& k : windowkeys())
    forms::AddShortcut(form, k.keys, [command = k.command](forms::TObject*) { command(); });
}

}  // namespace Unit1
