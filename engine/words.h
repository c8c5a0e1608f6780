// The words the program uses for the places of a polygon's faults: the
// refusal's place (the message line's tooltip, the stepper's "  at:" line)
// and the findings say a point, an edge, a count or a turn with the same
// phrases, written once here.
#pragma once

#include <cstdint>
#include <string>

#include "engine/primitives.h"

namespace poly_unit::words {

// "(1, -0.5)": the shortest decimals of the two singles.
std::string point(const fpoint& p);
// "edge 3 (corner 3 to 4)": edge k runs from corner k to corner k + 1.
std::string edge(std::uint32_t k);
// "2 points; at least 3 are needed"
std::string toofewpoints(std::uint32_t count);
// "the first point (0, 0) and the last, point 4 (0, 1), differ"
std::string notclosed(std::uint32_t count, const fpoint& first, const fpoint& last);
// "the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed"
std::string wrongturn(float turn);
// "corners 2 and 5 are the same point (2, 0)"
std::string samepoint(std::uint32_t first, std::uint32_t second, const fpoint& p);
// "edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)"
std::string edgesmeet(std::uint32_t first, std::uint32_t second);
// "the grown polygon" or "the shrunk polygon"
std::string grownorshrunk(bool expand);
// The signed area as it is said: the shortest decimal of the double.
std::string area(double value);

}  // namespace poly_unit::words
