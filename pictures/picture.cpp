#include "pictures/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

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

bool drawable(const polygon& p) {
  if (p.count == 0) return false;
  for (int i = 0; i < p.count; ++i)
    if (!finite(p.pts[static_cast<std::size_t>(i)])) return false;
  return true;
}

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

void points(std::string& out, const polygon& p) {
  const int n = p.count == 1 ? 2 : p.count;  // one point: a dot
  for (int i = 0; i < n; ++i) {
    const fpoint& q = p.pts[static_cast<std::size_t>(i < p.count ? i : 0)];
    if (i > 0) out += ' ';
    exact(out, q.x);
    out += ',';
    exact(out, q.y);
  }
}

// <polyline data-wkt="..." points="..."/> with the given attributes before them.
void polyline(std::string& out, const polygon& p, const char* attributes) {
  if (!drawable(p)) return;
  out += "<polyline";
  out += attributes;
  out += " data-wkt=\"";
  appendescaped(out, cases::writewkt(p.pts.data(), p.count));
  out += "\" points=\"";
  points(out, p);
  out += "\"/>\n";
}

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
      findingshapes(r.found, {p.pts.data(), static_cast<std::uint32_t>(p.count)});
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
  std::string c = r.file > 0 ? "file " + std::to_string(r.file) + ", " : std::string();
  c += "line " + std::to_string(r.line) + ": " + (r.expand ? "expand, " : "shrink, ");
  c += std::to_string(r.steps) + (r.steps == 1 ? " step" : " steps");
  if (!r.title.empty()) {
    c = r.title;
  } else if (r.steps > 0) {
    c += ", ";
    if (r.refusedat > 0)
      c += "refused at step " + std::to_string(r.refusedat) + ": " +
           poly_unit::polymessages[r.lastcode];
    else
      c += "OK";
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

panelsize measure(const geometryrun& r) { return panelsize{panelwidth, layout(r).height}; }

void drawpanel(std::string& out, const geometryrun& r) {
  const frame f = layout(r);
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
    for (const polygon& p : r.drawn) polyline(out, p, "");
    out += "</g>\n";
  }
  std::string a;
  stroke(a, startcolour, startwidth, unit);
  polyline(out, r.first, (" class=\"start\"" + a).c_str());
  a.clear();
  stroke(a, finalcolour, finalwidth, unit);
  polyline(out, r.last, (" class=\"final\"" + a).c_str());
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
