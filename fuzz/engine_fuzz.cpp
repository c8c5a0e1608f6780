// Coverage-guided fuzz target for the polygon engine: any vertex list of 0
// to 40 singles (NaN and infinities included), any expand flag, up to 50
// offset steps. After every step the invariants must hold; the only errors
// allowed are the range and overflow errors of checked arithmetic.
//
// Input layout: byte 0 = vertex count (mod 41), byte 1 bit 0 = expand,
// bit 1 = close the polygon by copying vertex 1 to the end, byte 2 = steps
// (mod 51), then 8 bytes per vertex (x, y as raw singles); missing bytes are 0.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clock/clock_unit.h"
#include "engine/poly_unit.h"
#include "platform/runtime.h"

namespace {

using poly_unit::fpoint;

bool samebits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto byte = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };
  const int count = byte(0) % 41;
  const bool expand = (byte(1) & 1) != 0;
  const bool close = (byte(1) & 2) != 0;
  const int steps = byte(2) % 51;

  poly_unit::setwindowhooks(nullptr, nullptr);
  clock_unit::ticksperusec = 2400;
  for (int i = 1; i <= 40; ++i) poly_unit::pointlist[i] = fpoint{0, 0};
  for (int i = 1; i <= count; ++i) {
    float xy[2] = {0, 0};
    std::uint8_t raw[8] = {};
    for (int k = 0; k < 8; ++k) raw[k] = byte(3 + static_cast<std::size_t>(i - 1) * 8 + static_cast<std::size_t>(k));
    std::memcpy(xy, raw, sizeof xy);
    poly_unit::pointlist[i] = fpoint{xy[0], xy[1]};
  }
  if (close && count >= 2) poly_unit::pointlist[count] = poly_unit::pointlist[1];
  poly_unit::pointcount = static_cast<std::uint8_t>(count);

  for (int s = 0; s < steps; ++s) {
    fpoint before[41];
    for (int i = 1; i <= 40; ++i) before[i] = poly_unit::pointlist[i];
    // The engine's own closure test: singles compared for equality.
    const bool wasclosed =
        count >= 1 && before[1].x == before[count].x && before[1].y == before[count].y;
    try {
      poly_unit::offsetpolygon(expand);
    } catch (const platform::ERangeError&) {
      return 0;
    } catch (const platform::EIntOverflow&) {
      return 0;
    }
    if (poly_unit::pointcount != count) fail("vertex count changed");
    if (poly_unit::polystatus > 6) fail("result code out of range");
    for (int i = count + 1; i <= 40; ++i)
      if (!samebits(poly_unit::pointlist[i].x, before[i].x) ||
          !samebits(poly_unit::pointlist[i].y, before[i].y))
        fail("a slot beyond the count changed");
    if (poly_unit::polystatus != poly_unit::status_ok) {
      for (int i = 1; i <= count; ++i)
        if (!samebits(poly_unit::pointlist[i].x, before[i].x) ||
            !samebits(poly_unit::pointlist[i].y, before[i].y))
          fail("a refused step changed the polygon");
      if (std::strcmp(poly_unit::resulttext().c_str(),
                      poly_unit::polymessages[poly_unit::polystatus]) != 0)
        fail("refusal text is not the code's text");
      if (poly_unit::refusalwhere().empty()) fail("a refusal without its place");
    } else {
      if (!wasclosed) fail("an open polygon was offset");
      const fpoint& a = poly_unit::pointlist[1];
      const fpoint& b = poly_unit::pointlist[count];
      if (!samebits(a.x, b.x) || !samebits(a.y, b.y)) fail("closed polygon opened");
      if (poly_unit::resulttext().rfind("OK  time= ", 0) != 0) fail("success text");
      if (!poly_unit::refusalwhere().empty()) fail("a place after a good step");
    }
  }
  return 0;
}
