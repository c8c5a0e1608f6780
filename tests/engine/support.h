// Shared helpers of the engine tests: bit patterns of singles, loading a
// polygon into the engine, and a fixture that leaves the engine and the
// clock as a fresh program start would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "clock/clock_unit.h"
#include "engine/poly_unit.h"

namespace enginetest {

using poly_unit::edgerec;
using poly_unit::fpoint;

inline std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

inline float frombits(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// True iff the two stored singles have the same bits.
inline bool samebits(float a, float b) { return bits(a) == bits(b); }

inline edgerec edge(float x, float y, float dx, float dy) {
  return edgerec{x, y, dx, dy, 0, 0};
}

// Puts the vertices into pointlist[1..] and sets pointcount.
inline void setpolygon(const std::vector<fpoint>& pts) {
  for (std::size_t i = 0; i < pts.size(); ++i) poly_unit::pointlist[i + 1] = pts[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(pts.size());
}

inline std::vector<fpoint> polygon() {
  std::vector<fpoint> out;
  for (int i = 1; i <= poly_unit::pointcount; ++i) out.push_back(poly_unit::pointlist[i]);
  return out;
}

// Runs the validation sequence the way the offset step does and returns the code.
inline int validationcode(const std::vector<fpoint>& pts) {
  setpolygon(pts);
  poly_unit::offsetpolygon(false);
  return poly_unit::polystatus;
}

inline std::string show(const std::vector<fpoint>& pts) {
  std::string s;
  for (const fpoint& p : pts) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

// Every test starts from the state of a fresh start: no polygon, no window
// hooks, the real clock with its initial 2400 ticks per microsecond.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    poly_unit::resetstate();
    poly_unit::setwindowhooks(nullptr, nullptr);
    clock_unit::setclocksources(nullptr, nullptr);
    clock_unit::ticksperusec = 2400;
  }
};

}  // namespace enginetest
