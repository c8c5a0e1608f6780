// The engine for rings of any size, up to 2^24 corners: the stepper's.
//
// A sizedengine owns its ring and every row the step works in. The rows
// are allocated when a ring longer than any before is loaded (reserve can
// do it up front) and reused after that: a step allocates nothing, but for
// a ring of more than 256 edges the edge index, which it builds in storage
// of its own each step. It
// touches no variable of the module, so each thread may step an engine of
// its own. It runs the window engine's stages, the same arithmetic in the
// same order: for a ring of up to 40 corners every result is bit for bit
// the window's (the step's code, the moved corners, the refusal's place).
//
//   poly_unit::sizedengine e;
//   e.load({pts, n});                       // the closing copy counted
//   std::uint8_t code = poly_unit::step(e, expand);
//   e.corners(); e.refusal(); e.ticks(); e.where(); e.resulttext();
//
// The window's hooks (redraw, message) are the window engine's alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "engine/polygon.h"

namespace poly_unit {

class sizedengine {
 public:
  // The most corners a ring may have.
  static constexpr std::uint32_t maxcorners = std::uint32_t{1} << 24;

  sizedengine() = default;
  explicit sizedengine(std::uint32_t corners) { reserve(corners); }

  // Room for rings of up to corners corners (the range error above maxcorners).
  void reserve(std::uint32_t corners);
  std::uint32_t capacity() const { return capacity_; }

  // The ring becomes pts, the closing copy counted; the last step's outcome
  // is forgotten (code 0, no refusal, no ticks). The range error when pts
  // holds more than maxcorners.
  void load(cornerspan pts);

  // The step's distance in world units, read to the nearest extended
  // (defaultdistance, 1/40 as the window steps, unless told otherwise).
  long double distance = defaultdistance;

  // The ring now (after a refused step, as it was before the step).
  cornerspan corners() const { return {points_.data(), count_}; }
  // The last step's code, its refusal record and the ticks of its timed
  // stretch (0 for offsetstep, which times nothing).
  std::uint8_t polystatus() const { return refusal_.code; }
  const refusalplace& refusal() const { return refusal_; }
  std::int64_t ticks() const { return ticks_; }
  // After a step refused as a collapse: the corners as the step had moved
  // them before it undid the move; empty after any other outcome.
  cornerspan collapsed() const;
  // Where the last step was refused, in the window's words; empty after OK.
  std::string where() const { return refusalwhere(refusal_.code, refusal_); }
  // The last step's message line text ("OK  time= 9 usecs", "wrong polygon").
  std::string resulttext() const { return poly_unit::resulttext(refusal_.code, ticks_); }

  // The rows of the meeting-edges check; an index that filters the pairs
  // may keep its own storage beside them.
  struct edgerows {
    std::vector<float> lox, hix, loy, hiy;
    std::uint8_t isect_ok = 0;
    float isect_s = 0;
    float isect_t = 0;
  };
  edgerows& edgeroom() { return edges_room_; }

 private:
  friend std::uint8_t offsetstep(sizedengine& e, bool expand);
  friend std::uint8_t step(sizedengine& e, bool expand);

  std::uint32_t capacity_ = 0;
  std::uint32_t count_ = 0;
  std::vector<fpoint> points_;
  std::vector<edgerec> edges_;
  std::vector<fpoint> before_;
  std::vector<fpoint> moved_;
  std::vector<float> px_, py_;
  std::vector<std::uint32_t> order_;
  edgerows edges_room_;
  refusalplace refusal_;
  std::int64_t ticks_ = 0;
};

// One validated, timed offset step of the engine's ring; returns the code.
// The code 5's meeting point is found after the timed stretch.
std::uint8_t step(sizedengine& e, bool expand);

// The timed stretch alone: no counter readings, no meeting point (for
// benchmarks and repeated timings).
std::uint8_t offsetstep(sizedengine& e, bool expand);

// The seam of the meeting-edges check of a sized engine: the first pair of
// edges e[0..count-1] of its ring (0-based, first < second) that meets by
// the meeting rule, in the pairwise order (first ascending, then second);
// false when none does. Today every pair whose boxes overlap is tested; an
// index that proves which pairs can meet may stand in front of that.
bool firstmeetingpair(sizedengine& engine, const edgerec* e, std::uint32_t count,
                      std::uint32_t& first, std::uint32_t& second);

}  // namespace poly_unit
