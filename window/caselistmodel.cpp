// The list of cases: opened from a file of one geometry per line, paged
// through, each case's working copy kept, a case saved into its own line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cases/files.h"
#include "cases/paths.h"
#include "cases/wkt.h"
#include "window/area.h"
#include "window/caselist.h"
#include "window/filemodel.h"
#include "window/history.h"

namespace Unit1 {

std::string caselistfile;
std::vector<listedcase> caselistcases;
int caselistplace = 0;
std::uint32_t caselistid = 0;

namespace {

using model::effects;
using poly_unit::fpoint;

// The file last opened or saved, "" before the first; the title shows its name.
std::string titlefile;


// "case 3 of 17".
std::string placetext(int k) {
  return "case " + std::to_string(k) + " of " + std::to_string(caselistcases.size());
}

listedcase& caseat(int k) { return caselistcases[static_cast<std::size_t>(k) - 1]; }



// The working copy of case k: the point list while it is shown.
std::vector<fpoint> workingcopy(int k) { return k == caselistplace ? model::currentcorners() : caseat(k).working; }

// Why case k cannot be shown now, as a paste is refused (the origin or the
// snapshot may have moved since the list was opened); "" when it can.
std::string caserefusal(int k) {
  return model::unshowablenow(model::spanof(caseat(k).working));
}

// Case k's working copy becomes the point list, as a paste does; the case
// shown keeps its working copy. Inside the caller's change point.
void loadcase(int k, const std::string& done, effects& fx) {
  showcase(k);
  model::showpoints(caseat(k).working, done, fx);
  fx.title();
}

// The file's lines: each one's bytes without its ending, and its ending
// ("\n", "\r\n" or "" for a last line without one).
struct fileline {
  std::string_view text;
  std::string_view ending;
};
std::vector<fileline> splitlines(std::string_view text) {
  std::vector<fileline> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      out.push_back({text.substr(start), std::string_view()});
      break;
    }
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    out.push_back({text.substr(start, stop - start), text.substr(stop, end + 1 - stop)});
    start = end + 1;
  }
  return out;
}

// The cases in places writes into their lines of the list's file, as one
// atomic save; every other byte as it was. Refused when the file cannot be
// read or a case's line no longer holds what was opened there. "" when
// saved, else what goes on the message line.
std::string writecases(const std::vector<int>& places) {
  const std::string name = cases::filename(caselistfile);
  const cases::textresult file = cases::readtextfile(caselistfile);
  if (!file.ok) return "save refused: " + file.error;
  const std::vector<fileline> lines = splitlines(file.text);
  std::vector<std::string> texts(places.size());
  for (std::size_t j = 0; j < places.size(); ++j) {
    const listedcase& c = caseat(places[j]);
    const std::size_t at = static_cast<std::size_t>(c.line) - 1;
    if (at >= lines.size() || lines[at].text != c.text)
      return "save refused: line " + std::to_string(c.line) + " of " + name + " no longer holds " +
             placetext(places[j]) + " as it was opened";
    texts[j] = cases::writewkt(workingcopy(places[j]));
    // A byte-order mark before the first line stays there.
    if (at == 0 && c.text.compare(0, 3, "\xEF\xBB\xBF") == 0) texts[j] = "\xEF\xBB\xBF" + texts[j];
  }
  std::string out;
  out.reserve(file.text.size() + 64 * places.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool replaced = false;
    for (std::size_t j = 0; j < places.size() && !replaced; ++j)
      if (static_cast<std::size_t>(caseat(places[j]).line) - 1 == i) {
        out += texts[j];
        replaced = true;
      }
    if (!replaced) out += lines[i].text;
    out += lines[i].ending;
  }
  const std::string why = cases::savetextfile(caselistfile, out);
  if (!why.empty()) return "save failed, the old file is unchanged: " + why;
  for (std::size_t j = 0; j < places.size(); ++j) {
    listedcase& c = caseat(places[j]);
    c.text = texts[j];
    c.points = workingcopy(places[j]);
  }
  return std::string();
}

}  // namespace

