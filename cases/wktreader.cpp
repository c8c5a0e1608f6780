// The WKT reader: a recursive-descent parser over the tokens. It asks the
// tokenizer for what it expects next, so each refusal names what was
// expected where; every refusal leaves through one exception type inside
// this file and becomes a readresult at the entry points. One grammar, with
// rings (holes, MULTIPOLYGON) or without: the rules are the same code, and
// only where the grammar with rings goes on does it part.
#include "cases/wkt.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <string>

#include "cases/wkttokenizer.h"
#include "platform/runtime.h"

namespace cases {

namespace {

struct refusal {
  std::string reason;
  int line;
  int column;
};

[[noreturn]] void refuseat(const token& t, const std::string& reason) {
  throw refusal{reason, t.line, t.column};
}

// A Z, M or ZM tag, on its own or glued to the type word.
bool iszmtag(std::string_view w) { return sameword(w, "Z") || sameword(w, "M") || sameword(w, "ZM"); }

enum class geometrykind { point, linestring, polygon, multipolygon };

// A number's text as a note shows it: a long one is cut.
std::string shown(std::string_view text) {
  constexpr std::size_t most = 40;
  if (text.size() <= most) return std::string(text);
  return std::string(text.substr(0, most - 3)) + "...";
}

// A single as a note names it: its shortest decimal, without an exponent
// for the sizes of coordinates ("4000000", "0.0001"), with one beyond them.
std::string heldas(float v) {
  const float a = std::fabs(v);
  if (a < 1e-4f || a >= 1e16f) return platform::shortesttext(v);
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

class parser {
 public:
  // With rings, limit.window is false.
  parser(wkttokenizer& tokens, pointlimit limit, bool rings) : tokens_(tokens), limit_(limit), rings_(rings) {}

  // The whole text must be exactly one geometry: its lists are appended to
  // parts, one without rings.
  void document(std::vector<std::vector<fpoint>>& parts, bool& split) {
    if (tokens_.peek().kind == tokenkind::end) refuseat(tokens_.peek(), "the text holds no geometry");
    geometry(parts, split);
    const token t = tokens_.next();
    if (t.kind != tokenkind::end) refuseat(t, "expected the end of the text");
    // The window's list is refused only now, when the whole text is known
    // to be good and its points are counted.
    if (over_)
      refuseat(overflow_, atmost() + " (this one has " + std::to_string(count_) + "; marendo-step takes it)");
  }

  const roundingnote& note() const { return note_; }

 private:
  wkttokenizer& tokens_;
  const pointlimit limit_;
  const bool rings_;
  long long count_ = 0;  // the points of the geometry, kept or not
  bool over_ = false;    // the window's list has more than it takes
  token overflow_;       // the first point it does not take
  fpoint first_{0, 0};   // the first point of the current list (kept even with a limit of 0)
  fpoint last_{0, 0};    // the last point read
  roundingnote note_;

  std::string atmost() const { return "the point list holds at most " + std::to_string(limit_.most) + " points"; }

  // ---- what the grammar asks for next ----

  // MULTIPOLYGON only with rings; no other type word starts with MULTI, so
  // without rings every MULTI word is refused as multi-part.
  geometrykind nexttype() {
    const token t = tokens_.next();
    const std::string_view w = t.kind == tokenkind::word ? t.text : std::string_view();
    const std::pair<std::string_view, geometrykind> types[] = {{"MULTIPOLYGON", geometrykind::multipolygon},
                                                               {"POINT", geometrykind::point},
                                                               {"LINESTRING", geometrykind::linestring},
                                                               {"POLYGON", geometrykind::polygon}};
    for (const auto& [name, kind] : types) {
      if (kind == geometrykind::multipolygon && !rings_) continue;
      if (w.size() < name.size() || !sameword(w.substr(0, name.size()), name)) continue;
      const std::string_view tag = w.substr(name.size());
      if (tag.empty()) return kind;
      if (iszmtag(tag)) refuseat(t, "Z and M coordinates are not supported");
    }
    if (w.size() >= 5 && sameword(w.substr(0, 5), "MULTI")) refuseat(t, "multi-part geometries are not supported");
    if (sameword(w, "GEOMETRYCOLLECTION")) refuseat(t, "multi-part geometries are not supported");
    refuseat(t, rings_ ? "expected POINT, LINESTRING, POLYGON or MULTIPOLYGON"
                       : "expected POINT, LINESTRING or POLYGON");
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

  // true for ',', false for ')'; t receives the token.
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
      case numberfault::none:
        if (t.rounded && note_.count++ == 0) {
          note_.text = shown(t.text);
          note_.line = t.line;
          note_.column = t.column;
          note_.heldas = heldas(t.value);
        }
        return t.value;
      case numberfault::malformed: refuseat(t, "malformed number");
      case numberfault::notanumber: refuseat(t, "expected a number");
      case numberfault::notfinite: refuseat(t, "the coordinate is not a finite number");
      case numberfault::toolarge: refuseat(t, "number too large for a single");
      case numberfault::toosmall: refuseat(t, "number too small for a single");
    }
    refuseat(t, "malformed number");
  }

  // ---- the grammar ----

  // An empty geometry is one empty list; a polygon without rings one list
  // (its only ring); with rings every ring is a list of its own.
  void geometry(std::vector<std::vector<fpoint>>& parts, bool& split) {
    const geometrykind kind = nexttype();
    if (nextemptyoropener()) {
      parts.emplace_back();
      return;
    }
    if (kind == geometrykind::point) {
      parts.emplace_back();
      take(parts.back());
      nextcloser();
    } else if (kind == geometrykind::linestring) {
      parts.emplace_back();
      const token closer = points(parts.back());
      if (count_ < 2) refuseat(closer, "a line needs at least 2 points");
    } else if (kind == geometrykind::polygon && !rings_) {
      parts.emplace_back();
      ring(parts.back());
      if (tokens_.peek().kind == tokenkind::comma) refuseat(tokens_.peek(), "a polygon with holes is not supported");
      nextcloser();
    } else if (kind == geometrykind::polygon) {
      polygonrings(parts);
      split = parts.size() > 1;
    } else {
      token t;
      do {
        if (!nextemptyoropener()) polygonrings(parts);
      } while (nextcommaorcloser(t));
      // Nothing but empty polygons: one empty geometry, as POLYGON EMPTY.
      split = !parts.empty();
      if (parts.empty()) parts.emplace_back();
    }
  }

  // With rings: the rings of one polygon after its '(' up to and including
  // its ')'.
  void polygonrings(std::vector<std::vector<fpoint>>& parts) {
    token t;
    do {
      parts.emplace_back();
      ring(parts.back());
    } while (nextcommaorcloser(t));
  }

  void ring(std::vector<fpoint>& pts) {
    nextopener();
    token last;
    const long long before = count_;
    const token closer = points(pts, &last);
    if (count_ - before < 4) refuseat(closer, "a polygon ring needs at least 4 points");
    const fpoint& a = first_;
    const fpoint& b = last_;
    if (!samebits(a.x, b.x) || !samebits(a.y, b.y)) refuseat(last, "the polygon ring is not closed");
  }

  // Points separated by ',' up to and including the ')', which is returned.
  // last receives the first token of the last point.
  token points(std::vector<fpoint>& pts, token* last = nullptr) {
    const long long before = count_;
    token t;
    do {
      if (last) *last = tokens_.peek();
      take(pts);
      if (count_ == before + 1) first_ = last_;
    } while (nextcommaorcloser(t));
    return t;
  }

  // One point of the list, counted, and kept while the limit allows.
  void take(std::vector<fpoint>& pts) {
    if (count_ == limit_.most && !over_) {
      if (rings_) refuseat(tokens_.peek(), atmost());
      if (!limit_.window)
        refuseat(tokens_.peek(), "the geometry holds more than " + std::to_string(limit_.most) + " points");
      over_ = true;
      overflow_ = tokens_.peek();
    }
    last_ = point();
    if (!over_) pts.push_back(last_);
    ++count_;
  }

  // Two numbers; a third one, or a word after them, is a Z or M coordinate.
  fpoint point() {
    fpoint p;
    p.x = nextnumber();
    p.y = nextnumber();
    const token& after = tokens_.peek();
    if (after.kind == tokenkind::number || after.kind == tokenkind::word)
      refuseat(after, "Z and M coordinates are not supported");
    return p;
  }
};

readresult refused(const std::string& reason, int line, int column) {
  readresult r;
  r.reason = reason;
  r.line = line;
  r.column = column;
  r.error = line > 0 ? reason + " at " + std::to_string(line) + ":" + std::to_string(column) : reason;
  return r;
}

// One geometry from the tokens, to the end of the text (or of the line):
// its list in points, or with rings its lists in parts.
readresult parse(wkttokenizer& tokens, pointlimit limit, bool rings = false) {
  try {
    parser p(tokens, limit, rings);
    readresult r;
    std::vector<std::vector<fpoint>> parts;
    p.document(parts, r.split);
    if (rings)
      r.parts = std::move(parts);
    else
      r.points = std::move(parts.front());
    r.note = p.note();
    r.ok = true;
    return r;
  } catch (const refusal& f) {
    return refused(f.reason, f.line, f.column);
  }
}

const char* const toolarge = "the text is larger than 1 MB";

// The next line's entry from tokens in line mode, at the start of a line:
// blank and comment lines are passed. false when no line with a token is left.
bool nextentry(wkttokenizer& tokens, pointlimit limit, wktline& out, bool& more) {
  for (;;) {
    if (tokens.peek().kind != tokenkind::end) {
      out.line = tokens.line();
      out.result = parse(tokens, limit);
      more = tokens.nextline();
      return true;
    }
    if (!tokens.nextline()) {
      more = false;
      return false;
    }
  }
}

std::vector<wktline> lines(std::string_view text, pointlimit limit) {
  std::vector<wktline> out;
  wkttokenizer tokens(text);
  // Editors on some systems start a UTF-8 file with a byte order mark; it is
  // no part of the text, and columns count from after it, as an editor shows them.
  tokens.skipbom();
  tokens.setlinemode(true);
  bool more = true;
  wktline l;
  while (more && nextentry(tokens, limit, l, more)) out.push_back(std::move(l));
  return out;
}

}  // namespace

std::string notetext(const roundingnote& note) {
  if (note.count == 0) return std::string();
  return note.text + " is held as " + note.heldas + " (single precision; " + std::to_string(note.count) +
         (note.count == 1 ? " number" : " numbers") + " of this geometry changed)";
}

readresult readwkt(std::string_view text) {
  if (text.size() > maxtextbytes) return refused(toolarge, 0, 0);
  return readwkt(text, windowlimit);
}

readresult readwkt(std::string_view text, pointlimit limit) {
  wkttokenizer tokens(text);
  tokens.skipbom();
  return parse(tokens, limit);
}

readresult readwktrings(std::string_view text, long long most) {
  wkttokenizer tokens(text);
  return parse(tokens, pointlimit{most, false}, true);
}

std::vector<wktline> readwktlines(std::string_view text) {
  if (text.size() > maxtextbytes) return {wktline{0, refused(toolarge, 0, 0)}};
  return lines(text, windowlimit);
}

std::vector<wktline> readwktlines(std::string_view text, pointlimit limit) { return lines(text, limit); }

struct wktlinereader::state {
  wkttokenizer tokens;
  pointlimit limit;
  bool started = false;
  bool more = true;
  state(std::istream& in, pointlimit l) : tokens(in), limit(l) {}
};

wktlinereader::wktlinereader(std::istream& in, pointlimit limit) : s_(new state(in, limit)) {
  s_->tokens.setlinemode(true);
}

wktlinereader::~wktlinereader() = default;

bool wktlinereader::next(wktline& out) {
  if (!s_->more) return false;
  if (!s_->started) {
    s_->started = true;
    s_->tokens.skipbom();
  }
  wktline l;
  const bool got = nextentry(s_->tokens, s_->limit, l, s_->more);
  if (s_->tokens.failed()) {
    s_->more = false;
    return false;
  }
  if (got) out = std::move(l);
  return got;
}

bool wktlinereader::failed() const { return s_->tokens.failed(); }
int wktlinereader::error() const { return s_->tokens.error(); }

}  // namespace cases
