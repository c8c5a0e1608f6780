// The WKT reader: a recursive-descent parser over the tokens. It asks the
// tokenizer for what it expects next, so each refusal names what was
// expected where; every refusal leaves through one exception type inside
// this file and becomes a readresult at the entry points.
#include "cases/wkt.h"

#include <string>

#include "cases/wkttokenizer.h"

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

enum class geometrykind { point, linestring, polygon };

class parser {
 public:
  explicit parser(wkttokenizer& tokens) : tokens_(tokens) {}

  // The whole text must be exactly one geometry.
  std::vector<fpoint> document() {
    if (tokens_.peek().kind == tokenkind::end) refuseat(tokens_.peek(), "the text holds no geometry");
    std::vector<fpoint> pts = geometry();
    const token t = tokens_.next();
    if (t.kind != tokenkind::end) refuseat(t, "expected the end of the text");
    return pts;
  }

 private:
  wkttokenizer& tokens_;

  // ---- what the grammar asks for next ----

  geometrykind nexttype() {
    const token t = tokens_.next();
    const std::string_view w = t.kind == tokenkind::word ? t.text : std::string_view();
    if (w.size() >= 5 && sameword(w.substr(0, 5), "MULTI")) refuseat(t, "multi-part geometries are not supported");
    if (sameword(w, "GEOMETRYCOLLECTION")) refuseat(t, "multi-part geometries are not supported");
    const std::pair<std::string_view, geometrykind> types[] = {{"POINT", geometrykind::point},
                                                               {"LINESTRING", geometrykind::linestring},
                                                               {"POLYGON", geometrykind::polygon}};
    for (const auto& [name, kind] : types) {
      if (w.size() < name.size() || !sameword(w.substr(0, name.size()), name)) continue;
      const std::string_view tag = w.substr(name.size());
      if (tag.empty()) return kind;
      if (iszmtag(tag)) refuseat(t, "Z and M coordinates are not supported");
    }
    refuseat(t, "expected POINT, LINESTRING or POLYGON");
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
      case numberfault::none: return t.value;
      case numberfault::malformed: refuseat(t, "malformed number");
      case numberfault::notanumber: refuseat(t, "expected a number");
      case numberfault::notfinite: refuseat(t, "the coordinate is not a finite number");
      case numberfault::toolarge: refuseat(t, "number too large for a single");
      case numberfault::toosmall: refuseat(t, "number too small for a single");
    }
    refuseat(t, "malformed number");
  }

  // ---- the grammar ----

  std::vector<fpoint> geometry() {
    const geometrykind kind = nexttype();
    if (nextemptyoropener()) return {};
    std::vector<fpoint> pts;
    if (kind == geometrykind::point) {
      pts.push_back(point());
      nextcloser();
    } else if (kind == geometrykind::linestring) {
      const token closer = points(pts);
      if (pts.size() < 2) refuseat(closer, "a line needs at least 2 points");
    } else {
      ring(pts);
      if (tokens_.peek().kind == tokenkind::comma) refuseat(tokens_.peek(), "a polygon with holes is not supported");
      nextcloser();
    }
    return pts;
  }

  void ring(std::vector<fpoint>& pts) {
    nextopener();
    token last;
    const token closer = points(pts, &last);
    if (pts.size() < 4) refuseat(closer, "a polygon ring needs at least 4 points");
    const fpoint& a = pts.front();
    const fpoint& b = pts.back();
    if (!samebits(a.x, b.x) || !samebits(a.y, b.y)) refuseat(last, "the polygon ring is not closed");
  }

  // Points separated by ',' up to and including the ')', which is returned.
  // last receives the first token of the last point.
  token points(std::vector<fpoint>& pts, token* last = nullptr) {
    token t;
    do {
      if (static_cast<int>(pts.size()) == maxpoints)
        refuseat(tokens_.peek(), "the point list holds at most " + std::to_string(maxpoints) + " points");
      if (last) *last = tokens_.peek();
      pts.push_back(point());
    } while (nextcommaorcloser(t));
    return t;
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

readresult parse(std::string_view text, int firstline) {
  try {
    wkttokenizer tokens(text, firstline);
    readresult r;
    r.points = parser(tokens).document();
    r.ok = true;
    return r;
  } catch (const refusal& f) {
    return refused(f.reason, f.line, f.column);
  }
}

const char* const toolarge = "the text is larger than 1 MB";

// Editors on some systems start a UTF-8 file with a byte order mark; it is
// no part of the text, and columns count from after it, as an editor shows them.
std::string_view withoutbom(std::string_view text) {
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
  return text;
}

}  // namespace

readresult readwkt(std::string_view text) {
  if (text.size() > maxtextbytes) return refused(toolarge, 0, 0);
  return parse(withoutbom(text), 1);
}

std::vector<wktline> readwktlines(std::string_view text) {
  std::vector<wktline> out;
  if (text.size() > maxtextbytes) {
    out.push_back(wktline{0, refused(toolarge, 0, 0)});
    return out;
  }
  text = withoutbom(text);
  int line = 1;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view one = text.substr(start, end - start);
    // A line of white space or a comment holds no token.
    if (wkttokenizer(one, line).peek().kind != tokenkind::end) out.push_back(wktline{line, parse(one, line)});
    start = end + 1;
    ++line;
  }
  return out;
}

}  // namespace cases
