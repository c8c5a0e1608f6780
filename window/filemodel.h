// The window model's files: a WKT file opened as the point list (or as a
// list of cases), the point list saved to one, and whether the working copy
// still matches the file it came from. Nothing of the forms.
#pragma once

#include <functional>
#include <string>

#include "window/model.h"

namespace model {

// The point list from the WKT file at path (a file of one geometry per line
// opens as a list of cases), or the reason on the message line and nothing
// changed; true when it was opened. mayleave, when given, is asked once the
// file is read and would be taken, before anything changes: false leaves
// everything as it was (and the message line to mayleave).
bool openfile(const std::string& path, effects& fx, const std::function<bool()>& mayleave = {});
// true iff openfile would take text: one geometry the window can show, or
// a list with at least one such case.
bool opens(const std::string& text);
// The point list into the file at path, atomically; the outcome on the
// message line; true when it was saved.
bool savefile(const std::string& path, effects& fx);
// Ctrl+S while a list of cases is open, or with a file of one polygon
// (currentfile): true when it was handled here; false when there is no
// file yet and a name must be asked for.
bool savetoopenfile(effects& fx);

// Whether a file is open (one polygon, or a list of cases) and its working
// copy differs from it: any case, or the one polygon.
bool unsaved();
// "cases.wkt has 2 changed cases" ...: what closing would lose.
std::string unsavedtext();
// Saves every change to the open file: each changed case into its line, or
// the one polygon; true when everything was saved.
bool saveall(effects& fx);

// No file of one polygon is open any more (a list of cases was opened).
void forgetfile();

}  // namespace model
