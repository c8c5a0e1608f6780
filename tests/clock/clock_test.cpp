// The cycle clock: conversion to microseconds, the calibration with scripted
// counter and tick sequences (truncation, the tick wrap, results that cannot
// serve), the pumping busy wait, and one real calibration.
#include "clock/clock_unit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/runtime.h"

namespace {

// Scripted sources: each read returns the next value, the last one repeats.
std::vector<std::uint64_t> cyclescript;
// Counts every read, also those past the end of the script, so a count equal to the script's size
// means that each value was used once and none was repeated.
std::size_t cyclesread = 0;
std::vector<std::uint32_t> tickscript;
std::size_t ticksread = 0;

// A script needs at least one value, since the last one is what further reads return.
std::uint64_t scriptedcycles() {
  const std::size_t i = cyclesread < cyclescript.size() ? cyclesread : cyclescript.size() - 1;
  ++cyclesread;
  return cyclescript[i];
}
std::uint32_t scriptedticks() {
  const std::size_t i = ticksread < tickscript.size() ? ticksread : tickscript.size() - 1;
  ++ticksread;
  return tickscript[i];
}

int pumps = 0;
void countingpump() { ++pumps; }

// The sources, the hooks and the rate are global to the process. They are put back both before and
// after each test, so that a script or a pump cannot leak into tests outside this fixture.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    // Null brings back the real counter and tick; tests that do not call script() afterwards
    // measure real time.
    clock_unit::setclocksources(nullptr, nullptr);
    platform::setmessagepump(nullptr);
    platform::setwaithook(nullptr);
    // The conversion tables and the scripted waits count on this rate: 2400 cycles are one
    // microsecond.
    clock_unit::ticksperusec = 2400;
    pumps = 0;
  }
  // Takes the ticks first, then the cycles. Both read counts restart at 0, so a test can run
  // several scripts one after another; the sources stay installed until reset().
  static void script(std::vector<std::uint32_t> ticks, std::vector<std::uint64_t> cycles) {
    tickscript = std::move(ticks);
    ticksread = 0;
    cyclescript = std::move(cycles);
    cyclesread = 0;
    clock_unit::setclocksources(&scriptedcycles, &scriptedticks);
  }
};

// An empty class of its own gives the tests their suite name and keeps the fixture's resets.
class cycles_to_usec : public ClockTest {};

// The ties are the multiples of 1200 that are not multiples of 2400: 1200 is 0.5 and gives 0, 3600
// is 1.5 and gives 2, 6000 is 2.5 and gives 2, 8400 is 3.5 and gives 4.
TEST_F(cycles_to_usec, rounds_half_to_even) {
  struct Case {
    std::int64_t ticks;
    std::int32_t usecs;
  };
  const Case cases[] = {
      {0, 0},          {2399, 1},   {1200, 0},   {3600, 2},      {6000, 2},
      {3600000, 1500}, {-3600, -2}, {-1200, 0},  {-2399, -1},    {8400, 4},
      {2401, 1},       {1201, 1},   {2400LL * 2147483647LL, 2147483647},
      {-2400LL * 2147483648LL, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(clock_unit::cyclestousec(c.ticks), c.usecs);
  }
}

// The lower limit needs 1201 cycles more where the upper needs 1200: at -2^31 - 0.5 the tie goes
// to the even -2^31, which still fits, so only the next cycle is out of range.
TEST_F(cycles_to_usec, counts_outside_32_bits_are_range_errors) {
  // 2400 * (2^31 - 1) + 1200 is a tie between 2^31 - 1 (odd) and 2^31 (even):
  // it rounds to 2^31, which no longer fits.
  const std::int64_t cases[] = {2400LL * 2147483648LL, 2400LL * 2147483647LL + 1200,
                                -2400LL * 2147483648LL - 1201,
                                std::numeric_limits<std::int64_t>::max(),
                                std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t d : cases) {
    SCOPED_TRACE(d);
    try {
      clock_unit::cyclestousec(d);
      ADD_FAILURE() << "no error";
    } catch (const platform::ERangeError& e) {
      EXPECT_STREQ(e.what(), "Range check error");
    }
  }
}

TEST_F(cycles_to_usec, uses_the_calibrated_rate) {
  clock_unit::ticksperusec = 3;
  EXPECT_EQ(clock_unit::cyclestousec(4), 1);  // 1.333
  EXPECT_EQ(clock_unit::cyclestousec(5), 2);  // 1.667
  // At rate 1 a cycle is a microsecond, so the limit of the result is the limit of the count
  // itself.
  clock_unit::ticksperusec = 1;
  EXPECT_EQ(clock_unit::cyclestousec(2147483647), 2147483647);
  EXPECT_THROW(clock_unit::cyclestousec(2147483648LL), platform::ERangeError);
}

class calibration : public ClockTest {};

// In the first row the edge is at 101 and m0 is 101; the passes read 300 (199 ms) and 601 (500
// ms). The counter went from 5000 to 1200005000, and 1,200,000,000 / 500,000 is 2400. One cycle
// fewer gives 2399.999998, cut to 2399.
TEST_F(calibration, truncates_the_quotient) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> ticks;
    std::vector<std::uint64_t> cycles;
    std::uint16_t rate;
  };
  // Tick reads: the first, until one differs (the edge), m0, then one per pass.
  const Case cases[] = {
      {"1,200,000,000 ticks over 500 ms", {100, 100, 101, 101, 300, 601},
       {5000, 600005000, 1200005000}, 2400},
      {"one tick fewer", {100, 100, 101, 101, 300, 601}, {5000, 600005000, 1200004999}, 2399},
      {"a coarse timer overshoots: 516 ms is the divisor", {84, 100, 100, 400, 616},
       {0, 1, 1238400000}, 2400},
      {"just under 2 per microsecond", {7, 8, 8, 508}, {0, 999999}, 1},
      {"the largest that fits", {7, 8, 8, 508}, {0, 32767999999ull}, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script(c.ticks, c.cycles);
    clock_unit::calibrateclock();
    EXPECT_EQ(clock_unit::ticksperusec, c.rate);
    // The counter is read once at the start and once per pass, so this shows that the loop ended
    // at the first pass with 500 ms or more.
    EXPECT_EQ(cyclesread, c.cycles.size()) << "passes of the measuring loop";
    EXPECT_EQ(ticksread, c.ticks.size());
  }
}

