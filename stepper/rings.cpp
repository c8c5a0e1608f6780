// EWKT's SRID, and the WKT grammar with holes and multipolygons, on the
// cases module's tokenizer: a recursive-descent parser that asks for what
// it expects next, so each refusal names what was expected where. Its
// refusals for what the cases module reads too are the cases module's words.
#include "stepper/rings.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "cases/text.h"
#include "cases/wkt.h"
#include "cases/wkttokenizer.h"
#include "platform/runtime.h"

namespace stepper::readers {

namespace {

using cases::sameword;
using cases::token;
using cases::tokenkind;

struct refusal {
  std::string reason;
  long long line;
  long long column;
};

[[noreturn]] void refuseat(const token& t, const std::string& reason) {
  throw refusal{reason, t.line, t.column};
}

bool iszmtag(std::string_view w) { return sameword(w, "Z") || sameword(w, "M") || sameword(w, "ZM"); }

enum class geometrykind { point, linestring, polygon, multipolygon };

class ringparser {
 public:
  ringparser(cases::wkttokenizer& tokens, long long maxpoints) : tokens_(tokens), maxpoints_(maxpoints) {}

  parsed document() {
    if (tokens_.peek().kind == tokenkind::end) refuseat(tokens_.peek(), "the text holds no geometry");
    parsed p;
    p.ok = true;
    geometry(p);
    const token t = tokens_.next();
    if (t.kind != tokenkind::end) refuseat(t, "expected the end of the text");
    p.note = note_;
    return p;
  }

 private:
  cases::wkttokenizer& tokens_;
  long long maxpoints_;
  long long total_ = 0;  // points read so far, every ring together
  cases::roundingnote note_;

  // A single as a note names it: its shortest decimal, without an exponent
  // for the sizes of coordinates ("4000000", "0.0001"), with one beyond them.
  static std::string heldas(float v) {
    const float a = std::fabs(v);
    if (a < 1e-4f || a >= 1e16f) return platform::shortesttext(v);
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
  }

  geometrykind nexttype() {
    const token t = tokens_.next();
    const std::string_view w = t.kind == tokenkind::word ? t.text : std::string_view();
    const std::pair<std::string_view, geometrykind> types[] = {
        {"MULTIPOLYGON", geometrykind::multipolygon},
        {"POINT", geometrykind::point},
        {"LINESTRING", geometrykind::linestring},
        {"POLYGON", geometrykind::polygon}};
    for (const auto& [name, kind] : types) {
      if (w.size() < name.size() || !sameword(w.substr(0, name.size()), name)) continue;
      const std::string_view tag = w.substr(name.size());
      if (tag.empty()) return kind;
      if (iszmtag(tag)) refuseat(t, "Z and M coordinates are not supported");
    }
    if (w.size() >= 5 && sameword(w.substr(0, 5), "MULTI")) refuseat(t, "multi-part geometries are not supported");
    if (sameword(w, "GEOMETRYCOLLECTION")) refuseat(t, "multi-part geometries are not supported");
    refuseat(t, "expected POINT, LINESTRING, POLYGON or MULTIPOLYGON");
  }

  // true for EMPTY, false for '('.
  bool nextemptyoropener() {
    const token t = tokens_.next();
    if (t.kind == tokenkind::opener) return false;
    if (t.kind == tokenkind::word && sameword(t.text, "EMPTY")) return true;
    if (t.kind == tokenkind::word && iszmtag(t.text)) refuseat(t, "Z and M coordinates are not supported");
    refuseat(t, "expected EMPTY or '('");
  }

  void nextopener() {
    const token t = tokens_.next();
    if (t.kind != tokenkind::opener) refuseat(t, "expected '('");
  }

  void nextcloser() {
    const token t = tokens_.next();
    if (t.kind != tokenkind::closer) refuseat(t, "expected ')'");
  }

  bool nextcommaorcloser(token& t) {
    t = tokens_.next();
    if (t.kind == tokenkind::comma) return true;
    if (t.kind != tokenkind::closer) refuseat(t, "expected ',' or ')'");
    return false;
  }

