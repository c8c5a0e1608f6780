/*
 * Runs the validated offset step on one fixed polygon state and turns its outcome into status,
 * text and timing. The geometry itself is done by the stages functions; the code here hands them a
 * work record pointing into windowengine and carries edge counts and status codes back.
 * offsetpolygon wraps offsetstep in two counter readings, then builds the message and calls the
 * hooks. The refusal record the step leaves behind later feeds refusalwhere and collapsedcorners.
 */
#include "engine/poly_unit.h"

#include <cmath>
#include <cstring>

#include "clock/clock_unit.h"
#include "engine/stages.h"
#include "engine/words.h"

namespace poly_unit {

// Defined ahead of the references below, which bind to its members for the whole run. Replace its
// contents by assignment only, so that they stay bound.
enginestate windowengine;
platform::Array1<fpoint, maxpoints>& pointlist = windowengine.pointlist;
std::uint8_t& pointcount = windowengine.pointcount;
platform::Array1<edgerec, maxpoints>& edgelist = windowengine.edgelist;
std::uint8_t& edgecount = windowengine.edgecount;
std::uint8_t& polystatus = windowengine.polystatus;
std::uint8_t& isect_ok = windowengine.isect_ok;
float& isect_s = windowengine.isect_s;
float& isect_t = windowengine.isect_t;

const platform::ArrayRange<const char*, status_ok, status_collapsed> polymessages = [] {
  platform::ArrayRange<const char*, status_ok, status_collapsed> m;
  m[status_ok] = "OK";
  m[status_insufficientpoints] = "insufficient points";
  m[status_notclosed] = "polygon not closed";
  m[status_wrongpolygon] = "wrong polygon";
  m[status_duplicatepoint] = "duplicate point";
  m[status_intersectingedges] = "intersecting edges";
  m[status_collapsed] = "polygon collapsed";
  return m;
}();

namespace {

// What the window installs; without it the step's result is only read back.
RedrawHook redrawhook = nullptr;
MessageHook messagehook = nullptr;

// Room for maxpoints entries and the three a four-wide load may read past them.
constexpr std::uint32_t padded = maxpoints + stages::lanes - 1;

struct windowrows {
  alignas(16) float px[padded];
  alignas(16) float py[padded];
  alignas(16) float lox[padded];
  alignas(16) float hix[padded];
  alignas(16) float loy[padded];
  alignas(16) float hiy[padded];
  fpoint before[maxpoints];
};
windowrows rows;

// The pointers and references are set once and stay good because windowengine and rows never move.
// The two zero counts are placeholders that windowwork overwrites before each use.
stages::work thework{
    windowengine.pointlist.data(),
    0,
    maxpoints,
    windowengine.edgelist.data(),
    0,
    rows.before,
    windowengine.moved,
    stages::scratch{rows.px, rows.py, rows.lox, rows.hix, rows.loy, rows.hiy, nullptr},
    stages::meetrefs{windowengine.isect_ok, windowengine.isect_s, windowengine.isect_t},
    windowengine.refusal,
    defaultdistance,
    maxpoints,
    stages::pairwisemeeting,
    nullptr};

// The record holds copies of the counts, so they go stale whenever pointcount or edgecount is
// written directly or a state is restored. Fetch the record through here; a stage that changes the
// edge count needs it copied back, as buildedges does.
stages::work& windowwork() {
  thework.count = windowengine.pointcount;
  thework.edgecount = windowengine.edgecount;
  return thework;
}

}  // namespace

void intersectlines(const edgerec& first, const edgerec& second) {
  stages::intersect(stages::meetrefs{isect_ok, isect_s, isect_t}, first, second);
}

bool edgesadjacent(std::uint16_t i, std::uint16_t j) {
  // Edge numbers count from 1 here and from 0 in neighbours: edges 1 and 2 are passed as 0 and 1.
  return neighbours(static_cast<std::uint32_t>(i) - 1, static_cast<std::uint32_t>(j) - 1,
                    edgecount);
}

void checkshape() {
  stages::work& w = windowwork();
  const std::uint8_t code = stages::checkshape(w);
  // A pass leaves polystatus alone, so an earlier refusal survives; offsetstep, in contrast,
  // overwrites it either way.
  if (code != status_ok) polystatus = code;
}

void buildedges() {
  stages::work& w = windowwork();
  stages::buildedges(w);
  edgecount = static_cast<std::uint8_t>(w.edgecount);
}

void checkedges() {
  stages::work& w = windowwork();
  const std::uint8_t code = stages::checkedges(w);
  if (code != status_ok) polystatus = code;
}

double totalturn() {
  const int m = edgecount;
  // edgecount is a byte and could hold up to 255, beyond the table's 40 slots; zero edges raise
  // the range error too.
  if (m < 1 || m > maxpoints) platform::raiserange();
  return turnsum(edgelist.data(), static_cast<std::uint32_t>(m));
}

void shiftedge(edgerec& edge, bool toright) {
  poly_unit::shiftedge(edge, toright, defaultdistance);
}

bool keepsshape(const fpoint* before, const fpoint* after, int n, float total) {
  // What it notes of a collapse stays with it: only a step keeps a record.
  refusalplace noted;
  // A negative n becomes 0, since the cast would turn -1 into 4294967295 corners.
  return stages::keepsshape(before, after, n < 0 ? 0 : static_cast<std::uint32_t>(n), total, noted);
}

void offsetstep(bool expand) {
  stages::work& w = windowwork();
  polystatus = stages::offsetstep(w, expand);
  edgecount = static_cast<std::uint8_t>(w.edgecount);
}

std::string resulttext(std::uint8_t code, std::int64_t ticks) {
  std::string text = polymessages[code];
  if (code == status_ok) {
    text += "  time= ";
    text += platform::formatfloat(clock_unit::cyclestousec(ticks));
    text += " usecs";
  }
  return text;
}

void offsetpolygon(bool expand) {
  const std::uint64_t start = clock_unit::readcycles();
  offsetstep(expand);
  const std::uint64_t end = clock_unit::readcycles();

  // Unsigned subtraction gives the right span even if the counter wrapped between the readings.
  windowengine.ticks = end - start;
  std::string text;
  if (polystatus == status_ok) {
    text = resulttext(status_ok, platform::sub64(static_cast<std::int64_t>(end),
                                                 static_cast<std::int64_t>(start)));
    if (redrawhook) redrawhook();
  } else {
    text = polymessages[polystatus];
    // Done after the second reading, so its cost stays out of the ticks; it needs the edge table
    // the step just built.
    if (polystatus == status_intersectingedges)
      stages::notemeetingpoint(edgelist.data(), windowengine.refusal);
  }
  windowengine.lastresult = text;
  if (messagehook) messagehook(windowengine.lastresult);
}

const std::string& resulttext() { return windowengine.lastresult; }

const refusalplace& lastrefusal() { return windowengine.refusal; }

std::uint64_t lastticks() { return windowengine.ticks; }

std::string refusalwhere(std::uint8_t code, const refusalplace& r) {
  switch (code) {
    case status_insufficientpoints:
      return words::toofewpoints(r.first);
    case status_notclosed:
      return words::notclosed(r.first, r.a, r.b);
    case status_wrongpolygon:
      return words::wrongturn(r.turn);
    case status_duplicatepoint:
      return words::samepoint(r.first, r.second, r.a);
    case status_intersectingedges:
      return words::edgesmeet(r.first, r.second);
    // The first matching cause wins: no number, then every edge turned, then the area. r.area is
    // the shoelace sum, twice the area, so a sum of -8 is reported as -4.
    case status_collapsed: {
      const std::string what = words::grownorshrunk(r.expand) + " collapsed: ";
      if (r.nan) return what + "its corners came out as no number";
      if (r.everyedge) return what + "every edge turned round";
      return what + "its signed area came out " + words::area(static_cast<double>(r.area / 2));
    }
    default:
      return std::string();
  }
}

std::string refusalwhere() { return refusalwhere(polystatus, windowengine.refusal); }

enginestate savestate() { return windowengine; }

// Assigns in place, so the references and the work record's pointers see the restored values; the
// hooks are untouched.
void restorestate(const enginestate& s) { windowengine = s; }

void resetstate() { restorestate(enginestate{}); }

// moved needs room for pointcount corners. On false, expand is left unset as well.
bool collapsedcorners(fpoint* moved, bool& expand) {
  if (polystatus != status_collapsed) return false;
  std::memcpy(moved, windowengine.moved, sizeof(fpoint) * pointcount);
  expand = windowengine.refusal.expand;
  return true;
}

void setwindowhooks(RedrawHook redraw, MessageHook message) {
  redrawhook = redraw;
  messagehook = message;
}

}  // namespace poly_unit
