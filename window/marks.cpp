// The marks of a refused step over the drawing area, F2, and the message
// line's tooltip made when it is asked for.
//
// The marks are a picture of their own, made when they come on (and again
// when the origin moves): red where a mark is, white elsewhere. While they
// show, the paint box's overlay copies its red pixels over every area of
// the screen that is painted, except where the pointer's sprite is on the
// screen. The sprite lives on the screen surface only; it is there when
// every pixel of its picture at the pointer's place is on the surface.
#include "window/marks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/findings.h"
#include "exact/steperror.h"
#include "window/layout.h"

using poly_unit::finding;
using poly_unit::findingkind;
using poly_unit::maxpoints;
using poly_unit::pointcount;
using poly_unit::pointlist;

namespace Unit1 {

namespace {
using forms::TObject;
using graphics::TBitmap;
using graphics::TRect;
using poly_unit::fpoint;

using layout::areaheight;
using layout::areawidth;

// ---- what the message line holds ----

enum class lineholds { other, refusal, okstep };
lineholds online = lineholds::other;

// The last refused step: the polygon as it was refused, and what its
// findings are made from.
struct Refusal {
  bool held = false;   // a step was refused
  bool stale = false;  // the polygon has changed since: never marked again
  std::uint8_t status = 0;
  std::string text;
  std::string where;
  int count = 0;
  fpoint pts[maxpoints] = {};
  bool collapsed = false;
  bool expand = false;
  fpoint moved[maxpoints] = {};
  bool foundmade = false;
  std::vector<finding> found;
};
Refusal refused;

// The offset step under way and the OK step the message line shows.
struct Step {
  bool started = false;  // keepstepstart ran for the step under way
  bool startexpand = false;
  int startcount = 0;
  fpoint start[maxpoints] = {};
  bool held = false;  // the line shows an OK step whose polygons are kept
  bool expand = false;
  int count = 0;
  fpoint before[maxpoints] = {};
  fpoint after[maxpoints] = {};
  bool measured = false;
  bool measurable = false;
  exact::measure m;
};
Step step;

bool f2 = false;          // F2 has switched the marks on
bool tipup = false;       // the message line's tooltip is on the screen
bool overlayset = false;  // PaintBox1's overlay is ours

// ---- the marks' picture ----

// Red marks on white: white is never a mark.
constexpr std::uint32_t nomark = 0xFFFFFF;
const std::uint32_t markword = graphics::ColorToWord(graphics::clRed);
// Sizes in pixels: rings a little larger than the vertex markers, crosses
// and squares that stand out from a two-pixel edge.
constexpr double ringinner = 7.5, ringouter = 9.5;
constexpr double dotinner = 4.5, dotouter = 6.5;
constexpr int crosshalf = 6;
constexpr int squarehalf = 6;
// Lines are clipped to the drawing area with this much to spare, so that
// the rounding of far ends stays in range and a line's ends never show.
constexpr double spare = 16;
// Pixel positions farther out than this are not drawn at all.
constexpr double far = 1e6;

struct Marks {
  // The marks' own words, nomark where nothing is marked; a plain buffer,
  // never shown by itself.
  std::vector<std::uint32_t> picture;
  std::uint32_t* bits = nullptr;  // the picture's pixels while it is made
  bool rendered = false;
  std::int16_t ox = 0, oy = 0;  // the origin it was made for
  bool any = false;
  TRect bounds;  // around every red pixel, when any
};
Marks marks;

void plot(int x, int y) {
  if (x < 0 || y < 0 || x >= areawidth || y >= areaheight) return;
  marks.bits[static_cast<std::size_t>(y) * areawidth + static_cast<std::size_t>(x)] = markword;
  if (!marks.any) {
    marks.bounds = graphics::Rect(x, y, x + 1, y + 1);
    marks.any = true;
    return;
  }
  marks.bounds.Left = std::min(marks.bounds.Left, x);
  marks.bounds.Top = std::min(marks.bounds.Top, y);
  marks.bounds.Right = std::max(marks.bounds.Right, x + 1);
  marks.bounds.Bottom = std::max(marks.bounds.Bottom, y + 1);
}

// World to the drawing area's pixels, unrounded.
double pixelx(float x) { return originx + 40.0 * static_cast<double>(x); }
double pixely(float y) { return originy - 40.0 * static_cast<double>(y); }

bool near(double v) { return std::isfinite(v) && std::fabs(v) < far; }

// A two-pixel line as the layers draw theirs: a 2 x 2 block left of and
// above each pixel of the path, both ends included. Clipped first.
void line(double x0, double y0, double x1, double y1) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // Liang-Barsky against the area with room to spare.
  const double lo[2] = {-spare, -spare}, hi[2] = {areawidth + spare, areaheight + spare};
  const double p0[2] = {x0, y0}, d[2] = {x1 - x0, y1 - y0};
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (p0[k] < lo[k] || p0[k] > hi[k]) return;
      continue;
    }
    double a = (lo[k] - p0[k]) / d[k], b = (hi[k] - p0[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return;
  }
  int ax = static_cast<int>(std::nearbyint(x0 + t0 * d[0]));
  int ay = static_cast<int>(std::nearbyint(y0 + t0 * d[1]));
  const int bx = static_cast<int>(std::nearbyint(x0 + t1 * d[0]));
  const int by = static_cast<int>(std::nearbyint(y0 + t1 * d[1]));
  const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
  const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(ax - 1, ay - 1);
    plot(ax, ay - 1);
    plot(ax - 1, ay);
    plot(ax, ay);
    if (ax == bx && ay == by) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      ax += sx;
    }
    if (e2 <= dx) {
      err += dx;
      ay += sy;
    }
  }
}

