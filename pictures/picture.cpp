#include "pictures/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "cases/wkt.h"
#include "pictures/shapes.h"

namespace pictures {

namespace {

// The drawing of a run fits this many pixels, keeping its proportions
// (the window's own drawing area is 961 x 801; a report row is smaller).
constexpr double drawwidth = 360;
constexpr double drawheight = 240;
// Room around the drawing for the rings and crosses, and for the caption.
constexpr double pad = 14;
constexpr double captionheight = 20;
// Every picture is this wide, so that one file's pictures line up.
constexpr double panelwidth = drawwidth + 2 * pad;
// The thinnest side of a box, relative to its longer one, so that a
// polygon on one line still gets a drawing of some height.
constexpr double thinnest = 1.0 / 20;

// Widths and sizes in pixels; turned into world units by the scale.
constexpr double axiswidth = 1;
constexpr double stepwidth = 0.6;
constexpr double startwidth = 1.5;
constexpr double finalwidth = 2;
constexpr double markwidth = 2;
constexpr double ringradius = 7;
// A cross is bolder than the edges it marks: its arms may run along them.
constexpr double crosshalf = 7;
constexpr double crosswidth = 3.5;
constexpr double endhalf = 5;
constexpr double dotradius = 4;

const char* const axiscolour = "#d8d8d8";
const char* const stepcolour = "#a0a0a0";
const char* const startcolour = "#303030";
const char* const finalcolour = "#0000ff";
const char* const markcolour = "#e00000";

// A layout figure: six significant digits are plenty for pixels and widths.
void num(std::string& out, double v) {
  char b[32];
  const int n = std::snprintf(b, sizeof b, "%.6g", v);
  out.append(b, static_cast<std::size_t>(n));
}

// A world coordinate or a transform figure: the shortest text that reads
// back to the same value, so that the drawing shows the exact polygon.
void exact(std::string& out, float v) {
  char b[32];
  const auto r = std::to_chars(b, b + sizeof b, v);
  out.append(b, r.ptr);
}
void exact(std::string& out, double v) {
  char b[40];
  const auto r = std::to_chars(b, b + sizeof b, v);
  out.append(b, r.ptr);
}

bool finite(const fpoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Where the run's box goes in its picture.
struct frame {
  double scale;  // pixels per world unit
  double minx, maxy;
  double left, top;  // pixel position of (minx, maxy)
  double width, depth;  // of the drawing, in pixels
  double height;        // of the whole picture
};

frame layout(const geometryrun& r) {
  double minx = -1, miny = -1, maxx = 1, maxy = 1;
  if (r.hasbox) {
    minx = r.minx;
    miny = r.miny;
    maxx = r.maxx;
    maxy = r.maxy;
  }
  double w = maxx - minx, h = maxy - miny;
  double longer = std::max(w, h);
  if (!(longer > 0)) longer = 2;  // one point: a box of 2 x 2 around it
  if (w < longer * thinnest) {
    const double c = minx / 2 + maxx / 2;
    w = longer * thinnest;
    minx = c - w / 2;
  }
  if (h < longer * thinnest) {
    const double c = miny / 2 + maxy / 2;
    h = longer * thinnest;
    maxy = c + h / 2;
  }
  frame f;
  f.scale = std::min(drawwidth / w, drawheight / h);
  if (!(f.scale > 0) || !std::isfinite(f.scale)) f.scale = 1;
  const double dw = w * f.scale, dh = h * f.scale;
  f.minx = minx;
  f.maxy = maxy;
  f.width = dw;
  f.depth = dh;
  f.left = (panelwidth - dw) / 2;
  f.top = captionheight + pad;
  f.height = captionheight + 2 * pad + std::min(dh, drawheight);
  return f;
}

// The picture's pixels: the drawing and one more in each direction.
pixelgrid gridof(const frame& f) {
  pixelgrid g;
  g.scale = f.scale;
  g.minx = f.minx;
  g.maxy = f.maxy;
  g.width = static_cast<std::uint32_t>(std::ceil(f.width)) + 1;
  g.height = static_cast<std::uint32_t>(std::ceil(f.depth)) + 1;
  return g;
}

void points(std::string& out, poly_unit::cornerspan p) {
  const std::uint32_t n = p.count == 1 ? 2 : p.count;  // one point: a dot
  for (std::uint32_t i = 0; i < n; ++i) {
    const fpoint& q = p[i < p.count ? i : 0];
    if (i > 0) out += ' ';
    exact(out, q.x);
    out += ',';
    exact(out, q.y);
  }
}

bool drawable(poly_unit::cornerspan p) {
  if (p.count == 0) return false;
  for (std::uint32_t i = 0; i < p.count; ++i)
    if (!finite(p[i])) return false;
  return true;
}

// A point's place on the grid in pixels: u across, v down.
inline double across(const pixelgrid& g, const fpoint& p) { return g.scale * (p.x - g.minx); }
inline double downward(const pixelgrid& g, const fpoint& p) { return g.scale * (g.maxy - p.y); }

// The pixel column (or row) of a place, kept on the grid.
inline std::uint32_t cell(double v, std::uint32_t size) {
  if (!(v >= 0)) return 0;
  const double f = std::floor(v);
  return f >= size - 1 ? size - 1 : static_cast<std::uint32_t>(f);
}

inline std::uint64_t pixelof(const pixelgrid& g, const fpoint& p) {
  return std::uint64_t{cell(downward(g, p), g.height)} * g.width + cell(across(g, p), g.width);
}

// Marks every pixel the segment from (u0, v0) to (u1, v1) passes through,
// stepping from one pixel border to the next one it reaches.
void coversegment(std::vector<std::uint8_t>& px, const pixelgrid& g, double u0, double v0,
                  double u1, double v1) {
  std::int64_t i = cell(u0, g.width), j = cell(v0, g.height);
  const std::int64_t iend = cell(u1, g.width), jend = cell(v1, g.height);
  const double du = u1 - u0, dv = v1 - v0;
  const std::int64_t si = du > 0 ? 1 : -1, sj = dv > 0 ? 1 : -1;
  const double inf = std::numeric_limits<double>::infinity();
  const double ddu = du != 0 ? 1 / std::fabs(du) : inf;
  const double ddv = dv != 0 ? 1 / std::fabs(dv) : inf;
  const double fi = static_cast<double>(i), fj = static_cast<double>(j);
  double tu = du != 0 ? (si > 0 ? fi + 1 - u0 : u0 - fi) * ddu : inf;
  double tv = dv != 0 ? (sj > 0 ? fj + 1 - v0 : v0 - fj) * ddv : inf;
  const auto mark = [&] {
    px[static_cast<std::size_t>(j) * g.width + static_cast<std::size_t>(i)] = 1;
  };
  mark();
  // Exactly one step in each column and row between the ends: rounding in
  // the border times may pick the order, never leave the grid.
  std::int64_t left = (iend > i ? iend - i : i - iend) + (jend > j ? jend - j : j - jend);
  while (left-- > 0) {
    if (j == jend || (i != iend && tu < tv)) {
      i += si;
      tu += ddu;
    } else {
      j += sj;
      tv += ddv;
    }
    mark();
  }
}

// The class and the colour of a style, when it has them.
void classandcolour(std::string& out, const polygonstyle& style) {
  if (style.classname[0] != 0) {
    out += " class=\"";
    out += style.classname;
    out += '"';
  }
  if (style.colour != nullptr) {
    out += " stroke=\"";
    out += style.colour;
    out += '"';
  }
}

// The class and the stroke in world units, as every polygon has carried them.
void styleattributes(std::string& out, const polygonstyle& style, double unit) {
  classandcolour(out, style);
  if (style.colour != nullptr) {
    out += " stroke-width=\"";
    num(out, style.strokepx * unit);
    out += '"';
  }
}

// The covered pixels as horizontal runs through the pixels' centres, in
// pixel units under a transform that undoes the picture's (so the stroke is
// in pixels too).
void drawpixels(std::string& out, const std::vector<std::uint8_t>& px, const pixelgrid& g,
                const polygonstyle& style, const std::string& place) {
  out += "<path";
  classandcolour(out, style);
  out += " stroke-width=\"";
  num(out, style.strokepx);
  out += "\" data-source=\"";
  appendescaped(out, place);
  out += "\" transform=\"matrix(";
  exact(out, 1 / g.scale);
  out += " 0 0 ";
  exact(out, -1 / g.scale);
  out += ' ';
  exact(out, g.minx + 0.5 / g.scale);
  out += ' ';
  exact(out, g.maxy - 0.5 / g.scale);
  out += ")\" d=\"";
  for (std::uint32_t j = 0; j < g.height; ++j) {
    const std::uint8_t* row = px.data() + std::size_t{j} * g.width;
    for (std::uint32_t i = 0; i < g.width;) {
      if (row[i] == 0) {
        ++i;
        continue;
      }
      std::uint32_t end = i;
      while (end + 1 < g.width && row[end + 1] != 0) ++end;
      out += 'M';
      out += std::to_string(i);
      out += ' ';
      out += std::to_string(j);
      out += 'h';
      out += std::to_string(end - i);
      i = end + 1;
    }
  }
  out += "\"/>\n";
}

}  // namespace

namespace {

// Sets in px the pixels a path through pts covers.
void cover(std::vector<std::uint8_t>& px, poly_unit::cornerspan pts, const pixelgrid& g) {
  if (pts.count == 0) return;
  double u0 = across(g, pts[0]), v0 = downward(g, pts[0]);
  coversegment(px, g, u0, v0, u0, v0);
  for (std::uint32_t k = 1; k < pts.count; ++k) {
    const double u1 = across(g, pts[k]), v1 = downward(g, pts[k]);
    coversegment(px, g, u0, v0, u1, v1);
    u0 = u1;
    v0 = v1;
  }
}

}  // namespace

std::vector<std::uint8_t> coveredpixels(poly_unit::cornerspan pts, const pixelgrid& g) {
  std::vector<std::uint8_t> px(std::size_t{g.width} * g.height, 0);
  cover(px, pts, g);
  return px;
}

void drawpolygons(std::string& out, const std::vector<poly_unit::cornerspan>& all,
                  const pixelgrid& grid, const polygonstyle& style, const std::string& place) {
  std::vector<poly_unit::cornerspan> large;
  for (const poly_unit::cornerspan& p : all) {
    if (p.count > exactcorners && drawable(p))
      large.push_back(p);
    else
      drawpolygon(out, p, grid, style, place);
  }
  if (large.size() == 1) drawpolygon(out, large[0], grid, style, place);
  if (large.size() < 2) return;
  std::vector<std::uint8_t> px(std::size_t{grid.width} * grid.height, 0);
  for (const poly_unit::cornerspan& p : large) cover(px, p, grid);
  drawpixels(out, px, grid, style, place);
}

std::vector<std::uint32_t> mergedcorners(poly_unit::cornerspan pts, const pixelgrid& g) {
  std::vector<std::uint32_t> kept;
  const std::uint32_t n = pts.count;
  std::uint64_t previous = 0, here = n > 0 ? pixelof(g, pts[0]) : 0;
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint64_t next = k + 1 < n ? pixelof(g, pts[k + 1]) : here;
    // The first and the last corner of each run in one pixel.
    if (k == 0 || k + 1 == n || here != previous || here != next) kept.push_back(k);
    previous = here;
    here = next;
  }
  return kept;
}

void drawpolygon(std::string& out, poly_unit::cornerspan pts, const pixelgrid& grid,
                 const polygonstyle& style, const std::string& place) {
  if (!drawable(pts)) return;
  const double unit = 1 / grid.scale;
  if (pts.count <= exactcorners) {
    out += "<polyline";
    styleattributes(out, style, unit);
    out += " data-wkt=\"";
    appendescaped(out, cases::writewkt(pts.data, pts.count));
    out += "\" points=\"";
    points(out, pts);
    out += "\"/>\n";
    return;
  }
  const std::vector<std::uint32_t> kept = mergedcorners(pts, grid);
  if (kept.size() > mostdrawncorners) {
    drawpixels(out, coveredpixels(pts, grid), grid, style, place);
    return;
  }
  out += "<polyline";
  styleattributes(out, style, unit);
  out += " data-source=\"";
  appendescaped(out, place);
  out += "\" points=\"";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) out += ' ';
    exact(out, pts[kept[k]].x);
    out += ',';
    exact(out, pts[kept[k]].y);
  }
  out += "\"/>\n";
}