  float nextnumber() {
    const token t = tokens_.next();
    if (t.kind == tokenkind::word) {
      if (sameword(t.text, "INF") || sameword(t.text, "INFINITY") || sameword(t.text, "NAN"))
        refuseat(t, "the coordinate is not a finite number");
      refuseat(t, "expected a number");
    }
    if (t.kind != tokenkind::number) refuseat(t, "expected a number");
    switch (t.fault) {
      case cases::numberfault::none:
        // A number that says more than its single keeps: noted, the
        // first one where it is, as the cases module notes it.
        if (t.rounded && note_.count++ == 0) {
          note_.text = t.text.size() <= 40 ? std::string(t.text) : std::string(t.text.substr(0, 37)) + "...";
          note_.line = static_cast<int>(t.line);
          note_.column = static_cast<int>(t.column);
          note_.heldas = heldas(t.value);
        }
        return t.value;
      case cases::numberfault::malformed: refuseat(t, "malformed number");
      case cases::numberfault::notanumber: refuseat(t, "expected a number");
      case cases::numberfault::notfinite: refuseat(t, "the coordinate is not a finite number");
      case cases::numberfault::toolarge: refuseat(t, "number too large for a single");
      case cases::numberfault::toosmall: refuseat(t, "number too small for a single");
    }
    refuseat(t, "malformed number");
  }

  void geometry(parsed& p) {
    const geometrykind kind = nexttype();
    if (nextemptyoropener()) {
      p.parts.emplace_back();
      return;
    }
    if (kind == geometrykind::point) {
      p.parts.emplace_back();
      p.parts.back().push_back(point());
      nextcloser();
    } else if (kind == geometrykind::linestring) {
      p.parts.emplace_back();
      const token closer = points(p.parts.back());
      if (p.parts.back().size() < 2) refuseat(closer, "a line needs at least 2 points");
    } else if (kind == geometrykind::polygon) {
      p.ring = true;
      polygonrings(p);
      p.split = p.parts.size() > 1;
    } else {
      p.ring = true;
      p.split = true;
      token t;
      do {
        if (!nextemptyoropener()) polygonrings(p);
      } while (nextcommaorcloser(t));
      // Nothing but empty polygons: one empty geometry, as POLYGON EMPTY.
      if (p.parts.empty()) {
        p.parts.emplace_back();
        p.ring = false;
        p.split = false;
      }
    }
    if (!p.ring) {
      // A LINESTRING that closes is a ring, as the cases module reads it.
      const std::vector<fpoint>& pts = p.parts.front();
      p.ring = pts.size() >= 4 && cases::samebits(pts.front().x, pts.back().x) &&
               cases::samebits(pts.front().y, pts.back().y);
    }
  }

  // The rings of one polygon after its '(' up to and including its ')'.
  void polygonrings(parsed& p) {
    token t;
    do {
      p.parts.emplace_back();
      ring(p.parts.back());
    } while (nextcommaorcloser(t));
  }

  void ring(std::vector<fpoint>& pts) {
    nextopener();
    token last;
    const token closer = points(pts, &last);
    if (pts.size() < 4) refuseat(closer, "a polygon ring needs at least 4 points");
    const fpoint& a = pts.front();
    const fpoint& b = pts.back();
    if (!cases::samebits(a.x, b.x) || !cases::samebits(a.y, b.y))
      refuseat(last, "the polygon ring is not closed");
  }

  token points(std::vector<fpoint>& pts, token* last = nullptr) {
    token t;
    do {
      if (total_ == maxpoints_) refuseat(tokens_.peek(), toomanypoints(maxpoints_));
      if (last) *last = tokens_.peek();
      pts.push_back(point());
      ++total_;
    } while (nextcommaorcloser(t));
    return t;
  }

  fpoint point() {
    fpoint pt;
    pt.x = nextnumber();
    pt.y = nextnumber();
    const token& after = tokens_.peek();
    if (after.kind == tokenkind::number || after.kind == tokenkind::word)
      refuseat(after, "Z and M coordinates are not supported");
    return pt;
  }
};

}  // namespace

ewktprefix sridof(std::string_view text) {
  ewktprefix u;
  std::size_t k = 0;
  while (k < text.size() && isblankbyte(text[k])) ++k;
  if (text.size() - k < 5 || !sameword(text.substr(k, 4), "SRID") || text[k + 4] != '=') return u;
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
  parsed p;
  if (!o.rings) {
    // The stepper's limit: any size up to o.maxpoints, refused at the
    // first point past it.
    const cases::readresult r = cases::readwkt(wkt, cases::stepperlimit(o.maxpoints));
    if (!r.ok) {
      // Only a text too large has no position: it is the text's start.
      const textat at = r.line > 0 ? shift({r.line, r.column}, start) : start;
      return refusedat(r.reason, at);
    }
    p.ok = true;
    p.parts.push_back(r.points);
    p.note = r.note;
    const std::vector<fpoint>& pts = r.points;
    p.ring = pts.size() >= 4 && cases::samebits(pts.front().x, pts.back().x) &&
             cases::samebits(pts.front().y, pts.back().y);
  } else {
    try {
      cases::wkttokenizer tokens(wkt);
      p = ringparser(tokens, o.maxpoints).document();
    } catch (const refusal& f) {
      return refusedat(f.reason, shift({f.line, f.column}, start));
    }
  }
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
