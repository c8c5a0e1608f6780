/*
 * Turns findings into the dots, rings, squares and edges that show them, in two passes over the
 * list. The first follows the findings' order and looks edges up in pts by their number. The
 * second adds only the crossings, placed at the point the finding carries.
 */
#include "pictures/shapes.h"

namespace pictures {

namespace {

using poly_unit::findingkind;

// Edge k (1-based), when the list has it.
void addedge(std::vector<shape>& out, poly_unit::cornerspan pts, int k) {
  // Five points have edges 1 to 4, so k = 5 is refused. Without the first test, 0 would pass the
  // second and k - 1 would wrap round to a huge index.
  if (k < 1 || static_cast<std::uint32_t>(k) >= pts.count) return;
  const auto i = static_cast<std::uint32_t>(k - 1);
  out.push_back({shapekind::edge, pts[i], pts[i + 1]});
}

void addpoint(std::vector<shape>& out, shapekind kind, const poly_unit::fpoint& p) {
  // A point fills both ends, so b is never left at its default.
  out.push_back({kind, p, p});
}

}  // namespace

std::vector<shape> findingshapes(const std::vector<poly_unit::finding>& found,
                                 poly_unit::cornerspan pts) {
  std::vector<shape> out;
  for (const poly_unit::finding& f : found) {
    switch (f.kind) {
      case findingkind::toofewpoints:
        for (std::uint32_t i = 0; i < pts.count; ++i) addpoint(out, shapekind::dot, pts[i]);
        break;
      case findingkind::notclosed:
        addpoint(out, shapekind::openend, f.a);
        addpoint(out, shapekind::openend, f.b);
        break;
      case findingkind::repeatedcorner:
        addpoint(out, shapekind::ring, f.a);
        break;
      case findingkind::meetingedges:
        addedge(out, pts, f.first);
        addedge(out, pts, f.second);
        break;
      case findingkind::turnedround:
        addedge(out, pts, f.first);
        break;
      case findingkind::wrongturn:
      case findingkind::nonumber:
      case findingkind::signedarea:
        break;  // nothing to point at: the words say it
    }
  }
  for (const poly_unit::finding& f : found)
    if (f.kind == findingkind::meetingedges) addpoint(out, shapekind::crossing, f.a);
  return out;
}

}  // namespace pictures
