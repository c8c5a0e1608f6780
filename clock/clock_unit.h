// Module clock_unit: the processor's time-stamp counter, calibrated once
// against the millisecond tick, and a wait that keeps the window alive.
//
// readcycles() returns ticks of the time-stamp counter, not necessarily
// processor cycles: on current x86-64 processors the counter runs at a
// constant rate whatever the core's clock does. The counter is read on
// whatever core the thread runs on; no fence is placed around the read.
//
// Start-up (initialization) and a calibration that cannot serve:
// calibrateclock() itself is strict: its quotient, truncated toward zero,
// goes through the range test 0..65535 and raises the range error outside
// it (ticksperusec then keeps its previous value); a counter difference that
// does not fit 64 bits raises the overflow error. initialization() runs it
// and guarantees a positive ticksperusec afterwards, so that cyclestousec
// never divides by zero:
//   quotient above 65535            -> 65535 (the nearest usable value)
//   quotient from 0 to below 1      -> 1     (the nearest usable value)
//   any negative quotient (the counter ran backwards, also by less than
//   one tick per microsecond), counter difference overflowed, or no number
//                                   -> the initial 2400
// The millisecond counter may pass its 32-bit limit during the measurement:
// elapsed is the unsigned 32-bit difference m1 - m0, so it stays correct
// across the wrap.
#pragma once

#include <cstdint>

namespace clock_unit {

// Counter ticks per microsecond: 2400 until calibrateclock has run.
extern std::uint16_t ticksperusec;

// The quotient (c1 - c0) / (elapsed * 1000) of the last calibrateclock, before
// truncation; NaN until a calibration has measured one.
extern long double calibrationquotient;

std::uint64_t readcycles();
// Unsigned 32-bit milliseconds since some fixed point (the system's tick counter).
std::uint32_t gettickcount();
void calibrateclock();
std::int32_t cyclestousec(std::int64_t d);
// Pumps the window's messages until at least ms milliseconds have passed
// by the counter: at least once, also for 0 ms; it ends at the first test
// after which cyclestousec of the elapsed ticks reaches ms * 1000. Between
// tests it sleeps until the next message arrives or until shortly before
// the deadline (platform::waitformessages), then spins the last stretch,
// so a held button costs little processor time and the pause stays exact.
// Under scripted counter sources it never sleeps. Nested calls are
// independent: each has its own start reading.
void waitms(std::uint32_t ms);

// The module's initialisation: calibrates the clock (at least half a second).
void initialization();

// The stepper's calibration: the counter against the monotonic clock's
// nanoseconds over 40 ms, each end read between two counter readings that
// lie close together, so that its quotient agrees with the half-second
// calibration to well within 0.1 %. Truncated and
// range-tested like calibrateclock; calibrationquotient holds its quotient.
// The end is decided by the monotonic clock, whatever the counter does.
void quickcalibration();
// quickcalibration with initialization's fallbacks: afterwards ticksperusec
// is positive. A command-line program calls this instead of initialization.
void stepperinitialization();

// How long quickcalibration measures.
constexpr std::uint64_t quickmeasurens = 40000000;

// Test seam: replaces the counter and the millisecond tick that readcycles,
// gettickcount and everything built on them read; nullptr restores the
// real source (the time-stamp counter, CLOCK_MONOTONIC in milliseconds).
using CycleSource = std::uint64_t (*)();
using TickSource = std::uint32_t (*)();
void setclocksources(CycleSource cycles, TickSource ticks);
// The same for the monotonic clock's nanoseconds that quickcalibration reads.
using NanoSource = std::uint64_t (*)();
void setnanosource(NanoSource nanos);

}  // namespace clock_unit
