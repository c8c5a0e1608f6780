// Hex WKB and EWKB: both byte orders, the types read, their flags, and every
// refusal at its byte.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "readers_support.h"
#include "stepper/wkb.h"

namespace {

using readerstest::wkbtext;
using stepper::readers::parsed;
using stepper::readers::readhexwkb;
using stepper::readers::textat;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
const std::vector<std::pair<double, double>> square = {{0, 0}, {4, 0}, {4, 4}, {0, 0}};
const std::vector<std::pair<double, double>> hole = {{1, 1}, {2, 1}, {2, 2}, {1, 1}};

parsed read(const std::string& hex, bool rings = false, long long maxpoints = 1LL << 24) {
  stepper::sourceoptions o;
  o.rings = rings;
  o.maxpoints = maxpoints;
  return readhexwkb(hex, textat{1, 1}, o);
}

TEST(wkb, well_known_points_in_both_byte_orders) {
  for (const char* hex : {"0101000000000000000000F03F0000000000000040",
                          "00000000013FF00000000000004000000000000000",
                          "0101000000000000000000f03f0000000000000040"}) {
    SCOPED_TRACE(hex);
    const parsed p = read(hex);
    ASSERT_TRUE(p.ok) << p.reason;
    ASSERT_EQ(p.parts.size(), 1u);
    ASSERT_EQ(p.parts[0].size(), 1u);
    EXPECT_EQ(p.parts[0][0].x, 1.0f);
    EXPECT_EQ(p.parts[0][0].y, 2.0f);
    EXPECT_FALSE(p.ring);
    EXPECT_FALSE(p.srid.has_value());
  }
}

TEST(wkb, geometries_read) {
  struct Case {
    const char* name;
    std::string hex;
    bool rings;
    std::vector<std::size_t> sizes;  // of each part
    bool ring;
    bool split;
  };
  const Case cases[] = {
      {"line", wkbtext().order(true).u32(2).points({{0, 0}, {1, 1}, {2, 0}}).hex(), false, {3}, false, false},
      {"closed line is a ring", wkbtext().order(false).u32(2).points(square).hex(), false, {4}, true, false},
      {"empty line", wkbtext().order(true).u32(2).u32(0).hex(), false, {0}, false, false},
      {"polygon big endian", wkbtext().order(false).u32(3).u32(1).points(square).hex(), false, {4}, true, false},
      {"empty polygon", wkbtext().order(true).u32(3).u32(0).hex(), false, {0}, false, false},
      {"empty point", wkbtext().order(true).u32(1).point(nan, nan).hex(), false, {0}, false, false},
      {"polygon with a hole, rings", wkbtext().order(true).u32(3).u32(2).points(square).points(hole).hex(), true,
       {4, 4}, true, true},
      {"multipolygon of mixed byte orders, rings",
       wkbtext().order(true).u32(6).u32(2)
           .order(false).u32(3).u32(2).points(square).points(hole)
           .order(true).u32(3).u32(1).points(hole).hex(),
       true, {4, 4, 4}, true, true},
      {"multipolygon of empty polygons, rings", wkbtext().order(true).u32(6).u32(1).order(true).u32(3).u32(0).hex(),
       true, {0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const parsed p = read(c.hex, c.rings);
    ASSERT_TRUE(p.ok) << p.reason << " at byte " << p.byte;
    std::vector<std::size_t> sizes;
    for (const auto& part : p.parts) sizes.push_back(part.size());
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(p.ring, c.ring);
    EXPECT_EQ(p.split, c.split);
  }
}

TEST(wkb, ewkb_srid_in_both_byte_orders) {
  const parsed little = read(wkbtext().order(true).u32(0x20000001u).u32(4326).point(1, 2).hex());
  ASSERT_TRUE(little.ok) << little.reason;
  EXPECT_EQ(little.srid, 4326);
  const parsed big = read(wkbtext().order(false).u32(0x20000003u).u32(3857).u32(1).points(square).hex());
  ASSERT_TRUE(big.ok) << big.reason;
  EXPECT_EQ(big.srid, 3857);
  EXPECT_EQ(big.parts[0].size(), 4u);
}

TEST(wkb, doubles_become_the_nearest_single) {
  const float above = std::nextafter(FLT_MAX, 0.0f);
  const parsed p = read(wkbtext().order(true).u32(2).points({{0.1, 1e-45}, {4000000.1, -0.0},
                                                              {static_cast<double>(FLT_MAX) * (1 + 1e-9), above}})
                            .hex());
  ASSERT_TRUE(p.ok) << p.reason;
  const auto& pts = p.parts[0];
  EXPECT_EQ(pts[0].x, 0.1f);
  EXPECT_EQ(pts[0].y, std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(pts[1].x, 4000000.0f);
  EXPECT_TRUE(std::signbit(pts[1].y));
  EXPECT_EQ(pts[2].x, FLT_MAX);
  EXPECT_EQ(pts[2].y, above);
}

TEST(wkb, refusals_at_their_byte) {
  struct Case {
    const char* name;
    std::string hex;
    bool rings;
    const char* reason;
    long long byte;
  };
  const Case cases[] = {
      {"byte order flag", "0201000000", false, "the byte order flag is neither 0 nor 1", 0},
      {"unknown type", wkbtext().order(true).u32(9).hex(), false, "unknown WKB geometry type 9", 1},
      {"type zero", wkbtext().order(false).u32(0).hex(), false, "unknown WKB geometry type 0", 1},
      {"z flag", wkbtext().order(true).u32(0x80000001u).point(1, 2).hex(), false,
       "Z and M coordinates are not supported", 1},
      {"m flag", wkbtext().order(true).u32(0x40000003u).hex(), false, "Z and M coordinates are not supported", 1},
      {"iso z", wkbtext().order(true).u32(1001).hex(), false, "Z and M coordinates are not supported", 1},
      {"iso zm polygon", wkbtext().order(false).u32(3003).hex(), false, "Z and M coordinates are not supported", 1},
      {"multipoint", wkbtext().order(true).u32(4).u32(0).hex(), true, "multi-part geometries are not supported", 1},
      {"collection", wkbtext().order(true).u32(7).u32(0).hex(), true, "multi-part geometries are not supported", 1},
      {"multipolygon without rings", wkbtext().order(true).u32(6).u32(0).hex(), false,
       "multi-part geometries are not supported", 1},
      {"holes without rings", wkbtext().order(true).u32(3).u32(2).points(square).points(hole).hex(), false,
       "a polygon with holes is not supported", 77},
      {"line inside a multipolygon", wkbtext().order(true).u32(6).u32(1).order(true).u32(2).u32(0).hex(), true,
       "a multipolygon holds only polygons", 10},
      {"srid inside a multipolygon",
       wkbtext().order(true).u32(6).u32(1).order(true).u32(0x20000003u).u32(4326).u32(0).hex(), true,
       "an SRID inside a multipolygon is not supported", 10},
      {"bad flag inside a multipolygon", wkbtext().order(true).u32(6).u32(1).byte(7).u32(3).u32(0).hex(), true,
       "the byte order flag is neither 0 nor 1", 9},
      {"cut short in the type", "0101", false, "the WKB is cut short", 2},
      {"cut short in a point", wkbtext().order(true).u32(1).f64(1).hex(), false, "the WKB is cut short", 13},
      {"nothing after the flag", "01", false, "the WKB is cut short", 1},
      {"point count beyond the bytes", wkbtext().order(true).u32(2).u32(3).point(0, 0).hex(), false,
       "the WKB is cut short", 25},
      {"huge point count", wkbtext().order(true).u32(2).u32(0xFFFFFFFFu).hex(), false,
       "the point list holds at most 16777216 points", 9},
      {"huge ring count", wkbtext().order(true).u32(3).u32(0xFFFFFFFFu).hex(), false, "the WKB is cut short", 9},
      {"huge polygon count", wkbtext().order(true).u32(6).u32(0x10000000u).hex(), true, "the WKB is cut short", 9},
      {"bytes after the geometry", wkbtext().order(true).u32(1).point(1, 2).byte(0).hex(), false,
       "unexpected bytes after the geometry", 21},
      {"ring not closed", wkbtext().order(true).u32(3).u32(1).points({{0, 0}, {4, 0}, {4, 4}, {0, 1}}).hex(), false,
       "the polygon ring is not closed", 61},
      {"ring of three", wkbtext().order(true).u32(3).u32(1).points({{0, 0}, {4, 0}, {0, 0}}).hex(), false,
       "a polygon ring needs at least 4 points", 9},
      {"line of one point", wkbtext().order(true).u32(2).points({{0, 0}}).hex(), false,
       "a line needs at least 2 points", 5},
      {"nan coordinate", wkbtext().order(true).u32(1).point(1, nan).hex(), false,
       "the coordinate is not a finite number", 13},
      {"infinite coordinate", wkbtext().order(true).u32(2).points({{0, 0}, {HUGE_VAL, 0}}).hex(), false,
       "the coordinate is not a finite number", 25},
      {"too large", wkbtext().order(true).u32(1).point(1e300, 0).hex(), false, "number too large for a single", 5},
      {"halfway to infinity", wkbtext().order(true).u32(1).point(0, -(FLT_MAX + std::ldexp(1.0, 103))).hex(), false,
       "number too large for a single", 13},
      {"too small", wkbtext().order(true).u32(1).point(1e-300, 0).hex(), false, "number too small for a single", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const parsed p = read(c.hex, c.rings);
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.reason, c.reason);
    EXPECT_EQ(p.byte, c.byte);
    // In a line the byte's first hex digit: two a byte.
    EXPECT_EQ(p.at.line, 1);
    EXPECT_EQ(p.at.column, 1 + 2 * c.byte);
  }
}

TEST(wkb, the_points_limit_counts_every_ring) {
  const std::string two = wkbtext().order(true).u32(3).u32(2).points(square).points(hole).hex();
  EXPECT_TRUE(read(two, true, 8).ok);
  const parsed p = read(two, true, 7);
  ASSERT_FALSE(p.ok);
  EXPECT_EQ(p.reason, "the point list holds at most 7 points");
  EXPECT_EQ(p.byte, 77 + 4 + 3 * 16);  // the hole's fourth point
}

TEST(wkb, hex_text_refusals_at_their_character) {
  struct Case {
    const char* name;
    const char* text;
    const char* reason;
    long long line, column;
  };
  const Case cases[] = {
      {"bad digit", "0101000000zz", "bad hex digit", 1, 11},
      {"blank inside", "  0101 000000", "bad hex digit", 1, 7},
      {"odd count", "010100000", "odd number of hex digits", 1, 9},
      {"blank text", "  \t ", "the text holds no geometry", 1, 5},
      {"on a later line", "\n  0201000000", "the byte order flag is neither 0 nor 1", 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const parsed p = readhexwkb(c.text, textat{1, 1}, {});
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.reason, c.reason);
    EXPECT_EQ(p.at.line, c.line);
    EXPECT_EQ(p.at.column, c.column);
  }
}

TEST(wkb, bytes_read_directly) {
  const unsigned char point[] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40};
  const parsed p = stepper::readers::readwkb(point, sizeof point, {});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.parts[0][0].x, 1.0f);
  const parsed cut = stepper::readers::readwkb(point, 0, {});
  ASSERT_FALSE(cut.ok);
  EXPECT_EQ(cut.byte, 0);
}

}  // namespace