TEST_F(calibration, elapsed_is_right_across_the_tick_wrap) {
  // m0 = 2^32 - 255; the passes read 2^32 - 1, 5 and 245 (254, 260 and 500 ms).
  script({0xFFFFFF00u, 0xFFFFFF01u, 0xFFFFFF01u, 0xFFFFFFFFu, 5u, 245u},
         {0, 10, 20, 1200000000});
  clock_unit::calibrateclock();
  EXPECT_EQ(clock_unit::ticksperusec, 2400);
  EXPECT_EQ(cyclesread, 4u);
  // The quotient is kept before truncation, apart from the 16-bit rate.
  EXPECT_EQ(clock_unit::calibrationquotient, 2400.0L);

  // The edge itself on the wrap: first 2^32 - 1, then 0.
  script({0xFFFFFFFFu, 0u, 0u, 250u, 499u, 500u}, {0, 1, 2, 1200000000});
  clock_unit::calibrateclock();
  EXPECT_EQ(clock_unit::ticksperusec, 2400);
  EXPECT_EQ(cyclesread, 4u);
}

// A quotient of 65536 or more raises, and start-up then settles for 65535. One that truncates to 0
// passes here and becomes 1 at start-up. In the overflow row the values are only 32 apart as
// unsigned numbers, but as signed ones the second is negative and the subtraction overflows.
TEST_F(calibration, strict_range_test_and_the_start_up_fallbacks) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> cycles;
    bool rangeerror;
    bool overflow;
    std::uint16_t afterinit;
  };
  const Case cases[] = {
      {"65536 per microsecond", {0, 32768000000ull}, true, false, 65535},
      {"far too fast", {0, 1ull << 60}, true, false, 65535},
      {"slower than one per microsecond", {0, 499999}, false, false, 1},
      {"counter stood still", {77, 77}, false, false, 1},
      {"counter ran backwards", {1000000000, 1}, true, false, 2400},
      {"counter difference overflows", {0x7FFFFFFFFFFFFFF0ull, 0x8000000000000010ull}, false,
       true, 2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint32_t> ticks = {7, 8, 8, 508};
    // A value that no row can produce: finding it again after an error proves that the failed
    // calibration did not touch the rate.
    clock_unit::ticksperusec = 1234;
    script(ticks, c.cycles);
    try {
      clock_unit::calibrateclock();
      EXPECT_FALSE(c.rangeerror || c.overflow) << "no error";
      // The rows that raise nothing are those whose quotient truncates to 0.
      EXPECT_EQ(clock_unit::ticksperusec, 0);
    } catch (const platform::ERangeError& e) {
      EXPECT_TRUE(c.rangeerror);
      EXPECT_STREQ(e.what(), "Range check error");
      EXPECT_EQ(clock_unit::ticksperusec, 1234);
    } catch (const platform::EIntOverflow& e) {
      EXPECT_TRUE(c.overflow);
      EXPECT_STREQ(e.what(), "Integer overflow");
      EXPECT_EQ(clock_unit::ticksperusec, 1234);
    }
    clock_unit::ticksperusec = 2400;  // the value at program load
    script(ticks, c.cycles);
    clock_unit::initialization();
    EXPECT_EQ(clock_unit::ticksperusec, c.afterinit);
    // Whatever fallback was taken, the rate must be usable as a divisor, so it may not stay 0.
    EXPECT_NO_THROW(clock_unit::cyclestousec(1000));
  }
}

