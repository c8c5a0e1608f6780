// EWKT's SRID, then the WKT: the cases module's one grammar, with rings or
// without.
#include "stepper/rings.h"

#include <string>
#include <utility>

#include "cases/text.h"
#include "cases/wkt.h"
#include "cases/wkttokenizer.h"

namespace stepper::readers {

ewktprefix sridof(std::string_view text) {
  ewktprefix u;
  std::size_t k = 0;
  while (k < text.size() && isblankbyte(text[k])) ++k;
  if (text.size() - k < 5 || !cases::sameword(text.substr(k, 4), "SRID") || text[k + 4] != '=') return u;
  const std::size_t from = k;
  const std::size_t value = k + 5;
  std::size_t i = value;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t digits = i;
  long long v = 0;
  bool range = true;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    v = v * 10 + (text[i] - '0');
    if (v > 2147483648LL) {
      range = false;
      v = 2147483648LL;
    }
    ++i;
  }
  if (i == digits) {
    u.ok = false;
    u.reason = "malformed SRID";
    u.at = value;
    return u;
  }
  if (text[value] == '-') v = -v;
  if (!range || v > 2147483647LL) {
    u.ok = false;
    u.reason = "the SRID is out of range";
    u.at = value;
    return u;
  }
  if (i >= text.size() || text[i] != ';') {
    u.ok = false;
    u.reason = "expected ';' after the SRID";
    u.at = i;
    return u;
  }
  u.from = from;
  u.to = i + 1;
  u.srid = v;
  return u;
}

parsed readwkttext(std::string_view text, textat start, const sourceoptions& o) {
  const ewktprefix u = sridof(text);
  if (!u.ok) return refusedat(u.reason, locate(text, u.at, start));
  // The WKT is the text with the prefix blanked, so that columns stay; a
  // copy only when there is a prefix.
  std::string blanked;
  std::string_view wkt = text;
  if (u.srid) {
    blanked = std::string(text);
    for (std::size_t b = u.from; b < u.to; ++b) blanked[b] = ' ';
    wkt = blanked;
  }
  // The stepper's limit: any size up to o.maxpoints, refused at the first
  // point past it.
  cases::readresult r =
      o.rings ? cases::readwktrings(wkt, o.maxpoints) : cases::readwkt(wkt, cases::stepperlimit(o.maxpoints));
  if (!r.ok) {
    // Only a text too large has no position: it is the text's start.
    const textat at = r.line > 0 ? shift({r.line, r.column}, start) : start;
    return refusedat(r.reason, at);
  }
  parsed p;
  p.ok = true;
  if (o.rings) {
    p.parts = std::move(r.parts);
    p.split = r.split;
  } else {
    p.parts.push_back(std::move(r.points));
  }
  p.note = r.note;
  // Every ring of a polygon is closed, and so is a LINESTRING whose last
  // point is its first: the first list says whether the parts are rings.
  const std::vector<fpoint>& pts = p.parts.front();
  p.ring = cases::closedring(pts.data(), pts.size());
  p.srid = u.srid;
  if (p.note.count > 0) {
    const textat n = shift({p.note.line, p.note.column}, start);
    p.note.line = static_cast<int>(n.line);
    p.note.column = static_cast<int>(n.column);
  }
  std::size_t first = 0;
  while (first < text.size() && isblankbyte(text[first])) ++first;
  p.at = locate(text, first, start);
  return p;
}

}  // namespace stepper::readers