namespace {

void line(std::string& out, const fpoint& a, const fpoint& b) {
  if (!finite(a) || !finite(b)) return;
  out += "<line x1=\"";
  exact(out, a.x);
  out += "\" y1=\"";
  exact(out, a.y);
  out += "\" x2=\"";
  exact(out, b.x);
  out += "\" y2=\"";
  exact(out, b.y);
  out += "\"/>\n";
}

void circle(std::string& out, const fpoint& c, double r) {
  if (!finite(c)) return;
  out += "<circle cx=\"";
  exact(out, c.x);
  out += "\" cy=\"";
  exact(out, c.y);
  out += "\" r=\"";
  num(out, r);
  out += "\"/>\n";
}

void square(std::string& out, const fpoint& c, double half) {
  if (!finite(c)) return;
  out += "<rect x=\"";
  exact(out, c.x - half);
  out += "\" y=\"";
  exact(out, c.y - half);
  out += "\" width=\"";
  num(out, 2 * half);
  out += "\" height=\"";
  num(out, 2 * half);
  out += "\"/>\n";
}

void cross(std::string& out, const fpoint& c, double half) {
  if (!finite(c)) return;
  out += "<path d=\"M";
  exact(out, c.x - half);
  out += ' ';
  exact(out, c.y - half);
  out += 'L';
  exact(out, c.x + half);
  out += ' ';
  exact(out, c.y + half);
  out += 'M';
  exact(out, c.x - half);
  out += ' ';
  exact(out, c.y + half);
  out += 'L';
  exact(out, c.x + half);
  out += ' ';
  exact(out, c.y - half);
  out += "\"/>\n";
}

// The findings' shapes: the ring and dot sizes, the squares, the edges at
// the marks' width, the crosses bolder in a group of their own.
void marks(std::string& out, const geometryrun& r, double unit) {
  const polygon& p = r.last;  // a refused step leaves its polygon as it was
  const std::vector<shape> shapes =
      findingshapes(r.found, p.span());
  bool crossings = false;
  for (const shape& s : shapes) {
    switch (s.kind) {
      case shapekind::dot: circle(out, s.a, dotradius * unit); break;
      case shapekind::ring: circle(out, s.a, ringradius * unit); break;
      case shapekind::openend: square(out, s.a, endhalf * unit); break;
      case shapekind::edge: line(out, s.a, s.b); break;
      case shapekind::crossing:
        if (!crossings) {
          out += "<g stroke-width=\"";
          num(out, crosswidth * unit);
          out += "\">\n";
          crossings = true;
        }
        cross(out, s.a, crosshalf * unit);
        break;
    }
  }
  if (crossings) out += "</g>\n";
}

void caption(std::string& out, const geometryrun& r) {
  // A geometry of another format, or a ring of one, is named by its place.
  std::string c = !r.place.empty() ? r.place + ": "
                  : r.file > 0     ? "file " + std::to_string(r.file) + ", line " +
                                     std::to_string(r.line) + ": "
                                   : "line " + std::to_string(r.line) + ": ";
  c += r.expand ? "expand" : "shrink";
  if (!r.distance.empty()) c += " by " + r.distance;
  c += ", ";
  c += std::to_string(r.steps) + (r.steps == 1 ? " step" : " steps");
  if (!r.title.empty()) {
    c = r.title;
  } else if (r.steps > 0) {
    c += ", ";
    if (r.refusedat > 0) {
      c += "refused at step " + std::to_string(r.refusedat) + ": " +
           poly_unit::polymessages[r.lastcode];
      if (r.unmarked > 0)
        c += " (" + std::to_string(r.found.size()) + " findings marked, " +
             std::to_string(r.unmarked) + " more)";
    } else {
      c += "OK";
    }
  }
  out += "<text x=\"8\" y=\"14\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#202020\">";
  appendescaped(out, c);
  out += "</text>\n";
}

// A group's stroke: colour and a width of px pixels.
void stroke(std::string& out, const char* colour, double px, double unit) {
  out += " stroke=\"";
  out += colour;
  out += "\" stroke-width=\"";
  num(out, px * unit);
  out += '"';
}

}  // namespace

