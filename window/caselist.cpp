// The list of cases: opened from a file of one geometry per line, paged
// through with Alt+PageDown and Alt+PageUp, named in the window's title.
#include "window/caselist.h"

#include <cstddef>
#include <string>
#include <vector>

#include "cases/paths.h"
#include "cases/wkt.h"
#include "window/layout.h"

namespace {
using forms::TObject;
}  // namespace

namespace Unit1 {

std::string caselistfile;
std::vector<listedcase> caselistcases;
int caselistplace = 0;

namespace {

// The file last opened or saved, "" before the first; the title shows its name.
std::string titlefile;

std::string nameof(const std::string& path) { return cases::filename(path); }

std::string points(std::size_t n) { return std::to_string(n) + (n == 1 ? " point" : " points"); }

// "case 3 of 17".
std::string placetext(int k) {
  return "case " + std::to_string(k) + " of " + std::to_string(caselistcases.size());
}

void settitle() {
  if (Form1) Form1->SetCaption(windowtitle());
}

// Case k of the list becomes the point list, as a paste does; refused with
// its reason, and nothing changed, when the drawing cannot show it now (the
// origin or the snapshot may have moved since the list was opened).
void loadcase(int k, const std::string& done) {
  const listedcase& c = caselistcases[static_cast<std::size_t>(k) - 1];
  const std::string why = unshowable(c.points);
  if (!why.empty()) {
    setmsg(placetext(k) + " refused: " + why);
    return;
  }
  caselistplace = k;
  replacepoints(c.points, done);
  settitle();
}

void pagecase(int by) {
  if (caselistcases.empty()) {
    setmsg("no list of cases is open");
    return;
  }
  const int k = caselistplace + by;
  if (k < 1) {
    setmsg("no case before " + placetext(caselistplace));
    return;
  }
  if (k > static_cast<int>(caselistcases.size())) {
    setmsg("no case after " + placetext(caselistplace));
    return;
  }
  const listedcase& c = caselistcases[static_cast<std::size_t>(k) - 1];
  loadcase(k, placetext(k) + " from " + nameof(caselistfile) + ": " + points(c.points.size()));
}

}  // namespace

bool openlist(const std::string& path, const std::string& text) {
  // Today's rule first: a text that is one geometry, over as many lines as
  // it likes, is one case and not a list.
  if (cases::readwkt(text).ok) return false;
  std::vector<listedcase> taken;
  int skipped = 0;
  int firstskipped = 0;
  for (const cases::wktline& l : cases::readwktlines(text)) {
    if (l.result.ok && unshowable(l.result.points).empty()) {
      taken.push_back(listedcase{l.line, l.result.points});
    } else if (skipped++ == 0) {
      firstskipped = l.line;
    }
  }
  if (taken.empty()) return false;

  caselistfile = path;
  caselistcases = std::move(taken);
  caselistplace = 0;
  titlefile = path;
  // A list is no file to save one case to.
  currentfile.clear();
  std::string done = "opened " + placetext(1) + " from " + nameof(path) + ": " +
                     points(caselistcases.front().points.size());
  if (skipped == 1)
    done += "; 1 line skipped: line " + std::to_string(firstskipped);
  else if (skipped > 1)
    done += "; " + std::to_string(skipped) + " lines skipped, the first is line " +
            std::to_string(firstskipped);
  loadcase(1, done);
  return true;
}

void showfile(const std::string& path) {
  caselistfile.clear();
  caselistcases.clear();
  caselistplace = 0;
  titlefile = path;
  settitle();
}

void nextcase() { pagecase(1); }
void previouscase() { pagecase(-1); }

void bindcasekeys(forms::TForm* form) {
  // Alt held: the table navigates with its keys plain, with Shift and with
  // Ctrl, so these keys take nothing from it.
  forms::AddShortcut(form, "Alt+PgDown", [](TObject*) { nextcase(); });
  forms::AddShortcut(form, "Alt+PgUp", [](TObject*) { previouscase(); });
}

std::string windowtitle() {
  std::string t = layout::window.caption;
  if (titlefile.empty()) return t;
  t += " - " + nameof(titlefile);
  if (!caselistcases.empty())
    t += " (" + std::to_string(caselistplace) + " of " + std::to_string(caselistcases.size()) + ")";
  return t;
}

void resetcaselist() {
  caselistfile.clear();
  caselistcases.clear();
  caselistplace = 0;
  titlefile.clear();
}

}  // namespace Unit1
