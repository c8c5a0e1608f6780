/*
 * Joins each phrase from its arguments alone and keeps no state; the longer sentences reuse point
 * and edge, and indices are printed without any shift from 0-based.
 */
#include "engine/words.h"

#include <cmath>

#include "platform/runtime.h"

namespace poly_unit::words {

std::string point(const fpoint& p) {
  return "(" + platform::shortesttext(p.x) + ", " + platform::shortesttext(p.y) + ")";
}

// k + 1 does not wrap round the ring: the last edge of a closed square reads "edge 4 (corner 4 to
// 5)", corner 5 being the closing copy.
std::string edge(std::uint32_t k) {
  return "edge " + std::to_string(k) + " (corner " + std::to_string(k) + " to " +
         std::to_string(k + 1) + ")";
}

std::string toofewpoints(std::uint32_t count) {
  return std::to_string(count) + (count == 1 ? " point" : " points") + "; at least 3 are needed";
}

// count doubles as the last point's number, which fits only numbering from 1.
std::string notclosed(std::uint32_t count, const fpoint& first, const fpoint& last) {
  return "the first point " + point(first) + " and the last, point " + std::to_string(count) + " " +
         point(last) + ", differ";
}

// NaN is tested first, so it reads as words without the unit.
std::string wrongturn(float turn) {
  return "the whole turn is " +
         (std::isnan(turn) ? std::string("not a number")
                           : platform::shortesttext(turn) + " degrees") +
         "; one full turn, 360 or -360 degrees, is needed";
}

std::string samepoint(std::uint32_t first, std::uint32_t second, const fpoint& p) {
  return "corners " + std::to_string(first) + " and " + std::to_string(second) +
         " are the same point " + point(p);
}

std::string edgesmeet(std::uint32_t first, std::uint32_t second) {
  return edge(first) + " meets " + edge(second);
}

std::string grownorshrunk(bool expand) {
  return expand ? "the grown polygon" : "the shrunk polygon";
}

std::string area(double value) { return platform::shortesttext(value); }

}  // namespace poly_unit::words