void appendescaped(std::string& out, const std::string& text) {
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
}

pixelgrid gridof(const geometryrun& r) { return gridof(layout(r)); }

panelsize measure(const geometryrun& r) { return panelsize{panelwidth, layout(r).height}; }

void drawpanel(std::string& out, const geometryrun& r) {
  const frame f = layout(r);
  const pixelgrid grid = gridof(f);
  const std::string source = !r.source.empty() ? r.source : r.id();
  const double unit = 1 / f.scale;  // one pixel in world units
  out += "<rect width=\"";
  num(out, panelwidth);
  out += "\" height=\"";
  num(out, f.height);
  out += "\" fill=\"#ffffff\"/>\n";
  caption(out, r);
  // World to pixels: x' = s (x - minx) + left, y' = s (maxy - y) + top.
  out += "<g transform=\"matrix(";
  exact(out, f.scale);
  out += " 0 0 ";
  exact(out, -f.scale);
  out += ' ';
  exact(out, f.left - f.scale * f.minx);
  out += ' ';
  exact(out, f.top + f.scale * f.maxy);
  out += ")\" fill=\"none\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";

  // The axes, where they cross the drawing (and the padding around it).
  const double x0 = f.minx - pad * unit, x1 = f.minx + (f.width + pad) * unit;
  const double y1 = f.maxy + pad * unit, y0 = f.maxy - (f.depth + pad) * unit;
  out += "<g";
  stroke(out, axiscolour, axiswidth, unit);
  out += ">\n";
  if (x0 < 0 && x1 > 0) {
    out += "<line x1=\"0\" y1=\"";
    exact(out, y0);
    out += "\" x2=\"0\" y2=\"";
    exact(out, y1);
    out += "\"/>\n";
  }
  if (y0 < 0 && y1 > 0) {
    out += "<line x1=\"";
    exact(out, x0);
    out += "\" y1=\"0\" x2=\"";
    exact(out, x1);
    out += "\" y2=\"0\"/>\n";
  }
  out += "</g>\n";

  if (!r.drawn.empty()) {
    out += "<g";
    stroke(out, stepcolour, stepwidth, unit);
    out += ">\n";
    std::vector<poly_unit::cornerspan> steps;
    for (const polygon& p : r.drawn) steps.push_back(p.span());
    drawpolygons(out, steps, grid, polygonstyle{"", nullptr, stepwidth}, source);
    out += "</g>\n";
  }
  drawpolygon(out, r.first.span(), grid, polygonstyle{"start", startcolour, startwidth}, source);
  drawpolygon(out, r.last.span(), grid, polygonstyle{"final", finalcolour, finalwidth}, source);
  if (r.refusedat > 0 && !r.found.empty()) {
    out += "<g class=\"findings\"";
    stroke(out, markcolour, markwidth, unit);
    out += ">\n";
    marks(out, r, unit);
    out += "</g>\n";
  }
  out += "</g>\n";
}

