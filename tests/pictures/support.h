// Shared helpers of the picture tests and benchmark: a geometry run through
// the real engine and recorded as the stepper records it, and PNG pixels
// read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/findings.h"
#include "engine/poly_unit.h"
#include "pictures/run.h"

namespace picturetest {

using poly_unit::fpoint;

// Loads pts into a fresh engine and runs steps offset steps, recording each
// into r; stops after the first refusal when untilrefused.
inline void rungeometry(pictures::geometryrun& r, const std::vector<fpoint>& pts, bool expand,
                        int steps, int line, int file = 0, bool untilrefused = false) {
  for (int i = 1; i <= poly_unit::maxpoints; ++i) {
    poly_unit::pointlist[i] = fpoint{0, 0};
    poly_unit::edgelist[i] = poly_unit::edgerec{0, 0, 0, 0, 0, 0};
  }
  for (std::size_t i = 0; i < pts.size(); ++i) poly_unit::pointlist[static_cast<int>(i) + 1] = pts[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(pts.size());
  poly_unit::edgecount = 0;
  poly_unit::polystatus = 0;
  poly_unit::isect_ok = 0;
  poly_unit::isect_s = poly_unit::isect_t = 0;
  r.start(file, line, expand, {poly_unit::pointlist.data(), poly_unit::pointcount});
  for (int k = 1; k <= steps; ++k) {
    poly_unit::offsetpolygon(expand);
    const std::string& text = poly_unit::resulttext();
    std::int64_t usecs = 0;
    const std::size_t at = text.find("time= ");
    if (at != std::string::npos) usecs = std::stoll(text.substr(at + 6));
    r.step(poly_unit::polystatus, usecs, {poly_unit::pointlist.data(), poly_unit::pointcount});
    if (untilrefused && poly_unit::polystatus != 0) break;
  }
  const bool refused = poly_unit::polystatus != 0 && r.steps > 0;
  r.finish(poly_unit::resulttext(), refused ? poly_unit::refusalwhere() : std::string(),
           refused ? poly_unit::findings() : std::vector<poly_unit::finding>());
}

struct image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, 4 bytes a pixel
  const std::uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)) * 4];
  }
};
// The PNG file's pixels as 8-bit RGBA on white; false when it cannot be read.
bool readpng(const std::string& path, image& out);

// The drawing's blue and red (clearly so, antialiased edges included).
inline bool blue(const std::uint8_t* p) { return p[2] > 160 && p[0] < 110 && p[1] < 110; }
inline bool red(const std::uint8_t* p) { return p[0] > 160 && p[1] < 110 && p[2] < 110; }

}  // namespace picturetest
