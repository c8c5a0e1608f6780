// A list of cases: a file of several geometries, one per line (blank lines
// and lines starting with '#' skipped), as the stepper reads them. Opening
// one loads its first case; Alt+PageDown and Alt+PageUp load the next and
// the one before, as a paste loads a text. The window's title names the
// file last opened or saved, and for a list the case shown:
//   "Marendo"                          no file yet
//   "Marendo - square.wkt"             one geometry opened, or a file saved
//   "Marendo - cases.wkt (3 of 17)"    a list, its third case loaded
//
// The open list is a working copy: each case keeps its edits when another
// is shown and comes back with them. Ctrl+S writes the shown case into its
// own line of the file and leaves every other line as it is, byte for byte;
// it first reads the file again and refuses when that line no longer holds
// what was opened (or last saved) there. The point list is the shown case's
// working copy; currentfile is "" while a list is open.
//
// Part of the window model: nothing of the forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "window/model.h"

namespace forms {
class TForm;
}  // namespace forms

namespace Unit1 {

// One case of the open list.
struct listedcase {
  int line = 0;  // 1-based, counting every line of the file
  // The points as the file holds them (as opened, or as last saved).
  std::vector<poly_unit::fpoint> points;
  // The line's bytes as the file holds them, without its line ending.
  std::string text;
  // The case's working copy while another case is shown.
  std::vector<poly_unit::fpoint> working;
};

// The open list's file, "" when none is open; its cases (only those the
// window could take when it was opened) and the one shown, 1-based; and a
// number that is new with every list opened (0: none yet), which the
// history's states carry with their case.
extern std::string caselistfile;
extern std::vector<listedcase> caselistcases;
extern int caselistplace;
extern std::uint32_t caselistid;

// Called by openfile with a file's text that is not one geometry: when at
// least one of its lines is a case the window can take, the list replaces
// the open file, its first case is loaded, the message line says which and
// how many lines were skipped, the title shows the place; true then. false,
// and nothing changed, when no line can be taken.
bool openlist(const std::string& path, const std::string& text, model::effects& fx);
// A single-geometry file opened or a file saved at path: the list, if any,
// is closed and the title names the file (after fx.title()).
void showfile(const std::string& path, model::effects& fx);

// The next (by 1) or previous (by -1) case of the list; at either end, or
// without a list, a short message and nothing else.
void pagecase(int by, model::effects& fx);
// The history went to a state of case place of the open list: the case
// shown leaves its working copy, place is shown (after fx.title()).
void showcase(int place);

// Alt+PageDown, Alt+PageUp: pagecase on the window.
void nextcase();
void previouscase();

// Ctrl+S while a list is open: the shown case into its line of the file,
// atomically, every other line as it was; refused, and nothing written,
// when the line no longer holds what was opened there. The outcome on the
// message line; true when it was saved.
bool savecase(model::effects& fx);
// The cases whose working copy differs from the file.
int changedcases();
// Every changed case into its line at once, as savecase does for one;
// true when the file was saved (or nothing had changed).
bool saveallcases(model::effects& fx);

// The title the window shows for the state above.
std::string windowtitle();

// Back to no list and no file (for tests that build a fresh window).
void resetcaselist();

}  // namespace Unit1
