// The polygon as a value, and the one answer to "has it changed".
//
// Three shapes of the same thing: a sized view of any length (the stepper's
// rings run to millions of corners, so its count is 32-bit), a copy of
// such a ring that keeps its storage (what the stepper's reporters and the
// pictures hold), and the window's list as a value, its count plus all 40 slots, because the slots
// above the count still matter there (a reload puts them back, the history
// keeps them). Equality is of stored bits: -0 differs from +0 and a NaN
// equals the same NaN, as the closure and repeated-corner tests compare.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/poly_unit.h"

namespace poly_unit {

// count corners in a row, not owned.
struct cornerspan {
  const fpoint* data = nullptr;
  std::uint32_t count = 0;
  const fpoint& operator[](std::uint32_t i) const { return data[i]; }  // 0-based
};

// true iff the two corners' stored singles are the same bits
inline bool samecorner(const fpoint& a, const fpoint& b) {
  return std::memcmp(&a, &b, sizeof(fpoint)) == 0;
}

// true iff both hold the same number of corners, each the same bits
inline bool samecorners(cornerspan a, cornerspan b) {
  return a.count == b.count &&
         (a.count == 0 || std::memcmp(a.data, b.data, sizeof(fpoint) * a.count) == 0);
}

// A copy of count corners, any number of them. assign keeps the storage,
// so following a ring step by step allocates only when it grows.
struct cornerlist {
  std::vector<fpoint> points;
  void assign(cornerspan c) { points.assign(c.data, c.data + c.count); }
  std::uint32_t count() const { return static_cast<std::uint32_t>(points.size()); }
  cornerspan span() const { return {points.data(), count()}; }
  static cornerlist of(cornerspan c) {
    cornerlist l;
    l.assign(c);
    return l;
  }
};

// The window's polygon as a value: the count and every one of the 40 slots.
struct slotpolygon {
  std::uint8_t count = 0;
  fpoint slots[maxpoints]{};
  cornerspan corners() const { return {slots, count}; }
};

// true iff the counts and all 40 slots are the same bits
inline bool samepolygon(const slotpolygon& a, const slotpolygon& b) {
  return a.count == b.count && std::memcmp(a.slots, b.slots, sizeof a.slots) == 0;
}

// An engine state's working list, as a value.
inline slotpolygon polygonof(const enginestate& s) {
  slotpolygon p;
  p.count = s.pointcount;
  std::memcpy(p.slots, s.pointlist.data(), sizeof p.slots);
  return p;
}

// The engine's working list now, as a value.
inline slotpolygon currentpolygon() { return polygonof(windowengine); }

// The engine's working list becomes p, all 40 slots.
inline void setcurrentpolygon(const slotpolygon& p) {
  pointcount = p.count;
  std::memcpy(pointlist.data(), p.slots, sizeof p.slots);
}

}  // namespace poly_unit
