#include "platform/runtime.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <system_error>

namespace platform {

void raiserange() { throw ERangeError(); }
void raiseoverflow() { throw EIntOverflow(); }

char DecimalSeparator = '.';

std::string formatfloat(long double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  const bool negative = std::signbit(v);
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
