// Edges that a step turned round. A mitred offset moves each corner to
// where its two moved edges meet; when an edge is shorter than the corners'
// moves allow, its two corners pass each other and the edge comes out
// running the other way. A true buffer has no such edge: it drops the
// corner there. Decided exactly, on the stored singles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/poly_unit.h"

namespace exact {

// The edges (1-based: edge k runs from corner k to k + 1) whose direction
// after the step points against their direction before it: the exact dot
// product of the two direction vectors is negative. before and after hold
// count corners each, the closing copy counted (count - 1 edges).
std::vector<std::uint32_t> turnededges(const poly_unit::fpoint* before,
                                       const poly_unit::fpoint* after, std::uint32_t count);

// "  exact: edge 2 turned round in this step; a true buffer drops a corner here\n"
// for each edge, in order.
std::string turnedlines(const std::vector<std::uint32_t>& edges);

}  // namespace exact
