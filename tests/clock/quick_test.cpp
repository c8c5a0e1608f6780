// The stepper's calibration against the monotonic clock, on a scripted
// time line: every reading of either source moves the time on, and the
// counter runs at a scripted rate. Its quotient, its fallbacks, and a
// reading that an interruption spread out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "clock/clock_unit.h"
#include "platform/runtime.h"

namespace {

// The scripted time line, in nanoseconds.
long double now = 0;
long double ratepernano = 2.4L;  // counter ticks a nanosecond
long double readcost = 10;       // nanoseconds each reading takes
long long reads = 0;
long long stallat = -1;          // the reading before which the time leaps
long double stall = 0;
std::uint64_t lastns = 0;

void advance() {
  if (reads++ == stallat) now += stall;
  now += readcost;
}
std::uint64_t cycles() {
  advance();
  return static_cast<std::uint64_t>(std::llrint(now * ratepernano));
}
std::uint64_t nanos() {
  advance();
  lastns = static_cast<std::uint64_t>(std::llrint(now));
  return lastns;
}
// A counter that runs backwards from a large value.
std::uint64_t backwards() {
  advance();
  return static_cast<std::uint64_t>(std::llrint(1e15L - now * 2.4L));
}

class quick_calibration : public ::testing::Test {
 protected:
  void SetUp() override { script(2.4L); }
  void TearDown() override {
    clock_unit::setclocksources(nullptr, nullptr);
    clock_unit::setnanosource(nullptr);
    clock_unit::ticksperusec = 2400;
  }
  static void script(long double rate) {
    now = 1e9L;
    ratepernano = rate;
    readcost = 10;
    reads = 0;
    stallat = -1;
    stall = 0;
    clock_unit::setclocksources(&cycles, nullptr);
    clock_unit::setnanosource(&nanos);
  }
};

TEST_F(quick_calibration, measures_40_ms_of_the_monotonic_clock_and_truncates) {
  struct Case {
    const char* name;
    long double rate;  // ticks a nanosecond
    std::uint16_t ticksperusec;
  };
  const Case cases[] = {
      {"2400 a microsecond", 2.4L, 2400},
      {"just under 2446 truncates to 2445", 2.44599L, 2445},
      {"the largest that fits", 65.535L, 65535},
      {"one a microsecond, a whole tick short: the slowest usable", 0.001L, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script(c.rate);
    clock_unit::stepperinitialization();
    EXPECT_EQ(clock_unit::ticksperusec, c.ticksperusec);
    // Within the whole ticks of the counter's two ends over 40 ms.
    EXPECT_NEAR(static_cast<double>(clock_unit::calibrationquotient),
                static_cast<double>(c.rate * 1000), 2.0 / 40000 + static_cast<double>(c.rate) * 1e-3);
    // It stops at the first pin past 40 ms: five tries of three readings.
    EXPECT_GE(now - 1e9L, clock_unit::quickmeasurens);
    EXPECT_LT(now - 1e9L, clock_unit::quickmeasurens + 2 * 15 * 10 + 100);
  }
}

TEST_F(quick_calibration, an_interruption_between_two_readings_does_not_move_the_end) {
  // The first pin's second try: the time leaps 50 us between its counter
  // and clock readings. The tightest try of the pin is taken instead.
  script(2.4L);
  stallat = 4;
  stall = 50000;
  clock_unit::stepperinitialization();
  EXPECT_EQ(clock_unit::ticksperusec, 2400);
  EXPECT_NEAR(static_cast<double>(clock_unit::calibrationquotient), 2400.0, 0.01);
}

TEST_F(quick_calibration, results_that_cannot_serve_fall_back_as_at_start_up) {
  // Faster than 16 bits hold: the range error of the strict calibration,
  // the nearest usable value at start-up.
  script(70.0L);
  EXPECT_THROW(clock_unit::quickcalibration(), platform::ERangeError);
  clock_unit::stepperinitialization();
  EXPECT_EQ(clock_unit::ticksperusec, 65535);
  // Slower than one a microsecond: 1.
  script(0.0001L);
  clock_unit::stepperinitialization();
  EXPECT_EQ(clock_unit::ticksperusec, 1);
  // Backwards: the initial rate.
  script(2.4L);
  clock_unit::ticksperusec = 1234;
  clock_unit::setclocksources(&backwards, nullptr);
  clock_unit::stepperinitialization();
  EXPECT_LT(clock_unit::calibrationquotient, 0);
  EXPECT_EQ(clock_unit::ticksperusec, 2400);
}

TEST(quick_calibration_real, gives_a_positive_rate_near_the_half_second_one) {
  clock_unit::stepperinitialization();
  const std::uint16_t quick = clock_unit::ticksperusec;
  EXPECT_GT(quick, 0);
  ASSERT_TRUE(std::isfinite(static_cast<double>(clock_unit::calibrationquotient)));
  // The agreement to 0.1 % is the benchmark's; here only that it is the same
  // counter: within a tenth.
  clock_unit::initialization();
  EXPECT_NEAR(quick, clock_unit::ticksperusec, clock_unit::ticksperusec / 10.0);
}

}  // namespace
