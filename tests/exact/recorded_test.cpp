// The step error and drift of random rings of 3 to 2000 corners against the
// figures the whole-array computation (every true corner held at once, then
// the scale, then the errors) gave for them, recorded at commit 155a06c with
// the generator of randomrings.h, seed 20270103: the measure must stay the
// same to the bit however it is computed. The table holds OK steps and
// refused ones (a refused step leaves the ring as it was), rings whose
// corners coincide (nothing to measure), a corner that is no number ("inf"),
// exactly parallel corners, both turns, three distances and scales from 0.05
// to 4e6.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "exact/steperror.h"
#include "tests/exact/randomrings.h"

namespace exacttest {
namespace {

struct recorded {
  int index;
  int code, finalcode;  // the engine's codes of the first and the last step
  bool stepok;
  double stepulps;
  const char* steptext;
  int stepcorner;
  bool driftok;
  double driftulps;
  const char* drifttext;
  int driftcorner;
};

// Printed with %a from the measure of the code before the change.
const recorded table[] = {
      {0, 0, 0, true, 0x1.03b635c136b59p+0, "1.02", 2, true, 0x1.c19150a1d2106p-1, "0.88", 2},  // n 3 expand x3 "1.5"
      {1, 0, 0, true, 0x0p+0, "0.00", 1, true, 0x0p+0, "0.00", 1},  // n 4 expand x3 "1.5"
      {2, 0, 0, true, 0x1.3732588382aefp+1, "2.44", 2, true, 0x1.7210a96b9f5ffp+0, "1.45", 1},  // n 5 shrink x2 "1.5"
      {3, 0, 5, true, 0x1.3972df6f84cbbp+1, "2.45", 12, true, 0x1.015daa6112707p+22, "4216682.60", 19},  // n 40 shrink x4 "1.5"
      {4, 0, 0, true, 0x1.ccccccccccccdp-1, "0.90", 998, true, 0x1.999999999999ap-2, "0.40", 1},  // n 2000 expand x4 ""
      {5, 0, 0, true, 0x1.0df991af3d253p+3, "8.44", 608, true, 0x1.0df991af3d253p+3, "8.44", 608},  // n 968 expand x1 ""
      {6, 0, 5, true, 0x1.504a5607f02a3p+8, "336.30", 1629, true, 0x1.7c09c33c67337p+21, "3113272.41", 1407},  // n 1907 expand x2 "0.1"
      {7, 0, 0, true, 0x1.999999999999ap-4, "0.10", 1, true, 0x1.999999999999ap-4, "0.10", 1},  // n 1652 expand x1 ""
      {8, 0, 0, true, 0x1.99f884104fa12p+7, "204.99", 828, true, 0x1.99f884104fa12p+8, "409.98", 828},  // n 1341 expand x2 ""
      {9, 6, 6, true, 0x1.db860997c596ep+10, "1902.10", 131, true, 0x1.db860997c596ep+10, "1902.10", 131},  // n 141 shrink x1 ""
      {10, 0, 0, true, 0x1p+0, "1.00", 814, true, 0x1.999999999999ap-1, "0.80", 336},  // n 1337 shrink x4 ""
      {11, 4, 4, false, 0x0p+0, "", 0, false, 0x0p+0, "", 0},  // n 1030 shrink x4 ""
      {12, 0, 0, true, 0x1.5c0651b2d84f5p+5, "43.51", 729, true, 0x1.5c0651b2d84f5p+5, "43.51", 729},  // n 900 shrink x1 ""
      {13, 0, 0, true, 0x0p+0, "0.00", 1, true, 0x0p+0, "0.00", 1},  // n 1882 expand x2 "1.5"
      {14, 0, 5, true, 0x1.10103ca869fc8p+11, "2176.51", 686, true, 0x1.a165a756dabap+21, "3419316.92", 305},  // n 1212 shrink x2 "0.1"
      {15, 0, 5, true, 0x1.57506479b4fc1p+8, "343.32", 37, true, 0x1.7d778bac749bep+18, "390622.19", 292},  // n 664 expand x2 "1.5"
      {16, 0, 0, true, 0x1.6666666666667p+1, "2.80", 889, true, 0x1.999999999999ap-1, "0.80", 318},  // n 1265 shrink x4 ""
      {17, 0, 5, true, INFINITY, "inf", 52, true, 0x1.7d462c064a31ap+20, "1561698.76", 238},  // n 1257 expand x3 "1.5"
      {18, 4, 4, false, 0x0p+0, "", 0, false, 0x0p+0, "", 0},  // n 1009 shrink x2 ""
      {19, 0, 0, true, 0x1.8p+0, "1.50", 198, true, 0x1.3333333333334p+0, "1.20", 155},  // n 614 shrink x3 ""
      {20, 6, 6, true, 0x1.3de6b871d74abp+23, "10416988.23", 60, true, 0x1.3de6b871d74abp+23, "10416988.23", 60},  // n 265 shrink x2 ""
      {21, 4, 4, false, 0x0p+0, "", 0, false, 0x0p+0, "", 0},  // n 1124 shrink x1 ""
      {22, 0, 5, true, 0x0p+0, "0.00", 1, true, 0x1.8p+16, "98304.00", 1},  // n 1698 shrink x3 "1.5"
      {23, 0, 5, true, 0x1.c1941e918f448p+10, "1798.32", 381, true, 0x1.8df8e43a63047p+21, "3260188.53", 567},  // n 739 shrink x4 ""
      {24, 0, 5, true, 0x1.8086c314e9d45p+14, "24609.70", 1595, true, 0x1.4a85de59c5a05p+21, "2707643.80", 931},  // n 1725 shrink x2 ""
      {25, 0, 0, true, 0x1.999999999999ap-3, "0.20", 409, true, 0x1.999999999999ap-3, "0.20", 409},  // n 1629 expand x1 ""
      {26, 0, 0, true, 0x1.e51e76e3da7bdp+1, "3.79", 111, true, 0x1.e51e76e3da7bdp+3, "15.16", 111},  // n 658 expand x4 ""
      {27, 0, 0, true, 0x1.254295523dafp+3, "9.17", 8, true, 0x1.0a852aa47b5dfp+3, "8.33", 8},  // n 10 shrink x2 ""
      {28, 0, 0, true, 0x1p+0, "1.00", 245, true, 0x1.999999999999ap-3, "0.20", 118},  // n 467 shrink x1 ""
      {29, 0, 5, true, 0x1.c488f0b6d6fcfp+9, "905.07", 770, true, 0x1.1f4d2e03e0fc5p+21, "2353573.76", 1143},  // n 1453 expand x2 ""
};

poly_unit::cornerspan spanof(const std::vector<poly_unit::fpoint>& p) {
  return {p.data(), static_cast<std::uint32_t>(p.size())};
}

TEST(recorded_measures, random_rings_measure_as_they_always_did) {
  ringmaker maker(20270103);
  for (const recorded& c : table) {
    const steppedring r = maker.make(c.index);
    SCOPED_TRACE("ring " + std::to_string(c.index) + " of " +
                 std::to_string(r.before.size() - 1) + " corners");
    ASSERT_EQ(r.code, c.code);
    ASSERT_EQ(r.finalcode, c.finalcode);
    exact::measure s, d;
    ASSERT_EQ(exact::steperror(spanof(r.before), spanof(r.after), r.expand, s, r.distance),
              c.stepok);
    if (c.stepok) {
      EXPECT_EQ(s.ulps, c.stepulps);
      EXPECT_EQ(s.text, c.steptext);
      EXPECT_EQ(s.corner, c.stepcorner);
    }
    ASSERT_EQ(exact::drift(spanof(r.before), spanof(r.final), r.expand, r.steps, d, r.distance),
              c.driftok);
    if (c.driftok) {
      EXPECT_EQ(d.ulps, c.driftulps);
      EXPECT_EQ(d.text, c.drifttext);
      EXPECT_EQ(d.corner, c.driftcorner);
    }
    // The window's lists of up to 40 points give the same figures.
    if (r.before.size() <= static_cast<std::size_t>(poly_unit::maxpoints)) {
      exact::measure w;
      ASSERT_EQ(exact::steperror(r.before.data(), r.after.data(),
                                 static_cast<int>(r.before.size()), r.expand, w, r.distance),
                c.stepok);
      if (c.stepok) {
        EXPECT_EQ(w.ulps, c.stepulps);
        EXPECT_EQ(w.text, c.steptext);
        EXPECT_EQ(w.corner, c.stepcorner);
      }
    }
  }
}

}  // namespace
}  // namespace exacttest