bool openlist(const std::string& path, const std::string& text, effects& fx) {
  // Today's rule first: a text that is one geometry, over as many lines as
  // it likes, is one case and not a list.
  if (cases::readwkt(text).ok) return false;
  std::vector<listedcase> taken;
  std::string firstnote;
  int skipped = 0;
  int firstskipped = 0;
  const std::vector<fileline> lines = splitlines(text);
  for (const cases::wktline& l : cases::readwktlines(text)) {
    const model::cornerspan pts = model::spanof(l.result.points);
    if (l.result.ok && model::unshowablenow(pts).empty()) {
      listedcase c;
      c.line = l.line;
      c.points = l.result.points;
      c.working = l.result.points;
      if (taken.empty()) firstnote = model::roundingnote(l.result);
      const std::size_t at = static_cast<std::size_t>(l.line) - 1;
      if (at < lines.size()) c.text = std::string(lines[at].text);
      taken.push_back(std::move(c));
    } else if (skipped++ == 0) {
      firstskipped = l.line;
    }
  }
  if (taken.empty()) return false;

  // The list's first case loads as an open: the state before it keeps the
  // list (or file) it belonged to.
  historychange change(historykind::open);
  caselistfile = path;
  caselistcases = std::move(taken);
  caselistplace = 0;
  ++caselistid;
  titlefile = path;
  // A list has no file of one polygon.
  model::forgetfile();
  std::string done = "opened " + placetext(1) + " from " + cases::filename(path) + ": " +
                     model::pointstext(caselistcases.front().points.size());
  if (skipped == 1)
    done += "; 1 line skipped: line " + std::to_string(firstskipped);
  else if (skipped > 1)
    done += "; " + std::to_string(skipped) + " lines skipped, the first is line " +
            std::to_string(firstskipped);
  loadcase(1, done + firstnote, fx);
  return true;
}

void showfile(const std::string& path, effects& fx) {
  caselistfile.clear();
  caselistcases.clear();
  caselistplace = 0;
  titlefile = path;
  fx.title();
}

void pagecase(int by, effects& fx) {
  if (caselistcases.empty()) {
    fx.message("no list of cases is open");
    return;
  }
  const int k = caselistplace + by;
  if (k < 1) {
    fx.message("no case before " + placetext(caselistplace));
    return;
  }
  if (k > static_cast<int>(caselistcases.size())) {
    fx.message("no case after " + placetext(caselistplace));
    return;
  }
  const std::string why = caserefusal(k);
  if (!why.empty()) {
    fx.message(placetext(k) + " refused: " + why);
    return;
  }
  historychange change(historykind::open);
  loadcase(k, placetext(k) + " from " + cases::filename(caselistfile) + ": " + model::pointstext(caseat(k).working.size()),
           fx);
}

void showcase(int place) {
  if (caselistplace >= 1) caseat(caselistplace).working = model::currentcorners();
  caselistplace = place;
}

bool savecase(effects& fx) {
  const int k = caselistplace;
  const std::string why = writecases({k});
  if (!why.empty()) {
    fx.message(why);
    return false;
  }
  fx.message(placetext(k) + " saved to " + cases::filename(caselistfile));
  return true;
}

int changedcases() {
  int n = 0;
  for (int k = 1; k <= static_cast<int>(caselistcases.size()); ++k)
    if (!model::samecorners(workingcopy(k), caseat(k).points)) ++n;
  return n;
}

bool saveallcases(effects& fx) {
  std::vector<int> places;
  for (int k = 1; k <= static_cast<int>(caselistcases.size()); ++k)
    if (!model::samecorners(workingcopy(k), caseat(k).points)) places.push_back(k);
  if (places.empty()) return true;
  const std::string why = writecases(places);
  if (!why.empty()) {
    fx.message(why);
    return false;
  }
  fx.message(std::to_string(places.size()) + (places.size() == 1 ? " case" : " cases") + " saved to " +
             cases::filename(caselistfile));
  return true;
}

std::string windowtitle() {
  std::string t = layout::windowcaption;
  if (titlefile.empty()) return t;
  t += " - " + cases::filename(titlefile);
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
