#include "engine/sized.h"

#include <algorithm>

#include "clock/clock_unit.h"
#include "engine/edgeindex.h"
#include "engine/stages.h"

namespace poly_unit {

namespace {

// Up to this many corners the repeated-corner check compares pairwise, as
// the window's does; above it, it sorts (the same pair either way).
constexpr std::uint32_t pairwisecorners = 64;

// Above this many edges the meeting-edges check finds its pair through the
// edge index instead of comparing every pair's boxes: the same pair. Measured
// by bench/scale on valid n-gons (the check, median ns, pairwise / index):
// 128: 2938 / 5298, 256: 10835 / 11726, 512: 40299 / 25031,
// 1024: 153876 / 56213.
constexpr std::uint32_t indexededges = 256;

bool meetingofengine(const stages::work& w, std::uint32_t& first, std::uint32_t& second) {
  return firstmeetingpair(*static_cast<sizedengine*>(w.owner), w.edges, w.edgecount, first, second);
}

}  // namespace

void sizedengine::reserve(std::uint32_t corners) {
  if (corners > maxcorners) platform::raiserange();
  if (corners <= capacity_) return;
  // The rows of the pairwise checks serve only the rings they check: the
  // corners' copies up to pairwisecorners, the edges' boxes up to
  // indexededges (a longer ring sorts its corners and asks the edge index).
  // So a ring of 10^6 corners takes 24 bytes a corner less.
  const auto padded = [](std::uint32_t n) { return static_cast<std::size_t>(n) + stages::lanes - 1; };
  const std::size_t corners1 = padded(std::min(corners, pairwisecorners));
  const std::size_t boxes = padded(std::min(corners, indexededges));
  points_.resize(corners);
  edges_.resize(corners);
  before_.resize(corners);
  moved_.resize(corners);
  px_.resize(corners1);
  py_.resize(corners1);
  order_.resize(corners);
  edges_room_.lox.resize(boxes);
  edges_room_.hix.resize(boxes);
  edges_room_.loy.resize(boxes);
  edges_room_.hiy.resize(boxes);
  capacity_ = corners;
}

void sizedengine::load(cornerspan pts) {
  if (pts.count > maxcorners) platform::raiserange();
  reserve(pts.count);
  std::copy(pts.data, pts.data + pts.count, points_.data());
  count_ = pts.count;
  refusal_ = refusalplace{};
  ticks_ = 0;
}

cornerspan sizedengine::collapsed() const {
  if (refusal_.code != status_collapsed) return {};
  return {moved_.data(), count_};
}

bool firstmeetingpair(sizedengine& engine, const edgerec* e, std::uint32_t count,
                      std::uint32_t& first, std::uint32_t& second) {
  sizedengine::edgerows& r = engine.edgeroom();
  if (count > indexededges) {
    // The rule keeps its last answer where the pairwise check keeps it.
    const auto rule = [&r](const edgerec& a, const edgerec& b) {
      stages::intersect(stages::meetrefs{r.isect_ok, r.isect_s, r.isect_t}, a, b);
      return r.isect_ok == 1 && onbothedges(r.isect_s, r.isect_t);
    };
    edgeindex::indexpair found;
    if (!edgeindex::firstmeeting(e, count, rule, found)) return false;
    first = found.first;
    second = found.second;
    return true;
  }
  const stages::scratch room{nullptr,      nullptr,      r.lox.data(), r.hix.data(),
                             r.loy.data(), r.hiy.data(), nullptr};
  return stages::pairwisemeeting(e, count, room, stages::meetrefs{r.isect_ok, r.isect_s, r.isect_t},
                                 first, second);
}

std::uint8_t offsetstep(sizedengine& e, bool expand) {
  sizedengine::edgerows& r = e.edges_room_;
  stages::work w{e.points_.data(),
                 e.count_,
                 e.capacity_,
                 e.edges_.data(),
                 e.count_ == 0 ? 0 : e.count_ - 1,
                 e.before_.data(),
                 e.moved_.data(),
                 stages::scratch{e.px_.data(), e.py_.data(), r.lox.data(), r.hix.data(),
                                 r.loy.data(), r.hiy.data(), e.order_.data()},
                 stages::meetrefs{r.isect_ok, r.isect_s, r.isect_t},
                 e.refusal_,
                 e.distance,
                 pairwisecorners,
                 meetingofengine,
                 &e};
  e.ticks_ = 0;
  return stages::offsetstep(w, expand);
}

std::uint8_t step(sizedengine& e, bool expand) {
  const std::uint64_t start = clock_unit::readcycles();
  const std::uint8_t code = offsetstep(e, expand);
  const std::uint64_t end = clock_unit::readcycles();
  if (code == status_ok) {
    // An OK step's time goes through the checked subtraction, as the window's does.
    e.ticks_ = platform::sub64(static_cast<std::int64_t>(end), static_cast<std::int64_t>(start));
  } else {
    e.ticks_ = static_cast<std::int64_t>(end - start);
    if (code == status_intersectingedges) stages::notemeetingpoint(e.edges_.data(), e.refusal_);
  }
  return code;
}

}  // namespace poly_unit
