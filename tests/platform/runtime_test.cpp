/*
 * Pins down the edges of the platform runtime: one-based and ranged arrays, narrowing, checked
 * 64-bit subtraction, number formatting and the message pump. Formatting is tested twice, first
 * against a table of fixed texts, then against exacttext, which rounds the exact decimal digits on
 * its own and serves as the reference for over a million values. The decimal separator and the
 * installed pump are global state, so the tests that change them put them back. The comparison
 * with exacttext relies on that, since it writes a point.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::ERangeError;
using platform::EIntOverflow;

TEST(runtime, errors_carry_their_texts) {
  try {
    platform::raiserange();
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
  try {
    platform::raiseoverflow();
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Integer overflow");
  }
  // The try blocks above also pass when nothing is thrown; these two lines demand the throw and
  // its type.
  EXPECT_THROW(platform::raiserange(), ERangeError);
  EXPECT_THROW(platform::raiseoverflow(), EIntOverflow);
}

TEST(runtime, array1_is_one_based_and_bounds_checked) {
  platform::Array1<int, 40> a;
  a[1] = 7;
  a[40] = 9;
  EXPECT_EQ(a.data()[0], 7);
  EXPECT_EQ(a.data()[39], 9);
  EXPECT_THROW(a[0], ERangeError);
  EXPECT_THROW(a[41], ERangeError);
  EXPECT_THROW(a[-1], ERangeError);
  EXPECT_THROW(a[std::uint64_t{1} << 40], ERangeError);
  const auto& c = a;
  EXPECT_EQ(c[40], 9);
  EXPECT_THROW(c[0], ERangeError);

  // Both bounds are inclusive: 0 to 5 gives six elements, so 5 is valid and 6 is not.
  platform::ArrayRange<int, 0, 5> r;
  r[0] = 1;
  r[5] = 2;
  EXPECT_THROW(r[6], ERangeError);
  EXPECT_THROW(r[-1], ERangeError);
}

TEST(runtime, narrow_refuses_values_outside_the_target) {
  EXPECT_EQ(platform::narrow<std::int16_t>(32767), 32767);
  EXPECT_EQ(platform::narrow<std::int16_t>(-32768), -32768);
  EXPECT_THROW(platform::narrow<std::int16_t>(32768), ERangeError);
  EXPECT_THROW(platform::narrow<std::int16_t>(-32769), ERangeError);
  EXPECT_EQ(platform::narrow<std::uint8_t>(255), 255);
  // A plain cast would turn -1 into 255, and 65536 below into 0; both must be refused, not
  // wrapped.
  EXPECT_THROW(platform::narrow<std::uint8_t>(-1), ERangeError);
  EXPECT_THROW(platform::narrow<std::uint16_t>(std::int64_t{65536}), ERangeError);
  EXPECT_EQ(platform::narrow<std::uint16_t>(65535.0L), 65535);
  EXPECT_THROW(platform::narrow<std::uint16_t>(65536.0L), ERangeError);
  // NaN compares false with both limits, so a test of the form "below low or above high" would let
  // it through.
  EXPECT_THROW(platform::narrow<std::int32_t>(std::numeric_limits<long double>::quiet_NaN()),
               ERangeError);
  EXPECT_THROW(platform::narrow<std::int32_t>(2147483648.0L), ERangeError);
  EXPECT_EQ(platform::narrow<std::int32_t>(-2147483648.0L), INT32_MIN);
}

TEST(runtime, checked_integer_arithmetic) {
  EXPECT_EQ(platform::sub64(5, 7), -2);
  EXPECT_EQ(platform::sub64(INT64_MAX, 0), INT64_MAX);
  EXPECT_THROW(platform::sub64(INT64_MIN, 1), EIntOverflow);
  EXPECT_THROW(platform::sub64(INT64_MAX, -1), EIntOverflow);
  // The true result is 2^63, one more than INT64_MAX, although neither operand looks extreme from
  // the left.
  EXPECT_THROW(platform::sub64(0, INT64_MIN), EIntOverflow);
}

TEST(runtime, formatfloat_follows_the_pattern) {
  struct Case {
    long double v;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},          {0.25L, "0.25"},       {12.5L, "12.5"},
      {-0.025L, "-0.025"}, {-12, "-12"},        {-12.5L, "-12.5"},
      {100.125L, "100.125"}, {-100, "-100"},     {1000, "1000"},
      {37, "37"},        {123456789, "123456789"}, {0.0004L, "0"},
      {-0.0004L, "0"},   {0.9996L, "1"},        {9.9995L, "10"},
      {1.0625L, "1.063"}, {-1.0625L, "-1.063"},  {0.1L, "0.1"},
      {static_cast<float>(0.025), "0.025"},      {-0.0L, "0"},
      {2.0604L, "2.06"}, {1e20L, "100000000000000000000"},
      // Exact ties at the fourth decimal go away from zero; singles just
      // either side of one (exact values checked with Python's Decimal:
      // 999.9995f is 999.99951171875, -99.9995f is -99.99949645996...,
      // 0.0005f is 0.00050000002..., 1.0005f is 1.00049996...).
      {0.3125L, "0.313"}, {-2.4375L, "-2.438"},
      {999.9995f, "1000"}, {-99.9995f, "-99.999"},
      {0.0005f, "0.001"}, {1.0005f, "1"},
      {1e-4940L, "0"},
  };
  for (const Case& c : cases) {
    // The cast serves the failure message only; 1e-4940L is traced as 0 because a double cannot
    // hold it.
    SCOPED_TRACE(static_cast<double>(c.v));
    EXPECT_EQ(platform::formatfloat(c.v), c.text);
  }
  EXPECT_EQ(platform::formatfloat(std::numeric_limits<long double>::infinity()), "INF");
  EXPECT_EQ(platform::formatfloat(-std::numeric_limits<long double>::infinity()), "-INF");
  EXPECT_EQ(platform::formatfloat(std::numeric_limits<long double>::quiet_NaN()), "NAN");
  // The widest finite value still fits: all 4933 integer digits, no point.
  const std::string widest = platform::formatfloat(std::numeric_limits<long double>::max());
  EXPECT_EQ(widest.size(), 4933u);
  // These leading digits belong to the 80-bit extended format; a long double of another format has
  // a different maximum and fails here.
  EXPECT_EQ(widest.substr(0, 25), "1189731495357231765021263");
}

// The pattern worked out on the exact decimal expansion, digit by digit: a
// single has at most 149 fraction digits and a whole number none, so 160
// decide every case.
std::string exacttext(long double v) {
  // signbit also reports -0.0 as negative. From here on the digits are those of the magnitude, so
  // rounding up moves away from zero for both signs.
  const bool negative = std::signbit(v);
  // Beside the point and 160 decimals there is room for 239 integer digits; the largest single
  // needs 39. The value must be finite, as infinity and NaN print no point to search for.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, negative ? -v : v, std::chars_format::fixed, 160);
  const std::string s(buf, r.ptr);
  const std::size_t dot = s.find('.');
  // The value in thousandths as a digit string: 1.0625 gives "1062", its fourth decimal 5 makes
  // that "1063", and the split below yields "1.063".
  std::string digits = s.substr(0, dot) + s.substr(dot + 1, 3);
  if (s[dot + 4] >= '5') {
    int i = static_cast<int>(digits.size()) - 1;
    // Carries through trailing nines. 999.9995f has the digits "999999" and rounds up: all turn to
    // 0, a 1 goes in front, and "1000000" becomes "1000" once the empty decimals are dropped.
    for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
    if (i < 0) digits.insert(digits.begin(), '1');
    else ++digits[static_cast<std::size_t>(i)];
  }
  std::string out = digits.substr(0, digits.size() - 3);
  std::string frac = digits.substr(digits.size() - 3);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) out += "." + frac;
  // The sign is decided on the rounded text, so -0.0004 gives "0" and not "-0".
  if (negative && out != "0") out.insert(out.begin(), '-');
  return out;
}

float singleofbits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Singles of every size and whole numbers, also either side of the largest
// value whose thousandths fit in 64 bits, against the exact expansion.
TEST(runtime, formatfloat_matches_the_exact_expansion) {
  std::vector<long double> values;
  for (int k = -40000; k <= 40000; ++k) values.push_back(k / 16.0L);  // every tie k/16
  // Odd k aim at a tie, but the cast to single usually lands slightly to one side of it; 125/2000
  // = 0.0625 is one that stays exact.
  for (int k = -3000; k <= 3000; ++k) values.push_back(static_cast<float>(k / 2000.0L));
  // Times 1000, the second value lies just below 2^63 and the third just below 2^64, where scaled
  // 64-bit integers run out.
  for (long double big : {9.2e15L, 9.223372036854775e15L, 1.8446744073709551e16L, 1e15L}) {
    values.push_back(big);
    values.push_back(-big);
    float f = static_cast<float>(big);
    for (int k = 0; k < 20; ++k, f = std::nextafter(f, 0.0f)) values.push_back(f);
    f = static_cast<float>(big);
    for (int k = 0; k < 20; ++k, f = std::nextafter(f, 1e30f)) values.push_back(-f);
    long double w = std::trunc(big);
    // Singles near 9.2e15 are 2^30 apart, so the steps of one and the halves are taken in long
    // double.
    for (int k = -20; k <= 20; ++k) values.push_back(w + k);
    for (int k = -20; k <= 20; ++k) values.push_back(w + k + 0.5L);  // not a single, not whole
  }
  for (std::uint32_t bits = 0; bits < 64; ++bits) {  // the smallest subnormals, both signs
    values.push_back(singleofbits(bits));
    values.push_back(singleofbits(bits | 0x80000000u));
  }
  values.push_back(-0.0L);
  values.push_back(static_cast<long double>(std::numeric_limits<float>::max()));
  values.push_back(-static_cast<long double>(std::numeric_limits<float>::max()));
  // The fixed seed repeats the same bit patterns on each run. The draws below share this
  // generator, so adding or reordering one changes those after it.
  std::mt19937 gen(20261222);
  for (int k = 0; k < 1000000; ++k) {
    const float f = singleofbits(static_cast<std::uint32_t>(gen()));
    // Patterns with all exponent bits set are infinities or NaN, which exacttext cannot take.
    if (std::isfinite(f)) values.push_back(f);
  }
  // Random bits spread over all exponents and seldom hit sizes where the decimals matter; this
  // range fills that gap.
  std::uniform_real_distribution<float> near(-20000.0f, 20000.0f);
  for (int k = 0; k < 1000000; ++k) values.push_back(near(gen));
  std::uniform_int_distribution<std::int64_t> whole(-(std::int64_t{1} << 62), std::int64_t{1} << 62);
  for (int k = 0; k < 100000; ++k) values.push_back(static_cast<long double>(whole(gen)));
  int wrong = 0;
  for (long double v : values) {
    const std::string want = exacttext(v);
    const std::string got = platform::formatfloat(v);
    // Every mismatch is counted but only the first ten are printed, so a broken formatter does not
    // flood the log.
    if (got != want && ++wrong <= 10)
      ADD_FAILURE() << "value " << static_cast<double>(v) << ": got " << got << ", want " << want;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(runtime, formatfloat_uses_the_decimal_separator) {
  platform::DecimalSeparator = ',';
  EXPECT_EQ(platform::formatfloat(12.5L), "12,5");
  // A failed EXPECT does not leave the test, so the separator is restored even after a mismatch
  // above.
  platform::DecimalSeparator = '.';
  EXPECT_EQ(platform::formatfloat(12.5L), "12.5");
}

int pumped = 0;
void countingpump() { ++pumped; }

TEST(runtime, message_pump_defaults_to_nothing_and_can_be_installed) {
  // The counter outlives the test, so a repeated run in one process would otherwise start from 1.
  pumped = 0;
  platform::processmessages();
  EXPECT_EQ(pumped, 0);
  platform::setmessagepump(&countingpump);
  platform::processmessages();
  EXPECT_EQ(pumped, 1);
  // Null takes the pump out again: the next call must leave the count at 1, and later tests start
  // without a pump.
  platform::setmessagepump(nullptr);
  platform::processmessages();
  EXPECT_EQ(pumped, 1);
}

}  // namespace