// Both -0.5 and 0 truncate to a rate of 0 without an error, yet start-up keeps 2400 for the first
// and takes 1 for the second. The sign has to come from the quotient before truncation, as the
// rate no longer shows it.
TEST_F(calibration, a_counter_that_ran_backwards_keeps_the_initial_rate) {
  // 500 ms of tick: the quotient is the counter difference / 500,000.
  struct Case {
    const char* name;
    std::vector<std::uint64_t> cycles;
    bool rangeerror;  // of calibrateclock itself
    std::uint16_t afterinit;
  };
  const Case cases[] = {
      {"-1.000002: below -1", {500001, 0}, true, 2400},
      {"-1 exactly", {500000, 0}, true, 2400},
      {"-0.5: truncates to 0 and passes the range test", {250000, 0}, false, 2400},
      {"-0.000002: one tick back", {1, 0}, false, 2400},
      {"0: the counter stood still", {5, 5}, false, 1},
      {"0.000002: one tick forward", {0, 1}, false, 1},
      {"0.5", {0, 250000}, false, 1},
      {"1", {0, 500000}, false, 1},
      {"2.5", {0, 1250000}, false, 2},
  };
  const std::vector<std::uint32_t> ticks = {7, 8, 8, 508};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script(ticks, c.cycles);
    bool raised = false;
    try {
      clock_unit::calibrateclock();
    } catch (const platform::ERangeError&) {
      raised = true;
    }
    EXPECT_EQ(raised, c.rangeerror);
    clock_unit::ticksperusec = 2400;  // the value at program load
    script(ticks, c.cycles);
    clock_unit::initialization();
    EXPECT_EQ(clock_unit::ticksperusec, c.afterinit);
  }
}

class wait_ms : public ClockTest {};

// What the wait asked of the wait hook, and when by the counter.
struct Sleep {
  std::int32_t elapsed;   // microseconds since the wait began, at the request
  std::uint32_t request;  // the longest it may block
};
// The hook is a plain function without a context argument, so its record lives out here. The
// fixture does not clear it; each test that uses it does.
std::vector<Sleep> sleeps;
std::uint64_t waitstart = 0;
bool sleepforreal = true;
void recordingwait(std::uint32_t us) {
  const std::int64_t d = static_cast<std::int64_t>(clock_unit::readcycles() - waitstart);
  sleeps.push_back({clock_unit::cyclestousec(d), us});
  // Each sleep follows its own pass's pump: none is skipped before it.
  EXPECT_EQ(pumps, static_cast<int>(sleeps.size()));
  // Every other request returns at once, as when a message arrives.
  if (sleepforreal && sleeps.size() % 2 == 1) {
    // With the hook still installed, waitformessages would come straight back into this function.
    // Without one it sleeps by itself, and the hook is put back afterwards for the next pass.
    platform::setwaithook(nullptr);
    platform::waitformessages(us);
    platform::setwaithook(&recordingwait);
  }
}

TEST_F(wait_ms, sleeps_between_tests_and_never_past_the_deadline) {
  platform::setmessagepump(&countingpump);
  platform::setwaithook(&recordingwait);
  // The bound on a sleep's end is 1000 microseconds before the deadline: 0 for 1 ms, 4000 for 5 ms
  // and 39000 for 40 ms. That is why a sleep is demanded only from 5 ms on.
  for (std::uint32_t ms : {1u, 5u, 40u}) {
    SCOPED_TRACE(ms);
    sleeps.clear();
    pumps = 0;
    waitstart = clock_unit::readcycles();
    clock_unit::waitms(ms);
    // The wait and this check both convert at the 2400 set by reset(), so they agree even on a
    // machine whose counter runs at another speed.
    const std::int32_t took = clock_unit::cyclestousec(
        static_cast<std::int64_t>(clock_unit::readcycles() - waitstart));
    EXPECT_GE(took, static_cast<std::int32_t>(ms * 1000));
    // Every pass pumps; the passes that spin the last stretch do not sleep.
    EXPECT_GT(pumps, static_cast<int>(sleeps.size()));
    // The last stretch before the deadline is spun, never slept through.
    for (const Sleep& sl : sleeps)
      EXPECT_LE(static_cast<std::int64_t>(sl.elapsed) + sl.request,
                static_cast<std::int64_t>(ms) * 1000 - 1000)
          << sl.elapsed << " + " << sl.request;
    if (ms >= 5) {
      EXPECT_GE(sleeps.size(), 1u) << "it slept";
    }
  }
  platform::setwaithook(nullptr);
}

