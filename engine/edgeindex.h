// Validation that scales: the repeated-corner and meeting-edge checks of a
// ring of any size, with the decisions and the reported pairs of the
// pairwise checks.
//
// Repeated corners are found by sorting the corners; meeting edges through a
// spatial index of slightly widened edge boxes that only filters: every pair
// the meeting rule could accept is among the candidates (the proof is in
// edgeindex.cpp), and the candidates are tested with the rule itself, in the
// pairwise order (first edge ascending, then the second), stopping at the
// first that meets. Counts are 32-bit; indices are 0-based.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/findings.h"
#include "engine/poly_unit.h"

namespace edgeindex {

using poly_unit::edgerec;
using poly_unit::fpoint;

// Two corners or two edges, 0-based, first < second.
struct indexpair {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
};

// ---- Repeated corners -------------------------------------------------

// The first pair of corners in the order (i ascending, then j ascending)
// whose stored singles compare equal (so -0 equals 0 and NaN equals
// nothing): true and that pair, or false. The corners are pts[0..n-1], or
// the start points of edges[0..n-1].
bool firstrepeated(const fpoint* pts, std::uint32_t n, indexpair& found);
bool firstrepeated(const edgerec* edges, std::uint32_t n, indexpair& found);

// The number of such pairs, all of them.
std::uint64_t countrepeated(const fpoint* pts, std::uint32_t n);
std::uint64_t countrepeated(const edgerec* edges, std::uint32_t n);

// The same answers by comparing every pair (the yardstick, and the faster
// way for a few corners).
bool firstrepeatedpairwise(const edgerec* edges, std::uint32_t n, indexpair& found);

// ---- The meeting rule ---------------------------------------------------

// The check's own rule (poly_unit::edgesmeet): the lines of a and b meet,
// by intersectlines' arithmetic, at parameters that lie on both edges, the
// ends included.
struct checkrule {
  bool operator()(const edgerec& a, const edgerec& b) const {
    float s = 0, t = 0;
    return poly_unit::edgesmeet(a, b, s, t);
  }
};

// The later edges j of edge i that the check tests (engine/primitives.h).
using poly_unit::laterfirst;
using poly_unit::laterlast;

// ---- The filter -----------------------------------------------------------

// How the filter finds the boxes that meet an edge's box: by comparing it
// with every later box, or through an R-tree built over the boxes with its
// packing constructor; chosen is the faster for the count (see scanlimit).
enum class filterway { chosen, scan, tree };

// Up to this many edges the scan is the faster: the tree's building costs
// more than it saves. Measured by the scale benchmark on valid n-gons (the
// meeting-edge check, median ns, scan / tree): n = 16: 239 / 492,
// 40: 918 / 1456, 64: 2158 / 2454, 128: 7903 / 5351, 1024: 373379 / 57284.
constexpr std::uint32_t scanlimit = 64;

// An index over the boxes of edges[0..n-1], built once per ring. For each
// edge i it gives the later edges j that the rule could accept with i:
// every j in laterfirst(i)..laterlast(i, n) whose widened box meets i's,
// and every j there at all when i or j is an edge the bound does not cover
// (edgeindex.cpp says which). The edges must outlive the filter.
class edgefilter {
 public:
  edgefilter(const edgerec* edges, std::uint32_t n, filterway way = filterway::chosen);
  ~edgefilter();
  edgefilter(const edgefilter&) = delete;
  edgefilter& operator=(const edgefilter&) = delete;

  // true iff edge i's box is not bounded: it is to be tested against every edge.
  bool unbounded(std::uint32_t i) const { return wide[i] != 0; }

  // For an edge with a bounded box: the candidates j, ascending, into out.
  void candidates(std::uint32_t i, std::vector<std::uint32_t>& out) const;

 private:
  struct tree;
  std::uint32_t count = 0;
  bool scanning = false;
  std::vector<std::uint8_t> wide;      // 1 for an edge without a bounded box
  std::vector<std::uint32_t> loose;    // those edges, ascending
  std::unique_ptr<tree> rtree;         // the boxes, and the index over the bounded ones
};

// ---- Meeting edges ----------------------------------------------------------

// The first pair of edges (i, j), i ascending, then j ascending, over the
// pairs the check tests, for which meets(edges[i], edges[j]) holds: true and
// that pair, or false. meets must be the rule above, or one whose every
// accepted pair the rule above accepts too (the filter is proven for it).
template <class Rule>
bool firstmeeting(const edgerec* edges, std::uint32_t n, Rule&& meets, indexpair& found,
                  filterway way = filterway::chosen);

// The number of all such pairs (the findings' "K more").
template <class Rule>
std::uint64_t countmeeting(const edgerec* edges, std::uint32_t n, Rule&& meets,
                           filterway way = filterway::chosen);

// The same with the check's own rule.
bool firstmeeting(const edgerec* edges, std::uint32_t n, indexpair& found,
                  filterway way = filterway::chosen);
std::uint64_t countmeeting(const edgerec* edges, std::uint32_t n,
                           filterway way = filterway::chosen);

// Every pair tested in full, in the same order: the yardstick.
template <class Rule>
bool firstmeetingpairwise(const edgerec* edges, std::uint32_t n, Rule&& meets,
                          indexpair& found) {
  for (std::uint32_t i = 0; i + 2 < n; ++i) {
    const std::uint32_t last = laterlast(i, n);
    for (std::uint32_t j = laterfirst(i); j <= last; ++j)
      if (meets(edges[i], edges[j])) {
        found = {i, j};
        return true;
      }
  }
  return false;
}

// ---- Templates --------------------------------------------------------------

// Calls visit(i, j) for every candidate pair in the pairwise order until it
// returns true; true then.
template <class Visit>
bool eachcandidate(const edgerec* edges, std::uint32_t n, filterway way, Visit&& visit) {
  if (n < 4) return false;  // a ring of 3 edges has no pair that is not neighbours
  const edgefilter filter(edges, n, way);
  std::vector<std::uint32_t> later;
  for (std::uint32_t i = 0; i + 2 < n; ++i) {
    if (filter.unbounded(i)) {
      const std::uint32_t last = laterlast(i, n);
      for (std::uint32_t j = laterfirst(i); j <= last; ++j)
        if (visit(i, j)) return true;
      continue;
    }
    filter.candidates(i, later);
    for (const std::uint32_t j : later)
      if (visit(i, j)) return true;
  }
  return false;
}

template <class Rule>
bool firstmeeting(const edgerec* edges, std::uint32_t n, Rule&& meets, indexpair& found,
                  filterway way) {
  return eachcandidate(edges, n, way, [&](std::uint32_t i, std::uint32_t j) {
    if (!meets(edges[i], edges[j])) return false;
    found = {i, j};
    return true;
  });
}

template <class Rule>
std::uint64_t countmeeting(const edgerec* edges, std::uint32_t n, Rule&& meets, filterway way) {
  std::uint64_t k = 0;
  eachcandidate(edges, n, way, [&](std::uint32_t i, std::uint32_t j) {
    k += meets(edges[i], edges[j]) ? 1 : 0;
    return false;
  });
  return k;
}

}  // namespace edgeindex
