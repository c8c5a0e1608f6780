// What the findings of a polygon look like, in world coordinates: the one
// list both the window's marks (on its raster, in pixels) and the SVG
// pictures (in world units) draw, each at its own sizes. No Qt.
#pragma once

#include <vector>

#include "engine/findings.h"
#include "engine/polygon.h"

namespace pictures {

enum class shapekind {
  dot,       // a point of a list too short to be a polygon: a small ring at a
  ring,      // a repeated corner: a ring around a
  openend,   // an end of a list that is not closed: a square around a
  edge,      // an edge that meets another or turned round: the segment a to b
  crossing,  // where two edges meet: a cross at a
};

struct shape {
  shapekind kind = shapekind::dot;
  poly_unit::fpoint a{};
  poly_unit::fpoint b{};  // the edge's other end; a again for the others
};

// The shapes of found, the findings of the polygon pts (the list they were
// found in: edge k runs from corner k to corner k + 1, 1-based), in drawing
// order: the findings' own order, then every crossing, so that the crosses
// lie over the edges they mark. Findings with nothing to point at (the
// turn, no number, the signed area) give none; an edge number outside the
// list gives none.
std::vector<shape> findingshapes(const std::vector<poly_unit::finding>& found,
                                 poly_unit::cornerspan pts);

}  // namespace pictures
