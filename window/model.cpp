// The window model's questions and its commands besides the history's and
// the case list's: into view, a text or a file taken as the point list, a
// file saved, and the buttons' changes of the state.
#include "window/model.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "window/area.h"
#include "window/caselist.h"
#include "window/filemodel.h"
#include "window/history.h"

namespace model {

namespace {

using Unit1::originx;
using Unit1::originy;
using Unit1::savedcount;
using Unit1::savedpoints;

// The drawing area's last pixel column and row, and its centre.
constexpr int maxx = layout::areawidth - 1;
constexpr int maxy = layout::areaheight - 1;
constexpr int centrex = maxx / 2;
constexpr int centrey = maxy / 2;
// The rulers' origins: multiples of 40 (a world unit), within their limits.
constexpr int originstep = 40;

std::string cornertext(const char* what, int index, const fpoint& p) {
  return std::string(what) + " " + std::to_string(index) + " (" + platform::shortesttext(p.x) +
         " " + platform::shortesttext(p.y) + ")";
}

// true iff p lies in 0..max (false for NaN)
bool inside(long double p, int max) { return p >= 0 && p <= max; }

enum class axis { x, y };

// The one place that picks column or row, so the searches below run on either axis with the same
// code. The column depends on x alone and the row on y alone.
long double pixelat(axis a, const fpoint& p, int o) {
  return a == axis::x ? Unit1::columnat(p.x, o) : Unit1::rowat(p.y, o);
}

// The best origin along one axis, or 0 when no allowed one shows every
// corner (the grey snapshot must stay drawable there too). Nearest to the
// centre wins; between two equally near, the one nearer now.
int bestorigin(axis a, cornerspan pts, const slotpolygon& s, int now) {
  const int top = a == axis::x ? layout::maxoriginx : layout::maxoriginy;
  const int max = a == axis::x ? maxx : maxy;
  const int centre = a == axis::x ? centrex : centrey;
  // 0 means that no origin has been found yet, here and for the caller, which works only while
  // layout::minorigin is above 0.
  int best = 0;
  long double bestoff = 0;
  for (int o = layout::minorigin; o <= top; o += originstep) {
    bool ok = true;
    long double lowest = 0, highest = 0;
    for (std::uint32_t i = 0; i < pts.count && ok; ++i) {
      const long double p = pixelat(a, pts[i], o);
      ok = inside(p, max);
      if (i == 0 || p < lowest) lowest = p;
      if (i == 0 || p > highest) highest = p;
    }
    // A saved corner only has to pass fitspixel, not lie inside the area. It can rule an origin
    // out but has no part in the centring, as lowest and highest come from pts alone.
    for (int i = 0; i < s.count && ok; ++i) ok = Unit1::fitspixel(pixelat(a, s.slots[i], o));
    if (!ok) continue;
    // Twice the distance of the box's centre from the area's centre.
    const long double off = std::fabs(lowest + highest - 2.0L * centre);
    // With now at 200 and origins 120 and 160 equally far off centre, 160 wins, being 40 away
    // instead of 80. If that ties as well, the smaller origin stays, since it was tried first.
    if (best == 0 || off < bestoff || (off == bestoff && std::abs(o - now) < std::abs(best - now))) {
      best = o;
      bestoff = off;
    }
  }
  return best;
}

// true iff the corners' box along the axis is wider than the drawing area
bool toowide(axis a, cornerspan pts) {
  // Measured at origin 0 only, which relies on an origin shifting all corners by the same amount.
  // An extent of exactly max still fits, because pixels 0 and max both belong to the area.
  const int max = a == axis::x ? maxx : maxy;
  long double lowest = 0, highest = 0;
  for (std::uint32_t i = 0; i < pts.count; ++i) {
    const long double p = pixelat(a, pts[i], 0);
    if (i == 0 || p < lowest) lowest = p;
    if (i == 0 || p > highest) highest = p;
  }
  return highest - lowest > max;
}

// Called once bestorigin has returned 0, to say why. The second answer covers a box that is small
// enough but that no step of 40 brings inside, and also a saved corner that rules the origins out.
std::string refusal(axis a, cornerspan pts) {
  if (toowide(a, pts))
    return a == axis::x ? "the polygon is wider than the drawing area"
                        : "the polygon is taller than the drawing area";
  return "no origin the rulers allow shows every corner";
}

}  // namespace

std::string roundingnote(const cases::readresult& r) {
  const std::string note = cases::notetext(r.note);
  return note.empty() ? note : "; " + note;
}

void reset() {
  Unit1::state = Unit1::windowstate{};
  forgetfile();
  Unit1::historyreset();
  Unit1::resetcaselist();
  resetreduce();
}

std::vector<fpoint> currentcorners() {
  const slotpolygon p = poly_unit::currentpolygon();
  return std::vector<fpoint>(p.slots, p.slots + p.count);
}

// Copies the whole slot array and not just the first count corners, so setsnapshot can put back
// the unused slots too. Both block copies need savedpoints to hold at least as many bytes as
// slots.
slotpolygon snapshot() {
  slotpolygon s;
  s.count = savedcount;
  std::memcpy(s.slots, savedpoints.data(), sizeof s.slots);
  return s;
}

void setsnapshot(const slotpolygon& s) {
  savedcount = s.count;
  std::memcpy(savedpoints.data(), s.slots, sizeof s.slots);
}

std::string unshowablenow(cornerspan pts) {
  return unshowable(pts, Unit1::currentorigin(), snapshot(), poly_unit::pointlist[1]);
}

// Gives the first obstacle found, or "" when everything can be drawn and tabled. The corners of
// pts must pass both tests, while saved corners are only drawn and so skip the table's. Corner
// numbers in the text start at 1, one above the index.
std::string unshowable(cornerspan pts, origin o, const slotpolygon& s, const fpoint& slot1) {
  for (std::uint32_t i = 0; i < pts.count; ++i) {
    const int k = static_cast<int>(i) + 1;
    if (!Unit1::mappable(pts[i], o)) return cornertext("corner", k, pts[i]) + " lies outside the drawing";
    if (!Unit1::tabulable(pts[i].x) || !Unit1::tabulable(pts[i].y))
      return cornertext("corner", k, pts[i]) + " does not fit the table";
  }
  // The plot draws these too: the snapshot in grey, and for an empty list
  // the marker of slot 1, which keeps the first corner held before.
  for (int i = 0; i < s.count; ++i)
    if (!Unit1::mappable(s.slots[i], o))
      return cornertext("saved corner", i + 1, s.slots[i]) + " lies outside the drawing";
  if (pts.count == 0 && !Unit1::mappable(slot1, o))
    return cornertext("the old corner", 1, slot1) + " lies outside the drawing";
  return std::string();
}

// Prefers the origin in use, then takes the first that works, going through all y for each x.
// Unlike bestorigin it looks for no centring, and corners need only be mappable, not inside the
// area. found is left alone when the result is false.
bool showingorigin(const slotpolygon& list, const slotpolygon& s, origin now, origin& found) {
  const auto shows = [&](origin o) { return unshowable(list.corners(), o, s, list.slots[0]).empty(); };
  if (shows(now)) {
    found = now;
    return true;
  }
  for (int x = layout::minorigin; x <= layout::maxoriginx; x += originstep)
    for (int y = layout::minorigin; y <= layout::maxoriginy; y += originstep) {
      const origin o{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
      if (shows(o)) {
        found = o;
        return true;
      }
    }
  return false;
}

bool showablesomewhere(const slotpolygon& list, const slotpolygon& s) {
  origin found;
  // The starting origin is also the first one the scan tries, so it adds no candidate of its own.
  return showingorigin(list, s, origin{layout::minorigin, layout::minorigin}, found);
}

// A single corner with both its column and its row inside is enough to drop the note.
std::string outsidenote(cornerspan pts, origin o) {
  if (pts.count == 0) return std::string();
  for (std::uint32_t i = 0; i < pts.count; ++i)
    if (inside(Unit1::columnat(pts[i].x, o.x), maxx) && inside(Unit1::rowat(pts[i].y, o.y), maxy))
      return std::string();
  return "; every corner lies outside the drawing area (Alt+Home brings them into view)";
}

intoviewplan intoview(cornerspan pts, const slotpolygon& s, origin now) {
  intoviewplan plan;
  if (pts.count == 0) {
    plan.why = "the polygon is empty";
    return plan;
  }
  // The axes can be searched one after the other instead of as pairs, since no column depends on
  // the y origin and no row on the x origin. When both fail, the reason given is that of x.
  const int ox = bestorigin(axis::x, pts, s, now.x);
  if (ox == 0) {
    plan.why = refusal(axis::x, pts);
    return plan;
  }
  const int oy = bestorigin(axis::y, pts, s, now.y);
  if (oy == 0) {
    plan.why = refusal(axis::y, pts);
    return plan;
  }
  plan.ok = true;
  plan.to = origin{static_cast<std::int16_t>(ox), static_cast<std::int16_t>(oy)};
  return plan;
}

void intoviewcommand(effects& fx) {
  if (Unit1::dragstate != 0 || Unit1::rulerdrag) {
    fx.message("Alt+Home refused: a drag is under way");
    return;
  }
  const slotpolygon list = poly_unit::currentpolygon();
  const intoviewplan plan = intoview(list.corners(), snapshot(), Unit1::currentorigin());
  if (!plan.ok) {
    fx.message("Alt+Home refused: " + plan.why);
    return;
  }
  // Must be read before originx and originy are set, because originmoved is handed the old origin.
  const origin from = Unit1::currentorigin();
  const bool moved = plan.to.x != from.x || plan.to.y != from.y;
  originx = plan.to.x;
  originy = plan.to.y;
  fx.originmoved(from);
  fx.redraw();
  fx.message(std::string(moved ? "origin moved to " : "origin kept at ") + std::to_string(originx) +
             ", " + std::to_string(originy) + ": every corner in view");
}

// The history object is built before the list changes and lives until showpoints returns, so keep
// it first. kind is cast unchecked and has to hold a historykind value.
void replacepoints(const std::vector<fpoint>& pts, const std::string& done, int kind, effects& fx) {
  Unit1::historychange change(static_cast<Unit1::historykind>(kind));
  showpoints(pts, done, fx);
}

// Makes no history entry itself. The size of pts must not exceed the slots of pointlist. Slots
// past the new end keep their old corners, so after an empty pts slot 1 still holds the one
// unshowable tests as slot1.
void showpoints(const std::vector<fpoint>& pts, const std::string& done, effects& fx) {
  for (std::size_t i = 0; i < pts.size(); ++i) poly_unit::pointlist[static_cast<int>(i) + 1] = pts[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(pts.size());
  fx.message(done + outsidenote(spanof(pts), Unit1::currentorigin()));
  fx.redraw();
  fx.table();
}

// Reads and checks everything before the first change, so a returned reason means the list, the
// history and the message line were left as they were. "" means the points were taken.
std::string taketext(const std::string& text, const char* verb, const std::string& source, int kind,
                     effects& fx) {
  const cases::readresult r = cases::readwkt(text);
  if (!r.ok) return r.error;
  const std::string why = unshowablenow(spanof(r.points));
  if (!why.empty()) return why;
  replacepoints(r.points, std::string(verb) + " " + model::pointstext(r.points.size()) + " from " + source + roundingnote(r),
                kind, fx);
  return std::string();
}

void clearbutton(effects& fx) {
  Unit1::historychange change(Unit1::historykind::clear);
  fx.message("");
  fx.tablecleared();
  // Clears every slot, not just those in use, so no old corner remains in slot 1 for the empty
  // list's marker.
  for (int i = 1; i <= poly_unit::maxpoints; ++i) poly_unit::pointlist[i] = fpoint{0.0f, 0.0f};
  poly_unit::pointcount = 0;
  savedcount = 0;
  fx.background();
}

void savebutton(effects& fx) {
  Unit1::historychange change(Unit1::historykind::save);
  for (int i = 1; i <= poly_unit::pointcount; ++i) savedpoints[i] = poly_unit::pointlist[i];
  // Only this count tells which saved slots are valid, as those past it keep what an earlier save
  // left there.
  savedcount = poly_unit::pointcount;
  fx.message("points saved");
  fx.redraw();
}

void reloadbutton(effects& fx) {
  Unit1::historychange change(Unit1::historykind::reload);
  for (int i = 1; i <= savedcount; ++i) poly_unit::pointlist[i] = savedpoints[i];
  // With nothing saved the loop copies nothing and this empties the list, leaving its slots as
  // they were.
  poly_unit::pointcount = savedcount;
  fx.message("points reloaded");
  fx.redraw();
}

void modebutton(std::uint8_t mode, effects& fx) {
  Unit1::historychange change(mode == Unit1::drawmode ? Unit1::historykind::drawbutton
                                                      : Unit1::historykind::modifybutton);
  Unit1::editmode = mode;
  fx.message(mode == Unit1::drawmode ? "draw polygon" : "modify polygon");
  // Drops the snapshot by its count alone, so a reload straight after a mode change gives an empty
  // list.
  savedcount = 0;
}

}  // namespace model