// The pixel nearest to a world point; false when it lies too far out.
bool centre(const fpoint& p, int& x, int& y) {
  const double px = pixelx(p.x), py = pixely(p.y);
  if (!near(px) || !near(py)) return false;
  x = static_cast<int>(std::nearbyint(px));
  y = static_cast<int>(std::nearbyint(py));
  return true;
}

void ring(const fpoint& p, double inner, double outer) {
  int cx, cy;
  if (!centre(p, cx, cy)) return;
  const int r = static_cast<int>(std::ceil(outer));
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x) {
      const double d2 = static_cast<double>(x) * x + static_cast<double>(y) * y;
      if (d2 >= inner * inner && d2 <= outer * outer) plot(cx + x, cy + y);
    }
}

// A square frame two pixels thick around p.
void square(const fpoint& p) {
  int cx, cy;
  if (!centre(p, cx, cy)) return;
  for (int y = -squarehalf; y <= squarehalf; ++y)
    for (int x = -squarehalf; x <= squarehalf; ++x)
      if (std::max(std::abs(x), std::abs(y)) >= squarehalf - 1) plot(cx + x, cy + y);
}

void cross(const fpoint& p) {
  int cx, cy;
  if (!centre(p, cx, cy)) return;
  line(cx - crosshalf, cy - crosshalf, cx + crosshalf, cy + crosshalf);
  line(cx - crosshalf, cy + crosshalf, cx + crosshalf, cy - crosshalf);
}

// Edge k (1-based) of the refused polygon, from corner k to corner k + 1.
void edge(int k) {
  if (k < 1 || k >= refused.count) return;
  const fpoint& a = refused.pts[k - 1];
  const fpoint& b = refused.pts[k];
  line(pixelx(a.x), pixely(a.y), pixelx(b.x), pixely(b.y));
}

const std::vector<finding>& foundof(Refusal& r) {
  if (!r.foundmade) {
    r.found = poly_unit::polygonfindings(r.pts, r.count);
    if (r.collapsed) {
      const std::vector<finding> c = poly_unit::collapsefindings(r.pts, r.moved, r.count, r.expand);
      r.found.insert(r.found.end(), c.begin(), c.end());
    }
    r.foundmade = true;
  }
  return r.found;
}

void render() {
  marks.picture.assign(static_cast<std::size_t>(areawidth) * areaheight, nomark);
  marks.bits = marks.picture.data();
  marks.any = false;
  const std::vector<finding>& found = foundof(refused);
  for (const finding& f : found) {
    switch (f.kind) {
      case findingkind::toofewpoints:
        for (int i = 0; i < refused.count; ++i) ring(refused.pts[i], dotinner, dotouter);
        break;
      case findingkind::notclosed:
        square(f.a);
        square(f.b);
        break;
      case findingkind::repeatedcorner:
        ring(f.a, ringinner, ringouter);
        break;
      case findingkind::meetingedges:
        edge(f.first);
        edge(f.second);
        break;
      case findingkind::turnedround:
        edge(f.first);
        break;
      case findingkind::wrongturn:
      case findingkind::nonumber:
      case findingkind::signedarea:
        break;  // nothing to point at: the tooltip says it
    }
  }
  // The crosses over the edges they lie on.
  for (const finding& f : found)
    if (f.kind == findingkind::meetingedges) cross(f.a);
  marks.bits = nullptr;
  marks.ox = originx;
  marks.oy = originy;
  marks.rendered = true;
}

// ---- the pointer's sprite ----

