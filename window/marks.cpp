// The marks of a refused step over the drawing area, F2, and the message
// line's tooltip made when it is asked for.
//
// The marks are the findings' shapes (the pictures module's list, in world
// units), drawn through the canvas into a picture of their own, whose red
// pixels go over what a paint of the paint box is about to show: the
// screen's pixels of the area, never the screen itself. The pointer's
// sprite stays on top: drawpointer records where it put it, and while the
// screen has not been written since, the sprite is drawn again over the
// marks.
#include "window/marks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/findings.h"
#include "engine/polygon.h"
#include "exact/steperror.h"
#include "pictures/shapes.h"
#include "window/layout.h"
#include "window/mapping.h"
#include "window/message.h"

using poly_unit::finding;
using poly_unit::findingkind;
using poly_unit::maxpoints;
using poly_unit::pointcount;
using poly_unit::pointlist;

namespace Unit1 {

spriterecord pointersprite;

namespace {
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
  std::vector<pictures::shape> shapes;  // of found, in world units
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

// ---- drawing them ----

poly_unit::cornerspan cornersof(const fpoint* pts, int count) {
  return {pts, static_cast<std::uint32_t>(count)};
}

// The sprite is on the screen as drawpointer left it: nothing has been
// written on the screen since.
bool spriteshowing() {
  return pointersprite.picture != nullptr && Form1 && Form1->PaintBox1 &&
         Form1->PaintBox1->Surface().LastWrite() == pointersprite.screenwrite;
}

const graphics::TColor markcolour = graphics::clRed;
// Sizes in pixels: rings a little larger than the vertex markers, crosses
// and squares that stand out from a two-pixel edge. A ring is every pixel
// whose centre lies farther than 7.5 and at most 9.5 pixels from its
// centre pixel's (a dot: 4.5 to 6.5): a disc 19 (13) pixels across with
// one of 15 (9) taken out.
constexpr int ringouter = 19, ringinner = 15;
constexpr int dotouter = 13, dotinner = 9;
constexpr int crosshalf = 6;
constexpr int squarehalf = 6;

// A ring as a transparent picture: red on white, white (its bottom-left
// colour) left out when it is drawn, so that it only adds red.
struct Stamp {
  TBitmap picture;
  Stamp(int outer, int inner) : picture(outer, outer) {
    graphics::TCanvas* c = picture.Canvas();
    c->Brush.Style = graphics::TBrushStyle::bsSolid;
    c->Brush.Color = graphics::clWhite;
    c->FillRect(graphics::Rect(0, 0, outer, outer));
    c->Pen.Color = c->Brush.Color = markcolour;
    c->Ellipse(0, 0, outer, outer);
    const int in = (outer - inner) / 2;
    c->Pen.Color = c->Brush.Color = graphics::clWhite;
    c->Ellipse(in, in, in + inner, in + inner);
    picture.Transparent = true;
  }
};
const TBitmap& ringstamp() {
  static const Stamp s(ringouter, ringinner);
  return s.picture;
}
const TBitmap& dotstamp() {
  static const Stamp s(dotouter, dotinner);
  return s.picture;
}

// The pixel of a world point at the origin now, where the plot puts a
// corner there; false for a point the drawing cannot show (no number,
// beyond the pixels' range).
bool topixel(const fpoint& p, graphics::TPoint& out) {
  const origin o = currentorigin();
  if (!mappable(p, o)) return false;
  out = pointtopixel(p, o);
  return true;
}

bool meets(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// One shape on c, when it reaches area (what it draws beyond is not shown).
void drawshape(graphics::TCanvas* c, const pictures::shape& s, const TRect& area) {
  graphics::TPoint p, q;
  if (!topixel(s.a, p)) return;
  switch (s.kind) {
    case pictures::shapekind::dot:
    case pictures::shapekind::ring: {
      const TBitmap& stamp = s.kind == pictures::shapekind::ring ? ringstamp() : dotstamp();
      const int half = stamp.Width() / 2;
      if (meets(graphics::Rect(p.X - half, p.Y - half, p.X + half + 1, p.Y + half + 1), area))
        c->Draw(p.X - half, p.Y - half, stamp);
      return;
    }
    case pictures::shapekind::openend: {
      const int l = p.X - squarehalf, t = p.Y - squarehalf;
      const int r = p.X + squarehalf + 1, b = p.Y + squarehalf + 1;
      if (!meets(graphics::Rect(l, t, r, b), area)) return;
      // A frame two pixels thick.
      c->Brush.Style = graphics::TBrushStyle::bsSolid;
      c->Brush.Color = markcolour;
      c->FillRect(graphics::Rect(l, t, r, t + 2));
      c->FillRect(graphics::Rect(l, b - 2, r, b));
      c->FillRect(graphics::Rect(l, t + 2, l + 2, b - 2));
      c->FillRect(graphics::Rect(r - 2, t + 2, r, b - 2));
      return;
    }
    case pictures::shapekind::crossing:
      q = graphics::Point(p.X + crosshalf, p.Y + crosshalf);
      p = graphics::Point(p.X - crosshalf, p.Y - crosshalf);
      if (!meets(spanrect(p.X, p.Y, q.X, q.Y), area)) return;
      c->Pen.Width = 2;
      c->Pen.Color = markcolour;
      c->MoveTo(p.X, p.Y);
      c->LineTo(q.X, q.Y);
      c->MoveTo(p.X, q.Y);
      c->LineTo(q.X, p.Y);
      return;
    case pictures::shapekind::edge:
      // Two pixels wide, as the plot draws the polygon's own.
      if (!topixel(s.b, q) || !meets(spanrect(p.X, p.Y, q.X, q.Y), area)) return;
      c->Pen.Width = 2;
      c->Pen.Color = markcolour;
      c->MoveTo(p.X, p.Y);
      c->LineTo(q.X, q.Y);
      return;
  }
}

const std::vector<finding>& foundof(Refusal& r) {
  if (!r.foundmade) {
    r.found = poly_unit::polygonfindings(r.pts, r.count);
    if (r.collapsed) {
      const std::vector<finding> c = poly_unit::collapsefindings(r.pts, r.moved, r.count, r.expand);
      r.found.insert(r.found.end(), c.begin(), c.end());
    }
    r.shapes = pictures::findingshapes(r.found, cornersof(r.pts, r.count));
    r.foundmade = true;
  }
  return r.found;
}

// ---- the marks' picture ----
//
// The marks are drawn once into a picture of their own when they come on
// (and again when the origin moves): red where a mark is, white elsewhere.
// A paint then only copies its red pixels inside the painted area. Drawing
// the shapes for every paint instead costs what their lines cost over the
// whole area, however small the part painted: measured with bench/marks on
// a 39-point star's 625 findings, the median per paint of the whole area,
// of a 10 x 10 sprite's area where the edges cross, and of one away from
// them: kept 272 us, 0.05 us and 0.003 us; drawn afresh 5922 us, 4363 us
// and 257 us. A moving pointer repaints the sprite's areas at every move.
struct Marks {
  TBitmap picture;  // the drawing area's size while rendered
  bool rendered = false;
  origin at;  // the origin it was made for
  bool any = false;
  TRect bounds;  // around every red pixel, when any
};
Marks marks;

void render() {
  const TRect all = graphics::Rect(0, 0, areawidth, areaheight);
  marks.picture.SetSize(areawidth, areaheight);
  graphics::TCanvas* c = marks.picture.Canvas();
  c->Brush.Style = graphics::TBrushStyle::bsSolid;
  c->Brush.Color = graphics::clWhite;
  c->FillRect(all);
  marks.any = false;
  // The canvas reports each drawing's bounds, clipped to the picture.
  c->OnChange = [](const TRect& r) {
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    marks.bounds = marks.any ? unionrect(marks.bounds, r) : r;
    marks.any = true;
  };
  drawshapes(c, all);
  c->OnChange = nullptr;
  marks.at = currentorigin();
  marks.rendered = true;
}

// ---- the polygon ----

// The refused polygon is still the working one, corner for corner.
bool samepolygon() {
  return poly_unit::samecorners(cornersof(refused.pts, refused.count),
                                cornersof(pointlist.data(), pointcount));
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
  return a.held && b.held && !a.stale && !b.stale && a.status == b.status && a.text == b.text &&
         poly_unit::samecorners(cornersof(a.pts, a.count), cornersof(b.pts, b.count)) &&
         a.collapsed == b.collapsed &&
         (!a.collapsed || (a.expand == b.expand && poly_unit::samecorners(cornersof(a.moved, a.count),
                                                                          cornersof(b.moved, b.count))));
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

namespace {

void messagewritten() {
  online = lineholds::other;
  step.held = false;
  hidetip();  // it was about the text before
  checkpolygon();
}

void stepwritten(const messageline& line) {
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
  r.text = line.text();
  r.where = line.where();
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

// The message line changed: a text of no step, or the offset step's result.
void linechanged(const messageline& line, messageline::kind what) {
  if (what == messageline::kind::step)
    stepwritten(line);
  else
    messagewritten();
}

}  // namespace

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

void drawshapes(graphics::TCanvas* canvas, const TRect& area) {
  foundof(refused);
  for (const pictures::shape& s : refused.shapes) drawshape(canvas, s, area);
}

void drawmarks(TBitmap& picture, const TRect& area, bool sprite) {
  const origin now = currentorigin();
  if (!marks.rendered || marks.at.x != now.x || marks.at.y != now.y) render();
  const int l = std::max({area.Left, marks.bounds.Left, 0});
  const int t = std::max({area.Top, marks.bounds.Top, 0});
  const int r = std::min({area.Right, marks.bounds.Right, picture.Width(), areawidth});
  const int b = std::min({area.Bottom, marks.bounds.Bottom, picture.Height(), areaheight});
  if (marks.any && l < r && t < b) {
    // The area's words as they are, the red ones put in, then written back
    // through the bitmap, so that the write is known like any other.
    const std::uint32_t white = graphics::ColorToWord(graphics::clWhite);
    const std::uint32_t* was = static_cast<const TBitmap&>(picture).Bits();
    const std::uint32_t* from = marks.picture.Bits();
    const std::size_t pw = static_cast<std::size_t>(picture.Width());
    const std::size_t mw = static_cast<std::size_t>(areawidth);
    const std::size_t aw = static_cast<std::size_t>(r - l);
    std::vector<std::uint32_t> words(aw * static_cast<std::size_t>(b - t));
    for (int y = t; y < b; ++y) {
      const std::size_t row = static_cast<std::size_t>(y);
      std::uint32_t* to = words.data() + static_cast<std::size_t>(y - t) * aw;
      for (int x = l; x < r; ++x) {
        const std::uint32_t m = from[row * mw + static_cast<std::size_t>(x)];
        to[x - l] = m != white ? m : was[row * pw + static_cast<std::size_t>(x)];
      }
    }
    picture.WriteBits(graphics::Rect(l, t, r, b), words.data());
  }
  // The sprite stays on top while it is on the screen.
  if (sprite && spriteshowing()) picture.Canvas()->Draw(pointersprite.left, pointersprite.top, *pointersprite.picture);
}

std::vector<finding> currentfindings() {
  checkpolygon();
  if (refused.held && !refused.stale) return foundof(refused);
  return poly_unit::polygonfindings(pointlist.data(), pointcount);
}

void bindmarks(TForm1* form) {
  // Told of every change of the message line, after the control that shows
  // it; the tooltip's lines after its text are the marks'. The line lives
  // for the run, and so do these.
  static bool subscribed = false;
  if (!subscribed) {
    subscribed = true;
    msgline().subscribe(&linechanged);
    msgline().settooltipsource(&messagetooltip);
  }
  form->msgtext->OnHintShown = [](forms::TStaticText*, bool shown) {
    tipup = shown;
    checkpolygon();
  };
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
  pointersprite = spriterecord{};
}

void shownpicture(TBitmap& out) {
  out.SetSize(areawidth, areaheight);
  const TRect all = graphics::Rect(0, 0, areawidth, areaheight);
  out.Canvas()->CopyRect(all, *viewbmp->Canvas(), all);
  if (marksshowing()) drawmarks(out, graphics::Rect(0, 0, areawidth, areaheight), false);
}

}  // namespace Unit1