TEST_F(wait_ms, scripted_counters_never_sleep) {
  platform::setmessagepump(&countingpump);
  sleeps.clear();
  platform::setwaithook(&recordingwait);
  // After the start at 0 the passes see 1, 35000, 69999 and 70001 microseconds against 70000, so
  // the fourth ends the wait. The first two have plenty of time left and still must not ask for a
  // sleep.
  script({0}, {0, 2400, 2400ull * 35000, 2400ull * 69999, 2400ull * 70001});
  clock_unit::waitms(70);
  EXPECT_EQ(pumps, 4);
  EXPECT_TRUE(sleeps.empty());
  platform::setwaithook(nullptr);
}

TEST_F(wait_ms, zero_milliseconds_with_the_real_counter_pumps_once_and_never_sleeps) {
  platform::setmessagepump(&countingpump);
  sleeps.clear();
  platform::setwaithook(&recordingwait);
  clock_unit::waitms(0);
  EXPECT_EQ(pumps, 1);
  EXPECT_TRUE(sleeps.empty());
  platform::setwaithook(nullptr);
}

TEST(wait_hook, without_a_window_it_sleeps_the_whole_time) {
  platform::setwaithook(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  platform::waitformessages(3000);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::microseconds(3000));
  platform::waitformessages(0);  // returns
}

// The pump comes before the test of the time, so even a wait that is over at once pumps. The count
// is not cleared between the two waits and goes from 1 to 2.
TEST_F(wait_ms, zero_pumps_once) {
  platform::setmessagepump(&countingpump);
  script({0}, {500, 500});
  clock_unit::waitms(0);
  EXPECT_EQ(pumps, 1);
  script({0}, {500, 2400000});  // time has passed, still exactly one pump
  clock_unit::waitms(0);
  EXPECT_EQ(pumps, 2);
}

TEST_F(wait_ms, ends_at_the_first_test_with_enough_microseconds) {
  platform::setmessagepump(&countingpump);
  struct Case {
    const char* name;
    std::uint32_t ms;
    std::vector<std::uint64_t> cycles;
    int pumps;
  };
  const Case cases[] = {
      {"69,999 goes on, 70,000 ends", 70, {1000, 1000 + 2400ull * 69999, 1000 + 2400ull * 70000},
       2},
      {"several passes below", 70, {0, 2400, 2400ull * 35000, 2400ull * 69999, 2400ull * 70001},
       4},
      {"overshoot ends at once", 70, {0, 2400ull * 90000}, 1},
      {"one millisecond", 1, {0, 2400ull * 999, 2400ull * 1000}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture resets the count once per test, not per row.
    pumps = 0;
    script({0}, c.cycles);
    clock_unit::waitms(c.ms);
    EXPECT_EQ(pumps, c.pumps);
    // One read starts the wait and each pass adds one: two pumps go with three values.
    EXPECT_EQ(cyclesread, c.cycles.size());
  }
}

TEST_F(wait_ms, real_wait_lasts_at_least_its_milliseconds) {
  platform::setmessagepump(&countingpump);
  const auto t0 = std::chrono::steady_clock::now();
  clock_unit::initialization();
  const auto t1 = std::chrono::steady_clock::now();
  // The measurement alone covers 500 ms of the tick.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count(), 500);
  EXPECT_GT(clock_unit::ticksperusec, 0);
  // This holds only if no fallback was taken, so it also shows that the real counter gave a rate
  // within range.
  EXPECT_EQ(clock_unit::ticksperusec, std::trunc(clock_unit::calibrationquotient));
  clock_unit::waitms(20);
  EXPECT_GE(pumps, 1);
  // The allowance is needed because the truncated rate makes the wait end a little early: a true
  // 2400.9 taken as 2400 cuts about 7 microseconds off 20 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(19));
}

TEST_F(wait_ms, errors_of_the_conversion_reach_the_caller) {
  // 2^32 microseconds have passed at the first test, more than the 32-bit result can hold.
  script({0}, {0, 2400ull << 32});
  EXPECT_THROW(clock_unit::waitms(70), platform::ERangeError);
  // The counter moves by one, but across the signed 64-bit limit, so the difference overflows
  // before any conversion.
  script({0}, {0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull});
  EXPECT_THROW(clock_unit::waitms(70), platform::EIntOverflow);
}

TEST(real_clock, counter_and_tick_advance) {
  const std::uint64_t c0 = clock_unit::readcycles();
  const std::uint32_t m0 = clock_unit::gettickcount();
  const auto t0 = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(5)) {
  }
  EXPECT_GT(clock_unit::readcycles(), c0);
  // The unsigned difference stays right if the tick wraps in between. Five milliseconds may show
  // as 4, since the tick counts whole ones and the first may be partly over.
  EXPECT_GE(static_cast<std::uint32_t>(clock_unit::gettickcount() - m0), 4u);
}

}  // namespace
