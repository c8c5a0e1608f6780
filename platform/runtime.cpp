#include "platform/runtime.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <ctime>
#include <system_error>

namespace platform {

void raiserange() { throw ERangeError(); }
void raiseoverflow() { throw EIntOverflow(); }

char DecimalSeparator = '.';

namespace {

// The text of n thousandths: "12.5" for 12500, "0" for none.
std::string thousandthstext(bool negative, std::uint64_t n) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n / 1000);
  std::string out;
  out.reserve(static_cast<std::size_t>(r.ptr - buf) + 6);
  if (negative && n != 0) out += '-';
  out.append(buf, r.ptr);
  unsigned f = static_cast<unsigned>(n % 1000);
  if (f != 0) {
    char d[3] = {static_cast<char>('0' + f / 100), static_cast<char>('0' + f / 10 % 10),
                 static_cast<char>('0' + f % 10)};
    std::size_t len = 3;
    while (d[len - 1] == '0') --len;
    out += DecimalSeparator;
    out.append(d, len);
  }
  return out;
}

// Below this, a value's thousandths fit in 63 bits.
constexpr long double fastlimit = 9.2e15L;

}  // namespace

std::string formatfloat(long double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  const bool negative = std::signbit(v);
  // Singles (24 significant bits) and whole numbers below the limit: a
  // thousand times the value is exact in extended (at most 34 significant
  // bits, or a whole number below 2^63), so rounding it half away from
  // zero decides exactly, like the decimal digits below would.
  const long double a = negative ? -v : v;
  if (a < fastlimit &&
      (static_cast<long double>(static_cast<float>(a)) == a || std::trunc(a) == a))
    return thousandthstext(negative, static_cast<std::uint64_t>(std::round(a * 1000.0L)));
  // The exact decimal expansion of a long double has at most 16445 fraction
  // digits, but the rounding to three decimals only needs the first four and
  // whether anything non-zero follows; 64 digits decide every tie exactly
  // for the values this program formats (singles and small extended values)
  // and otherwise err only in the 64th place. to_chars writes them with a
  // '.' whatever the process locale says (the toolkit sets the C library's
  // locale from the user's environment), correctly rounded like printf.
  char buf[6000];
  const auto [end, err] =
      std::to_chars(buf, buf + sizeof buf, negative ? -v : v, std::chars_format::fixed, 64);
  if (err != std::errc()) return "OVERFLOW";
  std::string s(buf, end);
  const std::size_t dot = s.find('.');
  std::string intpart = s.substr(0, dot);
  std::string frac = s.substr(dot + 1, 3);
  const char fourth = s[dot + 4];
  if (fourth >= '5') {  // half away from zero
    std::string digits = intpart + frac;
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0) {
      if (digits[static_cast<std::size_t>(i)] == '9') {
        digits[static_cast<std::size_t>(i)] = '0';
        --i;
      } else {
        ++digits[static_cast<std::size_t>(i)];
        break;
      }
    }
    if (i < 0) digits.insert(digits.begin(), '1');
    intpart = digits.substr(0, digits.size() - 3);
    frac = digits.substr(digits.size() - 3);
  }
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string out = intpart;
  if (!frac.empty()) {
    out += DecimalSeparator;
    out += frac;
  }
  if (negative && out != "0") out.insert(out.begin(), '-');
  return out;
}

namespace {
template <typename T>
std::string shortest(T v) {
  // The longest, "-2.2250738585072014e-308", has 24 characters.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
}  // namespace

std::string shortesttext(float v) { return shortest(v); }
std::string shortesttext(double v) { return shortest(v); }

namespace {
void nopump() {}
PumpFunction currentpump = &nopump;
}  // namespace

void setmessagepump(PumpFunction pump) { currentpump = pump ? pump : &nopump; }
void processmessages() { currentpump(); }

namespace {
void sleepfor(std::uint32_t maxmicroseconds) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(maxmicroseconds / 1000000u);
  ts.tv_nsec = static_cast<long>(maxmicroseconds % 1000000u) * 1000L;
  // A signal ends the sleep early, which the caller allows for.
  clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, nullptr);
}
WaitFunction currentwait = &sleepfor;
}  // namespace

void setwaithook(WaitFunction wait) { currentwait = wait ? wait : &sleepfor; }
void waitformessages(std::uint32_t maxmicroseconds) { currentwait(maxmicroseconds); }

}  // namespace platform
