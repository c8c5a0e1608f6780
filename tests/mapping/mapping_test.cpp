/*
 * Checks the conversions between drawing-area pixels and world units at 40 pixels per unit, the
 * snapping of a value to steps of 40, and the text form of a coordinate. The conversions read the
 * global origin, so tests assign originx and originy and then call them; the fixture restores both
 * around each test. Tables with results worked out by hand pin the rounding and the range limits,
 * and sweeps over pixels and ruler origins compare against double arithmetic, the inverse
 * conversion or the expected text layout. Results are compared exactly, without a tolerance,
 * because the rounding itself is under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/runtime.h"
#include "window/Unit1.h"

namespace {

using graphics::TPoint;
using platform::ERangeError;
using Unit1::coordtext;
using Unit1::originx;
using Unit1::originy;
using Unit1::pixeltoworldx;
using Unit1::pixeltoworldy;
using Unit1::pointtopixel;
using Unit1::snap40;
using Unit1::worldtopixelx;
using Unit1::worldtopixely;

// Every test starts and ends with the start-up origin.
class mapping : public ::testing::Test {
 protected:
  void SetUp() override {
    originx = 480;
    originy = 400;
    // The expected texts below are written with a point, so the global separator is set together
    // with the origin.
    platform::DecimalSeparator = '.';
  }
  // The origin is global to the process, so resetting it here keeps a moved origin from reaching
  // tests outside this fixture.
  void TearDown() override { SetUp(); }
};

// The origins the rulers can set: multiples of 40 within 40..920 and 40..760.
constexpr int minorigin = 40, maxoriginx = 920, maxoriginy = 760;

TEST_F(mapping, pixel_to_world_examples) {
  EXPECT_EQ(pixeltoworldx(480), 0.0f);
  EXPECT_EQ(pixeltoworldx(481), 0.025f);  // the single nearest to 0.025
  EXPECT_EQ(pixeltoworldx(500), 0.5f);
  // (0 - 480) / 40 = -12: the origin's column is subtracted before scaling.
  EXPECT_EQ(pixeltoworldx(0), -12.0f);
  EXPECT_EQ(pixeltoworldx(960), 12.0f);
  EXPECT_EQ(pixeltoworldy(400), 0.0f);
  EXPECT_EQ(pixeltoworldy(440), -1.0f);  // rows grow downwards, world y upwards
  EXPECT_EQ(pixeltoworldy(360), 1.0f);
  EXPECT_EQ(pixeltoworldy(0), 10.0f);
  // The origin is read at the call.
  originx = 40;
  originy = 760;
  EXPECT_EQ(pixeltoworldx(0), -1.0f);
  EXPECT_EQ(pixeltoworldx(40), 0.0f);
  EXPECT_EQ(pixeltoworldy(800), -1.0f);
  EXPECT_EQ(pixeltoworldy(0), 19.0f);
  // Extreme inputs: the difference is formed in 32 bits, it does not wrap.
  originx = 920;
  // -32768 - 920 = -33688, and -33688 / 40 = -842.2. Kept in 16 bits the difference would wrap to
  // 31848 and give 796.2.
  EXPECT_EQ(pixeltoworldx(-32768), -842.2f);
  originy = 40;
  EXPECT_EQ(pixeltoworldy(-32768), 820.2f);
}

// The extended-precision product rounded to single is, for every 16-bit
// input and every origin, the single nearest to the exact quotient, which
// is what a double computation gives too.
TEST_F(mapping, pixel_to_world_agrees_with_double_for_every_16_bit_input) {
  for (int o = minorigin; o <= maxoriginx; o += 40) {
    originx = static_cast<std::int16_t>(o);
    // Rows allow origins only up to 760, so for columns 800 to 920 the row origin stays at 760.
    originy = static_cast<std::int16_t>(std::min(o, maxoriginy));
    // The counter is an int because a 16-bit one could not pass 32767 to end the loop.
    for (int p = -32768; p <= 32767; ++p) {
      const auto px = static_cast<std::int16_t>(p);
      const float wantx = static_cast<float>(static_cast<double>(p - originx) * 0.025);
      const float wanty = static_cast<float>(static_cast<double>(originy - p) * 0.025);
      const float gotx = pixeltoworldx(px);
      const float goty = pixeltoworldy(px);
      if (gotx != wantx || goty != wanty ||
          gotx != static_cast<float>(static_cast<double>(p - originx) / 40.0)) {
        ADD_FAILURE() << "origin " << o << " pixel " << p << ": " << gotx << " vs " << wantx
                      << ", " << goty << " vs " << wanty;
        // Stopping at the first mismatch keeps one wrong formula from reporting a failure for each
        // of the 65536 inputs at every origin.
        return;
      }
    }
  }
}

TEST_F(mapping, world_to_pixel_rounds_half_to_even) {
  struct Case {
    const char* name;
    float x, y;
    std::int16_t px, py;
  };
  // The halves tell rounding to even from rounding up: 0.0625 * 40 + 480 = 482.5 must give 482,
  // where rounding up gives 483. As y is subtracted, the same value gives 397.5 and must go up to
  // 398.
  const Case cases[] = {
      {"origin", 0.0f, 0.0f, 480, 400},
      {"whole units", 1.0f, 1.0f, 520, 360},
      {"482.5 and 397.5 go to the even 482 and 398", 0.0625f, 0.0625f, 482, 398},
      {"487.5 and 392.5 go to the even 488 and 392", 0.1875f, 0.1875f, 488, 392},
      {"below a half rounds down", 0.06f, -0.06f, 482, 402},
      {"above a half rounds up", 0.065f, -0.065f, 483, 403},
      {"negative halves: 477.5 -> 478, 402.5 -> 402", -0.0625f, -0.0625f, 478, 402},
      {"a pixel's world value maps back to it", 0.025f, -0.025f, 481, 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(worldtopixelx(c.x), c.px);
    EXPECT_EQ(worldtopixely(c.y), c.py);
  }
}

// x * 40 + 480 leaves -32768..32767 only some 800 units out. Values that
// are multiples of 1/64 are exact in single, so each case lands exactly
// where its name says.
TEST_F(mapping, world_to_pixel_range_error_in_both_directions) {
  struct Case {
    const char* name;
    float v;
    // When false, the call must throw and px is not looked at.
    bool fits;
    std::int16_t px;
  };
  // One step of 1/64 is 0.625 pixel, so neighbouring numerators fall on either side of a limit:
  // 51659 / 64 * 40 + 480 = 32766.875 and 51660 / 64 * 40 + 480 = 32767.5. The limit applies to
  // the rounded value, which is why -32768.125 still fits.
  const Case xcases[] = {
      {"820 units right: 33280", 820.0f, false, 0},
      {"832 units left: -32800", -832.0f, false, 0},
      {"820 units left still fits: -32320", -820.0f, true, -32320},
      {"32766.875 rounds to 32767", 51659.0f / 64, true, 32767},
      {"32767.5 rounds to the even 32768: out", 51660.0f / 64, false, 0},
      {"-32767.5 rounds to the even -32768: in", -53196.0f / 64, true, -32768},
      {"-32768.125 rounds to -32768", -53197.0f / 64, true, -32768},
      {"-32768.75 rounds to -32769: out", -53198.0f / 64, false, 0},
      {"infinity", std::numeric_limits<float>::infinity(), false, 0},
      {"minus infinity", -std::numeric_limits<float>::infinity(), false, 0},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), false, 0},
      {"largest single", std::numeric_limits<float>::max(), false, 0},
  };
  for (const Case& c : xcases) {
    SCOPED_TRACE(c.name);
    if (c.fits) {
      EXPECT_EQ(worldtopixelx(c.v), c.px);
    } else {
      EXPECT_THROW(worldtopixelx(c.v), ERangeError);
    }
  }
  // y runs the other way: originy - y * 40.
  EXPECT_THROW(worldtopixely(-809.1875f), ERangeError);  // 32767.5 -> 32768
  EXPECT_EQ(worldtopixely(-809.171875f), 32767);
  EXPECT_THROW(worldtopixely(830.0f), ERangeError);  // -32800
  EXPECT_EQ(worldtopixely(829.1875f), -32768);  // -32767.5 -> -32768
  // EXPECT_THROW checks only the type, so the message text is read in a handler; a call that
  // returns normally is reported as a failure.
  try {
    worldtopixelx(820.0f);
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
}

TEST_F(mapping, point_to_pixel_converts_x_and_y) {
  TPoint p = pointtopixel({0.0f, 0.0f});
  EXPECT_EQ(p.X, 480);
  EXPECT_EQ(p.Y, 400);
  originx = 40;
  originy = 760;
  p = pointtopixel({0.0f, 0.0f});
  EXPECT_EQ(p.X, 40);
  EXPECT_EQ(p.Y, 760);
  // 2.5 * 40 + 40 = 140 and 760 + 1 * 40 = 800.
  p = pointtopixel({2.5f, -1.0f});
  EXPECT_EQ(p.X, 140);
  EXPECT_EQ(p.Y, 800);
  // Each of these two points has just one coordinate out of range, so a range check missing on
  // either axis shows up.
  EXPECT_THROW(pointtopixel({900.0f, 0.0f}), ERangeError);
  EXPECT_THROW(pointtopixel({0.0f, -900.0f}), ERangeError);
}

// Every pixel of the 16-bit range comes back to itself, for every origin.
TEST_F(mapping, world_value_of_a_pixel_maps_back_to_it) {
  for (int o = minorigin; o <= maxoriginx; o += 40) {
    originx = static_cast<std::int16_t>(o);
    originy = static_cast<std::int16_t>(std::min(o, maxoriginy));
    for (int p = -32768; p <= 32767; ++p) {
      const auto px = static_cast<std::int16_t>(p);
      // The round trip survives single precision: the largest magnitude is 842.2, where
      // neighbouring singles lie about 0.00006 apart, far less than half a pixel (0.0125 units).
      if (worldtopixelx(pixeltoworldx(px)) != p || worldtopixely(pixeltoworldy(px)) != p) {
        ADD_FAILURE() << "origin " << o << " pixel " << p;
        return;
      }
    }
  }
}

TEST_F(mapping, snap40_table) {
  struct Case {
    std::int16_t in, out;
  };
  // The results follow (v + 20) / 40 * 40 with division truncating towards zero. Hence -59 gives
  // -39 / 40 = 0, not the nearer -40, and 0 takes in everything from -59 to 19. For 32767 the sum
  // 32787 no longer fits in 16 bits.
  const Case cases[] = {
      {0, 0},       {19, 0},      {20, 40},     {59, 40},     {60, 80},   {480, 480},
      {499, 480},   {500, 520},   {939, 920},   {940, 960},   {-20, 0},   {-21, 0},
      {-59, 0},     {-60, -40},   {-99, -40},   {-100, -80},  {-32768, -32720},
      {32767, 32760}, {32747, 32760}, {32739, 32720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(snap40(c.in), c.out);
  }
  // From -20 upwards the result is the nearest multiple of 40, a half going up.
  for (int v = -20; v <= 32767; ++v) {
    const int s = snap40(static_cast<std::int16_t>(v));
    // The two bounds differ on purpose: 20 must go up to 40, a distance of exactly 20, but no
    // value may drop by 20. At -21 the result 0 is 21 away, so the sweep starts at -20.
    if (s % 40 != 0 || v - s >= 20 || s - v > 20) {
      ADD_FAILURE() << v << " -> " << s;
      return;
    }
  }
}

TEST_F(mapping, coordtext_lines_up_the_decimal_point) {
  struct Case {
    const char* name;
    float v;
    const char* text;
  };
  // The whole part, sign included, is padded to three places, and trailing zeros and a bare point
  // are dropped. A value that rounds to zero loses its sign.
  const Case cases[] = {
      {"zero", 0.0f, "  0"},
      {"minus zero", -0.0f, "  0"},
      {"quarter", 0.25f, "  0.25"},
      {"two digits", 12.5f, " 12.5"},
      {"negative below one", -0.025f, " -0.025"},
      {"negative whole", -12.0f, "-12"},
      {"negative with decimals", -12.5f, "-12.5"},
      {"three digits", 100.125f, "100.125"},
      {"longest negative", -99.9f, "-99.9"},
      {"three decimals at most", 1.23456f, "  1.235"},
      {"whole number", 7.0f, "  7"},
      {"largest that fits", 999.999f, "999.999"},
      {"rounds to -99.999", -99.9994f, "-99.999"},
      {"tiny negative rounds to 0", -0.0004f, "  0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(coordtext(c.v), c.text);
  }
}

TEST_F(mapping, coordtext_refuses_texts_with_four_places_before_the_point) {
  struct Case {
    const char* name;
    float v;
  };
  // The sign uses one of the three places, so positive values reach 999.999 but negative ones only
  // -99.999. Rounding counts first: 999.9996 is below 1000 yet is refused.
  const Case cases[] = {
      {"-100", -100.0f},
      {"1000", 1000.0f},
      {"-100.5", -100.5f},
      {"1234.5", 1234.5f},
      {"999.9996 rounds to 1000", 999.9996f},
      {"-99.9996 rounds to -100", -99.9996f},
      {"minus infinity", -std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Catching by hand lets a failure print the text that was wrongly returned.
    try {
      const std::string s = coordtext(c.v);
      ADD_FAILURE() << "gave \"" << s << "\"";
    } catch (const ERangeError& e) {
      EXPECT_STREQ(e.what(), "Range check error");
    }
  }
}

// Snapped pointer positions (every 10 pixels) are multiples of 0.25 world
// units: their text has at most two decimals, reads back as the exact
// value, and keeps its point in column 4 (a whole number ends in column 3).
TEST_F(mapping, coordtext_of_every_snapped_pointer_position) {
  auto check = [](float v, int pixel, int origin) -> bool {
    const std::string s = coordtext(v);
    const std::size_t dot = s.find('.');
    // find counts from 0, so index 3 is column 4; \"  0.25\" has its point there, while \"  7\"
    // has none and must be 3 long.
    const bool aligned = dot == std::string::npos ? s.size() == 3 : dot == 3;
    const bool twodecimals = dot == std::string::npos || s.size() - dot - 1 <= 2;
    // Quarters are exact in binary, so equality is the right test; stod skips the leading spaces.
    const bool exact = std::stod(s) == static_cast<double>(v);
    if (aligned && twodecimals && exact) return true;
    ADD_FAILURE() << "origin " << origin << " pixel " << pixel << ": \"" << s << "\"";
    return false;
  };
  for (int o = minorigin; o <= maxoriginx; o += 40) {
    originx = static_cast<std::int16_t>(o);
    originy = static_cast<std::int16_t>(std::min(o, maxoriginy));
    // Columns give at most (960 - 40) / 40 = 23 and at least (0 - 920) / 40 = -23, so even with a
    // sign the whole part fits its three places.
    for (int p = 0; p <= 960; p += 10)
      if (!check(pixeltoworldx(static_cast<std::int16_t>(p)), p, o)) return;
    for (int p = 0; p <= 800; p += 10)
      if (!check(pixeltoworldy(static_cast<std::int16_t>(p)), p, o)) return;
  }
}

}  // namespace
