// SVG pictures of a geometry's run, in world coordinates with y up: the
// axes light, the start polygon dark, every kept step's polygon thin grey,
// the final polygon blue, and the findings of a refused last step in red
// (a ring around each repeated corner, the meeting edges with a cross at
// each meeting point, a square at each open end, the edges that turned
// round in a collapse, a ring at each point of a list too short). A caption
// above says the line, the direction, the steps and the result. Every drawn
// polygon carries its WKT (the cases module's writer) in data-wkt. Stroke
// widths are in world units, worked out from the picture's scale, so they
// come out the same few pixels whatever the polygon's size, in every
// renderer. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cases/files.h"
#include "engine/polygon.h"
#include "pictures/run.h"

namespace pictures {

// The size of a run's picture in pixels.
struct panelsize {
  double width = 0;
  double height = 0;
};
panelsize measure(const geometryrun& r);

// Appends the picture's contents, in pixels from (0, 0) to measure(r),
// without an enclosing element. A large polygon carries the run's source
// instead of its WKT (see drawpolygon), or its id when the source is "".
void drawpanel(std::string& out, const geometryrun& r);

// Appends the run's picture as one standalone <svg> element (for pages).
void drawsvg(std::string& out, const geometryrun& r);

// Where world coordinates fall on a picture's pixels: pixel (i, j), i from
// the left and j from the top, holds the points with
//   i <= scale (x - minx) < i + 1  and  j <= scale (maxy - y) < j + 1,
// for i below width and j below height (the drawing and a pixel more).
struct pixelgrid {
  double scale = 1;
  double minx = 0;
  double maxy = 0;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};
pixelgrid gridof(const geometryrun& r);

// Up to this many corners a polygon is drawn corner by corner, with its WKT.
constexpr std::uint32_t exactcorners = 10000;
// A larger polygon drawn as a path of more corners than this, after merging,
// is drawn as the pixels it covers. So its element is at most about 80 KB as
// merged corners (20 bytes a corner), and as pixels at most one run of
// about 12 bytes for every two pixels of the grid: 520 KB for a picture's
// 361 x 241, whatever the corner count (bench/pictures, large_bench: 15 to
// 45 KB for rings of 10^6 corners, where every corner would take 20 MB).
constexpr std::size_t mostdrawncorners = 4000;

// How a polygon is drawn: its class ("" for none), its colour (nullptr: the
// group's) and its stroke in pixels.
struct polygonstyle {
  const char* classname = "";
  const char* colour = nullptr;
  double strokepx = 1;
};

// Appends one polygon pts (all finite; nothing otherwise) at the grid's
// resolution:
//  - up to exactcorners corners: <polyline> with data-wkt and every corner,
//    exactly;
//  - more: data-source="PLACE" instead of the WKT, and each run of
//    consecutive corners in one pixel merged into its first and last corner
//    (the path between them never leaves that pixel, so the drawn outline
//    covers the same pixels); when more than mostdrawncorners corners are
//    left, a <path> of the covered pixels, row by row, in pixel units
//    (its size bounded by the grid's area, not the corner count).
void drawpolygon(std::string& out, poly_unit::cornerspan pts, const pixelgrid& grid,
                 const polygonstyle& style, const std::string& place);

// Appends polygons drawn alike (a run's kept steps): each of up to
// exactcorners corners by drawpolygon, in order; the larger ones, when
// there are several, as one <path> of the pixels any of them covers, after
// the others. So the steps of a large polygon take no more room than one.
void drawpolygons(std::string& out, const std::vector<poly_unit::cornerspan>& all,
                  const pixelgrid& grid, const polygonstyle& style, const std::string& place);

// The corners drawpolygon keeps of a polygon of more than exactcorners
// corners (its indices, ascending, the first and the last among them).
std::vector<std::uint32_t> mergedcorners(poly_unit::cornerspan pts, const pixelgrid& grid);

// The pixels a path through pts covers on the grid, row by row (j * width + i
// set to 1): every pixel any of its segments passes through, its ends
// included.
std::vector<std::uint8_t> coveredpixels(poly_unit::cornerspan pts, const pixelgrid& grid);

// One SVG file of many pictures, one under the other, each a
// <g id="line-N"> (or "fF-line-N") written as its run ends.
class svgfile {
 public:
  std::string open(const std::string& path);  // "" or the reason
  void add(const geometryrun& r);
  std::string close();  // "" or the reason; the file is in place after ""

 private:
  cases::outfile out_;
  std::size_t sizeat_ = 0;  // where the header's size figures are
  double width_ = 0;
  double height_ = 0;
  std::string buffer_;
};

// Text escaped for XML attributes and content.
void appendescaped(std::string& out, const std::string& text);

}  // namespace pictures
