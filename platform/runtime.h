// Checked arithmetic, the error classes and number formatting: what a
// range-checked build of the original language gave the program for free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the engine needs the 80-bit extended format for long double");

namespace platform {

// Base of every error the program raises; what() is the text the message box shows.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// An index outside its array's bounds, or a value narrowed to a type it does not fit.
class ERangeError : public Exception {
 public:
  ERangeError() : Exception("Range check error") {}
};

// Integer arithmetic whose result does not fit its type.
class EIntOverflow : public Exception {
 public:
  EIntOverflow() : Exception("Integer overflow") {}
};

[[noreturn]] void raiserange();
[[noreturn]] void raiseoverflow();

// A 1-based array of N elements: element 1 is the first, operator[] throws
// ERangeError for every index outside 1..N. There is no element 0.
template <typename T, std::size_t N>
class Array1 {
 public:
  template <typename I>
  T& operator[](I i) {
    if (i < 1 || static_cast<std::uint64_t>(i) > N) raiserange();
    return items_[static_cast<std::size_t>(i) - 1];
  }
  template <typename I>
  const T& operator[](I i) const {
    if (i < 1 || static_cast<std::uint64_t>(i) > N) raiserange();
    return items_[static_cast<std::size_t>(i) - 1];
  }
  static constexpr std::size_t size() { return N; }
  // Unchecked access for hot loops whose bounds are proven by their callers.
  T* data() { return items_; }
  const T* data() const { return items_; }

 private:
  T items_[N] = {};
};

// An array indexed Lo..Hi (inclusive); operator[] throws ERangeError outside it.
template <typename T, long Lo, long Hi>
class ArrayRange {
 public:
  template <typename I>
  T& operator[](I i) {
    if (static_cast<long long>(i) < Lo || static_cast<long long>(i) > Hi) raiserange();
    return items_[static_cast<std::size_t>(static_cast<long long>(i) - Lo)];
  }
  template <typename I>
  const T& operator[](I i) const {
    if (static_cast<long long>(i) < Lo || static_cast<long long>(i) > Hi) raiserange();
    return items_[static_cast<std::size_t>(static_cast<long long>(i) - Lo)];
  }

 private:
  T items_[Hi - Lo + 1] = {};
};

// v converted to integer type T; throws ERangeError when v does not fit T.
template <typename T, typename V>
T narrow(V v) {
  static_assert(std::is_integral<T>::value, "narrow targets an integer type");
  if constexpr (std::is_floating_point<V>::value) {
    if (!(v >= static_cast<V>(std::numeric_limits<T>::min()) &&
          v <= static_cast<V>(std::numeric_limits<T>::max())))
      raiserange();
    return static_cast<T>(v);
  } else {
    T out{};
    if (__builtin_add_overflow(v, 0, &out)) raiserange();
    return out;
  }
}

// v checked against the range lo..hi (both included); throws ERangeError outside.
template <typename T>
T rangecheck(T v, T lo, T hi) {
  if (v < lo || v > hi) raiserange();
  return v;
}

// a - b for signed 64-bit values; throws EIntOverflow when it does not fit.
inline std::int64_t sub64(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) raiseoverflow();
  return r;
}

// The process-wide decimal separator used by formatfloat; '.' unless changed.
extern char DecimalSeparator;

// v formatted with the pattern "##0.###": rounded to three decimals (half
// away from zero on the exact decimal value of v), at least one integer
// digit, no grouping, no trailing zeros in the decimals, no separator when
// no decimals remain, a leading '-' for a negative value; a negative value
// that rounds to zero shows as "0". NaN gives "NAN", infinities "INF"/"-INF".
std::string formatfloat(long double v);

// The shortest decimal text that reads back to the same single or double
// ("0.1", "-0", "1e+30"), with a '.' whatever the process locale says.
std::string shortesttext(float v);
std::string shortesttext(double v);

// The message pump the clock's busy wait calls: dispatch every queued
// message, then return. Until the window layer installs one it pumps nothing.
using PumpFunction = void (*)();
void setmessagepump(PumpFunction pump);  // nullptr restores the default
void processmessages();

// What the clock's wait does between its tests: block until a message
// arrives or maxmicroseconds have passed, whichever comes first (it may
// return earlier; it dispatches what arrived). Until the window layer
// installs one it sleeps for the whole time, there being no messages.
using WaitFunction = void (*)(std::uint32_t maxmicroseconds);
void setwaithook(WaitFunction wait);  // nullptr restores the default
void waitformessages(std::uint32_t maxmicroseconds);

}  // namespace platform
