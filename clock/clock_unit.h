// Module clock_unit: the processor's time-stamp counter, calibrated once
// against the millisecond tick, and a busy wait that keeps the window alive.
//
// readcycles() returns ticks of the time-stamp counter, not necessarily
// processor cycles: on current x86-64 processors the counter runs at a
// constant rate whatever the core's clock does.
#pragma once

#include <cstdint>

namespace clock_unit {

// Counter ticks per microsecond: 2400 until calibrateclock has run.
extern std::uint16_t ticksperusec;

std::uint64_t readcycles();
// Unsigned 32-bit milliseconds since some fixed point (the system's tick counter).
std::uint32_t gettickcount();
void calibrateclock();
std::int32_t cyclestousec(std::int64_t d);
void waitms(std::uint32_t ms);

// The module's initialisation: calibrates the clock (at least half a second).
void initialization();

}  // namespace clock_unit
