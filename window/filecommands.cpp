// The clipboard and file commands: the point list as WKT text copied and
// pasted (Ctrl+C, Ctrl+V), opened from a file and saved to one (Ctrl+O,
// Ctrl+S, Ctrl+Shift+S). A text that replaces the point list replaces it
// as a reload puts the snapshot back: the snapshot and the mode stay, slots
// above the new count keep what they held, the plot is redrawn; the table
// is rewritten as well. A text that is refused, or an open or a save that
// fails, changes nothing but the message line, which says why.
#include <cstddef>
#include <string>
#include <vector>

#include "cases/paths.h"
#include "cases/wkt.h"
#include "window/Unit1.h"
#include "window/caselist.h"
#include "window/filemodel.h"
#include "window/history.h"

namespace Unit1 {

namespace {

using poly_unit::fpoint;

// Where a file dialog starts: the folder of the file last used (or of the
// open list of cases), else the working folder (the dialog's own choice for "").
std::string folderof(std::string path) {
  if (path.empty()) path = caselistfile;
  return cases::foldername(path);
}

}  // namespace

std::string unshowable(const std::vector<fpoint>& pts) { return model::unshowablenow(model::spanof(pts)); }

bool openfile(const std::string& path) { return model::openfile(path, windoweffects()); }

bool savefile(const std::string& path) { return model::savefile(path, windoweffects()); }

void copycommand() {
  const std::vector<fpoint> pts = model::currentcorners();
  forms::SetClipboardText(cases::writewkt(pts));
  setmsg("copied " + model::pointstext(pts.size()) + " to the clipboard");
}

void pastecommand() {
  const std::string text = forms::ClipboardText();
  if (text.empty()) {
    setmsg("paste refused: the clipboard holds no text");
    return;
  }
  const std::string why = model::taketext(text, "pasted", "the clipboard",
                                          static_cast<int>(historykind::paste), windoweffects());
  if (!why.empty()) setmsg("paste refused: " + why);
}

bool mayleavefile(const std::string& title) {
  if (!model::unsaved()) return true;
  switch (forms::AskSaveChanges(Form1, title, model::unsavedtext())) {
    case forms::TSaveAnswer::saSave: return model::saveall(windoweffects());
    case forms::TSaveAnswer::saDiscard: return true;
    case forms::TSaveAnswer::saCancel: return false;
  }
  return false;
}

// The changes of the file open now are asked about once the file chosen
// is read and would be taken: a cancelled dialog, or an open that fails or
// is refused, loses nothing and asks nothing.
void opencommand() {
  const std::string path =
      forms::AskFileName(Form1, forms::TFileDialogKind::fdOpen, "open polygon", folderof(currentfile));
  if (!path.empty())
    model::openfile(path, windoweffects(), [] { return mayleavefile("open polygon"); });
}

void savecommand() {
  if (!model::savetoopenfile(windoweffects())) saveascommand();
}

void saveascommand() {
  const std::string path =
      forms::AskFileName(Form1, forms::TFileDialogKind::fdSave, "save polygon", folderof(currentfile));
  if (!path.empty()) savefile(path);
}

}  // namespace Unit1
