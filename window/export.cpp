// Ctrl+E: a picture of what the drawing shows, by the file name's
// extension. A .png holds the drawing area's pixels one for one, as the
// screen shows them (the marks while they show) but without the pointer's
// sprite; an .svg the pictures module's drawing of the polygon, the grey
// snapshot and the polygon's findings, in world coordinates. Saved as the
// WKT saves are: to a temporary file beside the target, then renamed; a
// device or a pipe of that name is never replaced.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "cases/files.h"
#include "cases/paths.h"
#include "cases/wkt.h"
#include "engine/findings.h"
#include "pictures/picture.h"
#include "window/marks.h"
#include "window/model.h"

namespace Unit1 {

namespace {
using graphics::TBitmap;
using poly_unit::fpoint;

using poly_unit::pointcount;
using poly_unit::pointlist;

// The picture last saved, "" before the first: its folder is where the
// dialog starts next time.
std::string lastpicture;

using cases::extension;
using cases::filename;

std::string pngbytes() {
  TBitmap picture(1, 1);
  shownpicture(picture);
  return forms::EncodePng(picture);
}

void take(pictures::geometryrun& r, const fpoint& p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  if (!r.hasbox) {
    r.minx = r.maxx = p.x;
    r.miny = r.maxy = p.y;
    r.hasbox = true;
    return;
  }
  r.minx = std::min<double>(r.minx, p.x);
  r.maxx = std::max<double>(r.maxx, p.x);
  r.miny = std::min<double>(r.miny, p.y);
  r.maxy = std::max<double>(r.maxy, p.y);
}

// The polygon drawn as a run's final polygon, the snapshot as its one grey
// step, the findings of the polygon (and of the collapse that refused it,
// while it is still the polygon refused) in red.
std::string svgtext() {
  const std::vector<fpoint> pts = model::currentcorners();
  pictures::geometryrun r;
  r.start(0, 0, false, model::spanof(pts));
  r.first.assign({nullptr, 0});  // drawn once, as the final polygon
  if (savedcount > 0) {
    pictures::polygon snapshot;
    snapshot.assign(model::snapshot().corners());
    r.drawn.push_back(snapshot);
    for (int i = 1; i <= savedcount; ++i) take(r, savedpoints[i]);
  }
  for (const fpoint& p : pts) take(r, p);
  r.found = currentfindings();
  if (!r.found.empty()) r.refusedat = 1;  // the findings are drawn
  const std::size_t n = r.found.size();
  r.title = "the drawing: " + model::pointstext(pts.size()) +
            (savedcount > 0 ? ", the snapshot in grey" : "") +
            (n > 0 ? ", " + std::to_string(n) + (n == 1 ? " finding" : " findings") + " in red"
                   : std::string());
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  pictures::drawsvg(out, r);
  return out;
}

}  // namespace

bool exportpicture(const std::string& path) {
  const std::string kind = extension(path);
  if (kind != "png" && kind != "svg") {
    setmsg("picture not saved: the file name must end in .png or .svg");
    return false;
  }
  const cases::savetarget target = cases::examinetarget(path);
  const bool existed = target.exists;
  // A device or a pipe is not replaced by a file of the same name.
  if (target.refused == cases::savetarget::notregular) {
    setmsg("save failed: " + path + " is not a regular file");
    return false;
  }
  const std::string bytes = kind == "png" ? pngbytes() : svgtext();
  if (bytes.empty()) {
    setmsg("save failed: the picture could not be made");
    return false;
  }
  const std::string why = cases::savetextfile(path, bytes);
  if (!why.empty()) {
    setmsg(existed ? "save failed, the old file is unchanged: " + why : "save failed: " + why);
    return false;
  }
  lastpicture = path;
  setmsg("saved a picture of the drawing to " + filename(path));
  return true;
}

void exportcommand() {
  const std::string path =
      forms::AskFileName(Form1, forms::TFileDialogKind::fdSavePicture, "save a picture",
                         cases::foldername(lastpicture.empty() ? currentfile : lastpicture));
  if (!path.empty()) exportpicture(path);
}

void exportreset() { lastpicture.clear(); }

}  // namespace Unit1
