// The window model's files: open, save, and what an open file's working
// copy holds that the file does not.
#include "window/filemodel.h"

#include <cstddef>
#include <string>
#include <vector>

#include "cases/files.h"
#include "cases/paths.h"
#include "cases/wkt.h"
#include "window/caselist.h"
#include "window/history.h"

namespace model {

namespace {

// The corners of the file of one polygon (currentfile) as opened or last
// saved: closing asks when the point list differs from them.
std::vector<fpoint> filepoints;

}  // namespace

bool opens(const std::string& text) {
  const auto showable = [](const cases::readresult& r) {
    return r.ok && unshowablenow(spanof(r.points)).empty();
  };
  // One geometry is never a list, as openlist has it.
  const cases::readresult one = cases::readwkt(text);
  if (one.ok) return showable(one);
  for (const cases::wktline& l : cases::readwktlines(text))
    if (showable(l.result)) return true;
  return false;
}

bool openfile(const std::string& path, effects& fx, const std::function<bool()>& mayleave) {
  const cases::textresult file = cases::readtextfile(path);
  if (!file.ok) {
    fx.message("open failed: " + file.error);
    return false;
  }
  if (mayleave && opens(file.text) && !mayleave()) return false;
  if (Unit1::openlist(path, file.text, fx)) return true;
  const std::string why =
      taketext(file.text, "opened", cases::filename(path), static_cast<int>(Unit1::historykind::open), fx);
  if (!why.empty()) {
    fx.message("open refused: " + why + " in " + cases::filename(path));
    return false;
  }
  Unit1::currentfile = path;
  filepoints = model::currentcorners();
  Unit1::showfile(path, fx);
  return true;
}

bool savefile(const std::string& path, effects& fx) {
  const cases::savetarget target = cases::examinetarget(path);
  const bool existed = target.exists;
  // A device or a pipe is not replaced by a file of the same name.
  if (target.refused == cases::savetarget::notregular) {
    fx.message("save failed: " + path + " is not a regular file");
    return false;
  }
  const std::vector<fpoint> pts = model::currentcorners();
  const std::string why = cases::savetextfile(path, cases::writewkt(pts) + "\n");
  if (!why.empty()) {
    fx.message(existed ? "save failed, the old file is unchanged: " + why : "save failed: " + why);
    return false;
  }
  Unit1::currentfile = path;
  filepoints = pts;
  Unit1::showfile(path, fx);
  fx.message("saved " + model::pointstext(pts.size()) + " to " + cases::filename(path));
  return true;
}

bool savetoopenfile(effects& fx) {
  if (!Unit1::caselistcases.empty()) {
    Unit1::savecase(fx);
    return true;
  }
  if (Unit1::currentfile.empty()) return false;
  savefile(Unit1::currentfile, fx);
  return true;
}

bool unsaved() {
  if (!Unit1::caselistcases.empty()) return Unit1::changedcases() > 0;
  if (Unit1::currentfile.empty()) return false;
  const std::vector<fpoint> now = model::currentcorners();
  return !samecorners(now, filepoints);
}

std::string unsavedtext() {
  if (!Unit1::caselistcases.empty()) {
    const int n = Unit1::changedcases();
    return cases::filename(Unit1::caselistfile) + " has " + std::to_string(n) +
           (n == 1 ? " changed case" : " changed cases") + " not saved.";
  }
  return "The polygon differs from " + cases::filename(Unit1::currentfile) + ".";
}

bool saveall(effects& fx) {
  if (!Unit1::caselistcases.empty()) return Unit1::saveallcases(fx);
  if (Unit1::currentfile.empty()) return true;
  return savefile(Unit1::currentfile, fx);
}

void forgetfile() {
  Unit1::currentfile.clear();
  filepoints.clear();
}

}  // namespace model
