// A list of cases: a file of several geometries, one per line (blank lines
// and lines starting with '#' skipped), as the stepper reads them. Opening
// one loads its first case; Alt+PageDown and Alt+PageUp load the next and
// the one before, as a paste loads a text. The window's title names the
// file last opened or saved, and for a list the case shown:
//   "Marendo"                          no file yet
//   "Marendo - square.wkt"             one geometry opened, or a file saved
//   "Marendo - cases.wkt (3 of 17)"    a list, its third case loaded
// A list has no file for Ctrl+S: it asks for a name rather than write one
// case over the list (currentfile is "" while a list is open).
#pragma once

#include <string>
#include <vector>

#include "platform/forms.h"
#include "window/Unit1.h"

namespace Unit1 {

// One case of the open list: where it is in the file and its points.
struct listedcase {
  int line = 0;  // 1-based, counting every line of the file
  std::vector<poly_unit::fpoint> points;
};

// The open list's file, "" when none is open; its cases (only those the
// window could take when it was opened) and the one loaded, 1-based.
extern std::string caselistfile;
extern std::vector<listedcase> caselistcases;
extern int caselistplace;

// Called by openfile with a file's text that is not one geometry: when at
// least one of its lines is a case the window can take, the list replaces
// the open file, its first case is loaded, the message line says which and
// how many lines were skipped, the title shows the place; true then. false,
// and nothing changed, when no line can be taken.
bool openlist(const std::string& path, const std::string& text);
// A single-geometry file opened or a file saved at path: the list, if any,
// is closed and the title names the file.
void showfile(const std::string& path);

// Alt+PageDown, Alt+PageUp: the next and the previous case of the list;
// at either end, or without a list, a short message and nothing else.
void nextcase();
void previouscase();

// The title the window shows for the state above.
std::string windowtitle();

// Back to no list and no file (for tests that build a fresh window).
void resetcaselist();

}  // namespace Unit1
