// The clock's wait with the window layer's hook installed: between its
// tests it blocks in the event dispatcher, an event wakes it and is
// dispatched there, and the counter still decides when the wait is over.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstdint>

#include "clock/clock_unit.h"
#include "platform/runtime.h"

namespace {

std::int32_t microsecondssince(std::uint64_t c0) {
  return clock_unit::cyclestousec(static_cast<std::int64_t>(clock_unit::readcycles() - c0));
}

TEST(window_wait, an_event_wakes_the_block_and_is_dispatched_in_it) {
  bool fired = false;
  QTimer::singleShot(5, [&fired] { fired = true; });
  // It may return for other events first (what the start left queued),
  // but it blocks: a few calls see the timer, not thousands of spins.
  const std::uint64_t c0 = clock_unit::readcycles();
  int calls = 0;
  while (!fired && calls < 1000) {
    platform::waitformessages(30000000);  // 30 s at most
    ++calls;
  }
  EXPECT_TRUE(fired);
  EXPECT_LT(calls, 20);
  // Woken by the event, long before its own limit.
  EXPECT_LT(microsecondssince(c0), 15000000);
}

TEST(window_wait, below_a_millisecond_it_returns_at_once) {
  bool fired = false;
  QTimer::singleShot(50, [&fired] { fired = true; });
  platform::waitformessages(999);
  EXPECT_FALSE(fired);
  clock_unit::waitms(60);  // dispatches the timer on its way
  EXPECT_TRUE(fired);
}

TEST(window_wait, a_release_during_the_pause_is_handled_and_the_pause_stays_whole) {
  // Like the offset loop: a handler run from the wait clears the flag the
  // loop looks at; the wait still lasts its time by the counter.
  struct Case {
    int releaseafter;
    std::uint32_t pause;
  };
  const Case cases[] = {{10, 70}, {0, 20}, {30, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.releaseafter);
    bool held = true;
    QTimer::singleShot(c.releaseafter, [&held] { held = false; });
    const std::uint64_t c0 = clock_unit::readcycles();
    clock_unit::waitms(c.pause);
    EXPECT_GE(microsecondssince(c0), static_cast<std::int32_t>(c.pause * 1000));
    EXPECT_FALSE(held);
  }
}

}  // namespace