// true iff every pixel of picture that is not its transparent colour,
// placed with its corner at (left, top), is on the surface, and one at least.
bool spriteon(const TBitmap& picture, const TBitmap& surface, int left, int top) {
  const std::uint32_t clear = graphics::ColorToWord(picture.TransparentColor());
  bool any = false;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint32_t c = picture.Bits()[static_cast<std::size_t>(y) * picture.Width() + x];
      const int sx = left + x, sy = top + y;
      if (c == clear || sx < 0 || sy < 0 || sx >= surface.Width() || sy >= surface.Height()) continue;
      if (surface.Bits()[static_cast<std::size_t>(sy) * surface.Width() + sx] != c) return false;
      any = true;
    }
  return any;
}

// ---- the polygon ----

bool samepolygon() {
  if (refused.count != pointcount) return false;
  for (int i = 1; i <= pointcount; ++i)
    if (std::memcmp(&refused.pts[i - 1], &pointlist[i], sizeof(fpoint)) != 0) return false;
  return true;
}

// true when the refused polygon has just been found changed.
bool notestale() {
  if (!refused.held || refused.stale || samepolygon()) return false;
  refused.stale = true;
  f2 = false;
  return true;
}

// ---- showing them ----

void overlay(forms::TPaintBox* box, const TRect& area, TBitmap& shown) {
  // Found changed while painting: this paint shows none, and the whole box
  // is shown again without them; the overlay itself goes at the next change.
  if (notestale()) {
    box->OverlayChanged();
    return;
  }
  if (marksshowing()) drawmarks(shown, area, true);
}

void updatemarks() {
  if (!Form1 || !Form1->PaintBox1) return;
  const bool want = marksshowing();
  if (want == overlayset) return;
  if (want) marks.rendered = false;  // made afresh for what shows now
  Form1->PaintBox1->OnOverlay = want ? forms::TPaintBox::TOverlayEvent(&overlay) : nullptr;
  overlayset = want;
  Form1->PaintBox1->OverlayChanged();
}

void hidetip() {
  if (Form1 && Form1->msgtext && Form1->msgtext->HintShowing()) Form1->msgtext->HideHint();
}

void copypoints(fpoint* to, int count) {
  for (int i = 1; i <= count; ++i) to[i - 1] = pointlist[i];
}

bool samerefusal(const Refusal& a, const Refusal& b) {
  const std::size_t n = sizeof(fpoint) * static_cast<std::size_t>(a.count);
  return a.held && b.held && !a.stale && !b.stale && a.status == b.status && a.text == b.text &&
         a.count == b.count && std::memcmp(a.pts, b.pts, n) == 0 && a.collapsed == b.collapsed &&
         (!a.collapsed || (a.expand == b.expand && std::memcmp(a.moved, b.moved, n) == 0));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) {
    if (!s.empty()) s += '\n';
    s += l;
  }
  return s;
}

}  // namespace

// ---- the message line ----

void keepstepstart(bool expand) {
  step.started = true;
  step.startexpand = expand;
  step.startcount = pointcount;
  copypoints(step.start, pointcount);
}

void messagewritten() {
  online = lineholds::other;
  step.held = false;
  hidetip();  // it was about the text before
  checkpolygon();
}

void stepwritten() {
  const bool started = step.started;
  step.started = false;
  if (poly_unit::polystatus == poly_unit::status_ok) {
    online = lineholds::okstep;
    hidetip();
    step.held = started && step.startcount == pointcount;
    if (step.held) {
      step.expand = step.startexpand;
      step.count = pointcount;
      std::memcpy(step.before, step.start, sizeof step.before);
      copypoints(step.after, pointcount);
      step.measured = false;
    }
    checkpolygon();
    return;
  }
  step.held = false;
  Refusal r;
  r.held = true;
  r.status = poly_unit::polystatus;
  r.text = poly_unit::resulttext();
  r.where = poly_unit::refusalwhere();
  r.count = pointcount;
  copypoints(r.pts, pointcount);
  r.collapsed = poly_unit::collapsedcorners(r.moved, r.expand);
  // The same refusal again, pass after pass of a hold: tooltip and marks stay.
  if (online == lineholds::refusal && samerefusal(r, refused)) return;
  hidetip();
  refused = std::move(r);
  f2 = false;
  online = lineholds::refusal;
  marks.rendered = false;
  updatemarks();
}

