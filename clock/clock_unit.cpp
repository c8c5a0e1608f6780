#include "clock/clock_unit.h"

#include <x86intrin.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/runtime.h"

namespace clock_unit {

std::uint16_t ticksperusec = 2400;
long double calibrationquotient = std::numeric_limits<long double>::quiet_NaN();

namespace {

using extended = long double;

// Milliseconds of the monotonic clock, truncated to 32 bits like the
// system's tick counter: it wraps to 0 after about 49.7 days.
std::uint32_t monotonicms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

// nullptr means the real source; a test installs its scripted ones.
CycleSource cyclesource = nullptr;
TickSource ticksource = nullptr;
NanoSource nanosource = nullptr;

std::uint64_t monotonicns() {
  if (nanosource) return nanosource();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

// One reading of the monotonic clock pinned between two counter readings:
// the counter's value at it is taken as the middle of the two. Of a few
// tries the tightest pair wins, so that an interruption between the reads
// does not move the end of the measurement.
struct pinned {
  std::uint64_t ns = 0;
  std::uint64_t cycles = 0;
};
constexpr int pintries = 5;
pinned pin() {
  pinned best;
  std::uint64_t width = ~std::uint64_t{0};
  for (int k = 0; k < pintries; ++k) {
    const std::uint64_t a = readcycles();
    const std::uint64_t ns = monotonicns();
    const std::uint64_t b = readcycles();
    // A counter that ran backwards gives a huge width: never the best
    // unless every try did, and then the quotient says so.
    const std::uint64_t w = b - a;
    if (k == 0 || w < width) {
      width = w;
      best.ns = ns;
      best.cycles = a + w / 2;
    }
  }
  return best;
}

// Below one calibrated tick per microsecond, or above what 16 bits hold,
// start-up takes the nearest value that still converts.
constexpr std::uint16_t slowestusable = 1;
constexpr std::uint16_t fastestusable = 65535;
// What a counter that ran backwards leaves: the value at program load.
constexpr std::uint16_t initialrate = 2400;

// The wait stops sleeping this long before its deadline and spins the
// rest: the window's wait wakes in whole milliseconds, rounded down, and
// its timer may fire up to a millisecond late.
constexpr std::int64_t spinmicroseconds = 1500;
// One sleep at most, so that a long wait still looks at the counter.
constexpr std::int64_t longestsleep = 1000000;

}  // namespace

void setnanosource(NanoSource nanos) { nanosource = nanos; }

void setclocksources(CycleSource cycles, TickSource ticks) {
  cyclesource = cycles;
  ticksource = ticks;
}

std::uint64_t readcycles() {
  if (cyclesource) return cyclesource();
  return __rdtsc();
}

std::uint32_t gettickcount() {
  if (ticksource) return ticksource();
  return monotonicms();
}

void calibrateclock() {
  calibrationquotient = std::numeric_limits<extended>::quiet_NaN();
  // Start just after a tick edge, so the first millisecond is a whole one.
  const std::uint32_t first = gettickcount();
  while (gettickcount() == first) {
  }
  const std::uint64_t c0 = readcycles();
  const std::uint32_t m0 = gettickcount();
  std::uint64_t c1;
  std::uint32_t elapsed;
  do {
    // The counter is read before the tick, so c1 never lies after the
    // tick reading that ends the loop.
    c1 = readcycles();
    const std::uint32_t m1 = gettickcount();
    // Unsigned 32-bit difference: right across the counter's wrap.
    elapsed = static_cast<std::uint32_t>(m1 - m0);
  } while (elapsed < 500);
  const std::int64_t ticks =
      platform::sub64(static_cast<std::int64_t>(c1), static_cast<std::int64_t>(c0));
  const extended q = static_cast<extended>(ticks) / (static_cast<extended>(elapsed) * 1000);
  calibrationquotient = q;
  ticksperusec = platform::narrow<std::uint16_t>(std::trunc(q));
}

std::int32_t cyclestousec(std::int64_t d) {
  const extended q = static_cast<extended>(d) / static_cast<extended>(ticksperusec);
  // rintl rounds half to even in the default rounding mode.
  return platform::narrow<std::int32_t>(std::rint(q));
}

void waitms(std::uint32_t ms) {
  const std::uint64_t c0 = readcycles();
  for (;;) {
    platform::processmessages();
    const std::int32_t us = cyclestousec(
        platform::sub64(static_cast<std::int64_t>(readcycles()), static_cast<std::int64_t>(c0)));
    const double p = static_cast<double>(static_cast<extended>(us) * 0.001L);
    if (!(static_cast<double>(ms) > p)) return;
    // Until the next message, or until a little before the deadline; the
    // counter decides when the wait is over, so the last stretch spins.
    // A scripted counter's time is not the real one: it never sleeps.
    if (cyclesource == nullptr) {
      const std::int64_t left = static_cast<std::int64_t>(ms) * 1000 - us - spinmicroseconds;
      if (left > 0)
        platform::waitformessages(static_cast<std::uint32_t>(std::min(left, longestsleep)));
    }
  }
}

void quickcalibration() {
  calibrationquotient = std::numeric_limits<extended>::quiet_NaN();
  const pinned first = pin();
  pinned last = first;
  // The monotonic clock ends the measurement; the pins themselves take a
  // few hundred nanoseconds.
  while (last.ns - first.ns < quickmeasurens) last = pin();
  const std::int64_t ticks = platform::sub64(static_cast<std::int64_t>(last.cycles),
                                             static_cast<std::int64_t>(first.cycles));
  const extended q = static_cast<extended>(ticks) * 1000 / static_cast<extended>(last.ns - first.ns);
  calibrationquotient = q;
  ticksperusec = platform::narrow<std::uint16_t>(std::trunc(q));
}

namespace {

// What a calibration that cannot serve leaves: see the header.
void usablerate(void (*calibrate)()) {
  try {
    calibrate();
  } catch (const platform::Exception&) {
    // The range test failed (quotient above 65535, negative or no number) or
    // the counter difference overflowed: keep a value that converts.
    if (calibrationquotient > fastestusable) ticksperusec = fastestusable;
  }
  // A negative quotient, also one above -1 that truncates to 0 and passes
  // the range test, means the counter ran backwards: the measurement says
  // nothing, so the initial rate stays.
  if (calibrationquotient < 0) ticksperusec = initialrate;
  if (ticksperusec < slowestusable) ticksperusec = slowestusable;
}

}  // namespace

void stepperinitialization() { usablerate(quickcalibration); }

void initialization() { usablerate(calibrateclock); }

}  // namespace clock_unit
