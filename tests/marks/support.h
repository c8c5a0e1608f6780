// What the tests of the marks, the message line's tooltip and the pictures
// share: a window test with a temporary folder and a replaced file dialog
// (the file tests' fixture), polygons that are refused for known reasons,
// and the drawing area read back from the window system.
#pragma once

#include <gtest/gtest.h>

#include <Qt>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/graphics.h"
#include "tests/files/files.h"
#include "tests/window/polygon.h"

namespace testmarks {

using poly_unit::fpoint;
using Points = testpolygon::Polygon;

// A closed bow tie: edges 2 and 4 cross at (1, 1), which the default
// origin puts on pixel (520, 360); edge 2 runs through pixel (540, 380),
// edge 4 through (540, 340); edge 1 lies on the x axis, unmarked.
extern const Points bowtie;
// A closed square whose corners 3 and 6 are one point (1, 1): refused as a
// repeated corner, the ring around pixel (520, 360).
extern const Points twice;
// A closed counter-clockwise square of side 2 around the origin: valid.
extern const Points square;

// The colour of the marks as a pixel word (0x00RRGGBB).
constexpr std::uint32_t red = 0xFF0000;
constexpr int width = 961;
constexpr int height = 801;
inline std::size_t at(int x, int y) {
  return static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
}

class MarksTest : public testfiles::FilesTest {
 public:
  // The window made again from nothing, as the next test would find it.
  void restart();
  // The polygon shown: slots set, plot redrawn, table written.
  static void show(const Points& p);
  // A click on an offset button: exactly one step.
  void onestep(forms::TSpeedButton* b);
  // A key pressed on the active window while the clear button has the focus.
  void keyon(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
  // Rests the pointer on (x, y) of c and waits for a tooltip the way the
  // platform brings one; true when one shows.
  bool hover(forms::TControl* c, int x, int y);
  // The drawing area as the window system shows it, as pixel words.
  static std::vector<std::uint32_t> onscreen();
  static std::vector<std::uint32_t> words(const graphics::TBitmap& b);
  // The pixels where a and b differ.
  static std::vector<std::size_t> differ(const std::vector<std::uint32_t>& a,
                                         const std::vector<std::uint32_t>& b);
};

}  // namespace testmarks
