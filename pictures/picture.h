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

#include <string>

#include "cases/files.h"
#include "pictures/run.h"

namespace pictures {

// The size of a run's picture in pixels.
struct panelsize {
  double width = 0;
  double height = 0;
};
panelsize measure(const geometryrun& r);

// Appends the picture's contents, in pixels from (0, 0) to measure(r),
// without an enclosing element.
void drawpanel(std::string& out, const geometryrun& r);

// Appends the run's picture as one standalone <svg> element (for pages).
void drawsvg(std::string& out, const geometryrun& r);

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