void drawsvg(std::string& out, const geometryrun& r) {
  const panelsize size = measure(r);
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"";
  out += r.id();
  out += "\" width=\"";
  num(out, size.width);
  out += "\" height=\"";
  num(out, size.height);
  out += "\" viewBox=\"0 0 ";
  num(out, size.width);
  out += ' ';
  num(out, size.height);
  out += "\">\n";
  drawpanel(out, r);
  out += "</svg>\n";
}

namespace {
// The file's height is written at the end over a field of this many digits
// (leading zeros read as the same number): room for 10^12 pixels.
constexpr int sizedigits = 12;
}  // namespace

std::string svgfile::open(const std::string& path) {
  const std::string err = out_.open(path);
  if (!err.empty()) return err;
  width_ = panelwidth;
  height_ = 0;
  std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  num(head, width_);
  head += "\" height=\"";
  out_.write(head);
  sizeat_ = out_.offset();
  head = std::string(sizedigits, '0') + "\" viewBox=\"0 0 ";
  num(head, width_);
  head += ' ' + std::string(sizedigits, '0') + "\">\n";
  out_.write(head);
  return std::string();
}

void svgfile::add(const geometryrun& r) {
  if (!out_.isopen()) return;
  buffer_.clear();
  buffer_ += "<g id=\"";
  buffer_ += r.id();
  buffer_ += "\" transform=\"translate(0 ";
  num(buffer_, height_);
  buffer_ += ")\">\n";
  drawpanel(buffer_, r);
  buffer_ += "</g>\n";
  out_.write(buffer_);
  height_ += measure(r).height;
}

std::string svgfile::close() {
  if (!out_.isopen()) return "cannot write the picture: it was not opened";
  out_.write("</svg>\n");
  // At least one pixel, so that an empty file is still a picture.
  char digits[sizedigits + 1];
  std::snprintf(digits, sizeof digits, "%0*lld", sizedigits,
                static_cast<long long>(std::max(1.0, std::ceil(height_))));
  out_.patch(sizeat_, digits);
  // The viewBox's height is the same figure, after "0 0 WIDTH ".
  std::string between = "\" viewBox=\"0 0 ";
  num(between, width_);
  between += ' ';
  out_.patch(sizeat_ + sizedigits + between.size(), digits);
  return out_.commit();
}

}  // namespace pictures