std::string messagetooltip() {
  if (!Form1 || !Form1->msgtext) return std::string();
  std::vector<std::string> lines;
  // The whole text when it does not fit comes first, from the message line.
  if (online == lineholds::refusal && refused.held) {
    checkpolygon();
    if (!refused.where.empty()) lines.push_back(refused.where);
    if (refused.stale) {
      lines.push_back("the polygon has changed since, so nothing is marked");
    } else {
      lines.push_back("the drawing marks every finding in red:");
      for (const finding& f : foundof(refused)) lines.push_back("  " + poly_unit::findingtext(f));
    }
  } else if (online == lineholds::okstep && step.held && !repeating) {
    if (!step.measured) {
      step.measurable = exact::steperror(step.before, step.after, step.count, step.expand, step.m);
      step.measured = true;
    }
    if (step.measurable) lines.push_back("corners within " + step.m.text + " ulp of the exact offset");
  }
  return joined(lines);
}

// ---- the marks ----

bool marksshowing() {
  return Form1 != nullptr && refused.held && !refused.stale &&
         (f2 || (tipup && online == lineholds::refusal));
}

void checkpolygon() {
  notestale();
  updatemarks();
}

void markscommand() {
  checkpolygon();
  if (!refused.held || refused.stale) {
    setmsg("no refused step to mark on this polygon");
    return;
  }
  f2 = !f2;
  updatemarks();
}

void drawmarks(TBitmap& picture, const TRect& area, bool sprite) {
  if (!marks.rendered || marks.ox != originx || marks.oy != originy) render();
  if (!marks.any) return;
  const int w = std::min(picture.Width(), areawidth);
  const int h = std::min(picture.Height(), areaheight);
  const int l = std::max({area.Left, marks.bounds.Left, 0});
  const int t = std::max({area.Top, marks.bounds.Top, 0});
  const int r = std::min({area.Right, marks.bounds.Right, w});
  const int b = std::min({area.Bottom, marks.bounds.Bottom, h});
  if (l >= r || t >= b) return;
  // The sprite stays on top where it is on the screen.
  const TBitmap* mask = nullptr;
  int mx = 0, my = 0;
  if (sprite && Form1) {
    const TBitmap& surface = Form1->PaintBox1->Surface();
    mx = mousex - 4;
    my = mousey - 4;
    for (const TBitmap* p : {Form1->crsr2->Picture(), Form1->crsr1->Picture()})
      if (p && spriteon(*p, surface, mx, my)) {
        mask = p;
        break;
      }
  }
  const std::uint32_t clear = mask ? graphics::ColorToWord(mask->TransparentColor()) : 0;
  const std::uint32_t* from = marks.picture.data();
  // The area's words as they are, the marks put in, then written back
  // through the bitmap, so that the write is known like any other.
  const std::uint32_t* was = static_cast<const TBitmap&>(picture).Bits();
  const std::size_t pw = static_cast<std::size_t>(picture.Width());
  const std::size_t aw = static_cast<std::size_t>(r - l);
  std::vector<std::uint32_t> words(aw * static_cast<std::size_t>(b - t));
  for (int y = t; y < b; ++y)
    std::copy(was + static_cast<std::size_t>(y) * pw + l, was + static_cast<std::size_t>(y) * pw + r,
              words.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y - t) * aw));
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      const std::uint32_t m = from[static_cast<std::size_t>(y) * areawidth + x];
      if (m == nomark) continue;
      if (mask) {
        const int sx = x - mx, sy = y - my;
        if (sx >= 0 && sy >= 0 && sx < mask->Width() && sy < mask->Height() &&
            mask->Bits()[static_cast<std::size_t>(sy) * mask->Width() + sx] != clear)
          continue;
      }
      words[static_cast<std::size_t>(y - t) * aw + static_cast<std::size_t>(x - l)] = m;
    }
  picture.WriteBits(graphics::Rect(l, t, r, b), words.data());
}

std::vector<finding> currentfindings() {
  checkpolygon();
  if (refused.held && !refused.stale) return foundof(refused);
  return poly_unit::polygonfindings(pointlist.data(), pointcount);
}

void bindmarks(TForm1* form) {
  form->msgtext->OnHintText = [](forms::TStaticText*) { return messagetooltip(); };
  form->msgtext->OnHintShown = [](forms::TStaticText*, bool shown) {
    tipup = shown;
    checkpolygon();
  };
  forms::AddShortcut(form, "F2", [](TObject*) { markscommand(); });
}

void marksreset() {
  online = lineholds::other;
  refused = Refusal{};
  step = Step{};
  f2 = false;
  tipup = false;
  overlayset = false;
  marks.rendered = false;
  marks.any = false;
}

void shownpicture(TBitmap& out) {
  out.SetSize(areawidth, areaheight);
  const TRect all = graphics::Rect(0, 0, areawidth, areaheight);
  out.Canvas()->CopyRect(all, *viewbmp->Canvas(), all);
  if (marksshowing()) drawmarks(out, graphics::Rect(0, 0, areawidth, areaheight), false);
}

}  // namespace Unit1
