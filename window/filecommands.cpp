// The clipboard and file commands: the point list as WKT text copied and
// pasted (Ctrl+C, Ctrl+V), opened from a file and saved to one (Ctrl+O,
// Ctrl+S, Ctrl+Shift+S). A text that replaces the point list replaces it
// as a reload puts the snapshot back: the snapshot and the mode stay, slots
// above the new count keep what they held, the plot is redrawn; the table
// is rewritten as well. A text that is refused, or an open or a save that
// fails, changes nothing but the message line, which says why.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cases/files.h"
#include "cases/paths.h"
#include "cases/wkt.h"
#include "window/Unit1.h"
#include "window/caselist.h"
#include "window/history.h"
#include "window/intoview.h"

namespace Unit1 {

namespace {

using forms::TObject;
using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;

// "1 point", "5 points".
std::string points(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " point" : " points");
}

// The name part of a path, for the message line.
using cases::filename;

// Where a file dialog starts: the folder of the file last used (or of the
// open list of cases), else the working folder (the dialog's own choice for "").
std::string folderof(std::string path) {
  if (path.empty()) path = caselistfile;
  return cases::foldername(path);
}

std::string cornertext(const char* what, int index, const fpoint& p) {
  return std::string(what) + " " + std::to_string(index) + " (" + platform::shortesttext(p.x) +
         " " + platform::shortesttext(p.y) + ")";
}

// Whether the pixel mapping at the current origin holds p in 16 bits; the
// very mapping every redraw uses, so the two cannot disagree.
bool mappable(const fpoint& p) {
  try {
    (void)pointtopixel(p);
    return true;
  } catch (const platform::ERangeError&) {
    return false;
  }
}

// Whether the table can show v (at most three characters before the point).
// Well inside the bounds (-99.9995 and 999.9995) the answer is known without
// building the text; near them and for NaN the table's own formatting decides.
bool tabulable(float v) {
  if (v > -99.99f && v < 999.99f) return true;
  try {
    (void)coordtext(v);
    return true;
  } catch (const platform::ERangeError&) {
    return false;
  }
}

std::vector<fpoint> currentpoints() {
  std::vector<fpoint> pts;
  for (int i = 1; i <= pointcount; ++i) pts.push_back(pointlist[i]);
  return pts;
}

// The point list becomes pts, one action of the history; done goes on the
// message line, with a note when no corner shows.
void replacepoints(const std::vector<fpoint>& pts, const std::string& done, historykind kind) {
  historychange change(kind);
  for (std::size_t i = 0; i < pts.size(); ++i) pointlist[static_cast<int>(i) + 1] = pts[i];
  pointcount = static_cast<std::uint8_t>(pts.size());
  setmsg(done + outsidenote());
  redrawall();
  filltable();
}

// Reads text; when it is a point list that can be shown, it becomes the
// point list and "<verb> 5 points from <source>" goes on the message line.
// "" then, else the reason, and nothing has changed.
std::string taketext(const std::string& text, const char* verb, const std::string& source,
                     historykind kind) {
  const cases::readresult r = cases::readwkt(text);
  if (!r.ok) return r.error;
  const std::string why = unshowable(r.points);
  if (!why.empty()) return why;
  replacepoints(r.points, std::string(verb) + " " + points(r.points.size()) + " from " + source,
                kind);
  return std::string();
}

}  // namespace

// A case of a list loads as an open does, one action of the history.
void replacepoints(const std::vector<fpoint>& pts, const std::string& done) {
  replacepoints(pts, done, historykind::open);
}

std::string unshowable(const std::vector<fpoint>& pts) {
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    if (!mappable(pts[i])) return cornertext("corner", k, pts[i]) + " lies outside the drawing";
    if (!tabulable(pts[i].x) || !tabulable(pts[i].y))
      return cornertext("corner", k, pts[i]) + " does not fit the table";
  }
  // The plot draws these too: the snapshot in grey, and for an empty list
  // the marker of slot 1, which keeps the first corner held before.
  for (int i = 1; i <= savedcount; ++i)
    if (!mappable(savedpoints[i]))
      return cornertext("saved corner", i, savedpoints[i]) + " lies outside the drawing";
  if (pts.empty() && !mappable(pointlist[1]))
    return cornertext("the old corner", 1, pointlist[1]) + " lies outside the drawing";
  return std::string();
}

void copycommand() {
  const std::vector<fpoint> pts = currentpoints();
  forms::SetClipboardText(cases::writewkt(pts));
  setmsg("copied " + points(pts.size()) + " to the clipboard");
}

void pastecommand() {
  const std::string text = forms::ClipboardText();
  if (text.empty()) {
    setmsg("paste refused: the clipboard holds no text");
    return;
  }
  const std::string why = taketext(text, "pasted", "the clipboard", historykind::paste);
  if (!why.empty()) setmsg("paste refused: " + why);
}

bool openfile(const std::string& path) {
  const cases::textresult file = cases::readtextfile(path);
  if (!file.ok) {
    setmsg("open failed: " + file.error);
    return false;
  }
  if (openlist(path, file.text)) return true;
  const std::string why = taketext(file.text, "opened", filename(path), historykind::open);
  if (!why.empty()) {
    setmsg("open refused: " + why + " in " + filename(path));
    return false;
  }
  currentfile = path;
  showfile(path);
  return true;
}

bool savefile(const std::string& path) {
  const cases::savetarget target = cases::examinetarget(path);
  const bool existed = target.exists;
  // A device or a pipe is not replaced by a file of the same name.
  if (target.refused == cases::savetarget::notregular) {
    setmsg("save failed: " + path + " is not a regular file");
    return false;
  }
  const std::string why = cases::savetextfile(path, cases::writewkt(currentpoints()) + "\n");
  if (!why.empty()) {
    setmsg(existed ? "save failed, the old file is unchanged: " + why : "save failed: " + why);
    return false;
  }
  currentfile = path;
  showfile(path);
  setmsg("saved " + points(pointcount) + " to " + filename(path));
  return true;
}

void opencommand() {
  const std::string path =
      forms::AskFileName(Form1, forms::TFileDialogKind::fdOpen, "open polygon", folderof(currentfile));
  if (!path.empty()) openfile(path);
}

void savecommand() {
  if (currentfile.empty()) {
    saveascommand();
    return;
  }
  savefile(currentfile);
}

void saveascommand() {
  const std::string path =
      forms::AskFileName(Form1, forms::TFileDialogKind::fdSave, "save polygon", folderof(currentfile));
  if (!path.empty()) savefile(path);
}

void bindfilekeys(forms::TForm* form) {
  forms::AddShortcut(form, "Ctrl+C", [](TObject*) { copycommand(); });
  forms::AddShortcut(form, "Ctrl+V", [](TObject*) { pastecommand(); });
  forms::AddShortcut(form, "Ctrl+O", [](TObject*) { opencommand(); });
  forms::AddShortcut(form, "Ctrl+S", [](TObject*) { savecommand(); });
  forms::AddShortcut(form, "Ctrl+Shift+S", [](TObject*) { saveascommand(); });
  bindcasekeys(form);
}

}  // namespace Unit1
