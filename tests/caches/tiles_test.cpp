// The raster's tile stamps: a same-place copy passes over the tiles its
// target is known to hold already. After random drawing on every surface,
// each such copy must leave exactly what a plain copy leaves, bit for bit:
// the source's pixels inside the area, the old pixels outside, and every
// changed pixel inside the parts it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace {

using graphics::Rect;
using graphics::TBitmap;
using graphics::TColor;
using graphics::TRect;

// Tests same-place copies between bitmaps against a prediction made pixel by pixel. randomdrawing
// owns three surfaces and one random generator; the first test calls step thousands of times, and
// about a third of the steps are checked copies while the rest change the surfaces in between, so
// that what is known about equal tiles can go stale. The second test works on two plain bitmaps
// and pins down the one tile that a single pixel brings back.
std::vector<std::uint32_t> pixelsof(const TBitmap& b) {
  return std::vector<std::uint32_t>(b.Bits(), b.Bits() + static_cast<std::size_t>(b.Width()) * b.Height());
}

class randomdrawing {
 public:
  explicit randomdrawing(unsigned seed) : rng_(seed) {
    // Sizes that are not whole tiles, and a smaller third surface.
    for (int i = 0; i < 3; ++i) surfaces_.push_back(make(i));
    sprite_ = std::make_unique<TBitmap>(7, 5);
    sprite_->Canvas()->Brush.Color = graphics::clRed;
    sprite_->Canvas()->FillRect(Rect(1, 1, 6, 4));
    sprite_->Transparent = true;
  }

  // One random write somewhere, or a same-place copy, checked.
  void step() {
    // 0 to 7 change a surface and 8 to 11 fall to the default, so 4 of 12 steps are checked
    // copies: about 2,667 of a seed's 8,000, well above the 500 the test asks for. b and c must
    // not be used after case 7, which may destroy the bitmap they refer to.
    const int what = pick(0, 11);
    TBitmap& b = *surfaces_[static_cast<std::size_t>(pick(0, 2))];
    graphics::TCanvas* c = b.Canvas();
    c->Pen.Color = colour();
    c->Pen.Width = pick(1, 2);
    c->Brush.Color = colour();
    c->Brush.Style = pick(0, 4) == 0 ? graphics::TBrushStyle::bsClear : graphics::TBrushStyle::bsSolid;
    switch (what) {
      case 0: c->MoveTo(pick(-10, 110), pick(-10, 80)); c->LineTo(pick(-10, 110), pick(-10, 80)); break;
      case 1: c->FillRect(anyrect()); break;
      case 2: c->Ellipse(anyrect()); break;
      case 3: c->SetPixel(pick(-2, 101), pick(-2, 71), colour()); break;
      case 4: {
        const int l = pick(0, b.Width() - 1), t = pick(0, b.Height() - 1);
        const TRect r = Rect(l, t, pick(l, b.Width()), pick(t, b.Height()));
        std::vector<std::uint32_t> words(static_cast<std::size_t>(r.Right - r.Left) * (r.Bottom - r.Top));
        for (std::uint32_t& w : words) w = static_cast<std::uint32_t>(colour());
        b.WriteBits(r, words.data());
        break;
      }
      case 5: c->Draw(pick(-6, 100), pick(-4, 70), *sprite_); break;
      case 6: {  // a copy to another place: the plain path
        const TBitmap& from = *surfaces_[static_cast<std::size_t>(pick(0, 2))];
        const TRect src = anyrect();
        const int dx = pick(-20, 20), dy = pick(-20, 20);
        c->CopyRect(Rect(src.Left + dx, src.Top + dy, src.Right + dx, src.Bottom + dy), *from.Canvas(), src);
        break;
      }
      case 7:  // a surface made again (its address may come back) or resized
        if (pick(0, 1) == 0) {
          const std::size_t i = static_cast<std::size_t>(pick(0, 2));
          // The old bitmap is freed before the new one is made; the other way round both would
          // live at once and the address could not come back.
          surfaces_[i].reset();
          surfaces_[i] = make(static_cast<int>(i));
        } else {
          TBitmap& r = *surfaces_[static_cast<std::size_t>(pick(0, 2))];
          const int w = r.Width(), h = r.Height();
          r.SetSize(w + 16, h);
          r.SetSize(w, h);
        }
        break;
      default: samplacecopy(); break;
    }
  }

  int copies = 0;

 private:
  std::unique_ptr<TBitmap> make(int i) {
    auto b = std::make_unique<TBitmap>(i == 2 ? 90 : 100, i == 2 ? 50 : 70);
    b->Canvas()->Brush.Color = colour();
    b->Canvas()->FillRect(Rect(0, 0, b->Width(), b->Height()));
    return b;
  }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  TColor colour() {
    // Few colours, so that a copy often writes what is there already.
    static const TColor colours[] = {graphics::clBlack, graphics::clWhite, graphics::clBlue,
                                     0xF0FFFF, 0xFFC0C0};
    return colours[pick(0, 4)];
  }
  // One time in four this is the full 100 by 70, which overshoots the smallest surface. Otherwise
  // the rectangle may be empty or lie partly or wholly outside, so the clipping is exercised too.
  TRect anyrect() {
    if (pick(0, 3) == 0) return Rect(0, 0, 100, 70);  // a whole layer
    const int l = pick(-20, 105), t = pick(-20, 75);
    return Rect(l, t, l + pick(0, 60), t + pick(0, 50));
  }

  void samplacecopy() {
    const std::size_t di = static_cast<std::size_t>(pick(0, 2));
    std::size_t si = static_cast<std::size_t>(pick(0, 1));
    // Skips di, so that source and target differ: for di 1 the picks 0 and 1 become 0 and 2.
    if (si >= di) ++si;
    TBitmap& d = *surfaces_[di];
    const TBitmap& s = *surfaces_[si];
    const TRect r = anyrect();
    const std::vector<std::uint32_t> before = pixelsof(d);
    std::vector<TRect> parts;
    // If the copy reports nothing, parts stays empty and any changed pixel counts as unreported.
    // The handler refers to the local parts, so it has to be cleared before this method returns.
    d.Canvas()->OnChange = [&](const TRect&) { parts = d.Canvas()->ChangedParts(); };
    d.Canvas()->CopyRect(r, *s.Canvas(), r);
    d.Canvas()->OnChange = nullptr;
    ++copies;
    // The part of r that lies on both surfaces. A whole layer copied onto the 90 by 50 surface
    // ends at 90, 50; a rectangle wholly outside leaves no pixel inside, and the target must then
    // stay as it was.
    const TRect a = Rect(std::max(r.Left, 0), std::max(r.Top, 0),
                         std::min({r.Right, d.Width(), s.Width()}),
                         std::min({r.Bottom, d.Height(), s.Height()}));
    int wrong = 0, unreported = 0;
    for (int y = 0; y < d.Height(); ++y)
      for (int x = 0; x < d.Width(); ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * d.Width() + x;
        const bool inside = x >= a.Left && x < a.Right && y >= a.Top && y < a.Bottom;
        const std::uint32_t want = inside ? s.Bits()[static_cast<std::size_t>(y) * s.Width() + x] : before[at];
        if (d.Bits()[at] != want) ++wrong;
        if (d.Bits()[at] != before[at]) {
          bool reported = false;
          for (const TRect& p : parts)
            reported = reported || (x >= p.Left && x < p.Right && y >= p.Top && y < p.Bottom);
          if (!reported) ++unreported;
        }
      }
    // A failed ASSERT leaves only this method, so the test's loop has to look for a fatal failure
    // itself.
    ASSERT_EQ(wrong, 0) << "copy " << copies << " of " << r.Left << "," << r.Top << " - " << r.Right
                        << "," << r.Bottom << " from surface " << si << " onto " << di;
    ASSERT_EQ(unreported, 0) << "copy " << copies << ": changed pixels outside the parts reported";
  }

  std::mt19937 rng_;
  std::vector<std::unique_ptr<TBitmap>> surfaces_;
  std::unique_ptr<TBitmap> sprite_;
};

TEST(tile_stamps, same_place_copies_after_random_drawing_match_a_plain_copy) {
  // The counter may have grown before this test, so only its growth from here on counts. Without
  // that check the test could pass with every copy done the plain way.
  const std::uint64_t copiedbefore = graphics::CopyTilesCopied();
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    randomdrawing d(seed);
    for (int i = 0; i < 8000 && !::testing::Test::HasFatalFailure(); ++i) d.step();
    EXPECT_GT(d.copies, 500);
  }
  EXPECT_GT(graphics::CopyTilesCopied(), copiedbefore) << "the tile path ran";
}

// A copy onto its equal copy writes and reports nothing; one pixel drawn on
// either side brings back exactly its tile.
TEST(tile_stamps, an_equal_layer_is_passed_over_and_a_drawn_tile_is_not) {
  TBitmap base(100, 70), view(100, 70);
  base.Canvas()->Brush.Color = graphics::clBlue;
  base.Canvas()->FillRect(Rect(0, 0, 100, 70));
  const TRect all = Rect(0, 0, 100, 70);
  view.Canvas()->CopyRect(all, *base.Canvas(), all);
  // In the second pass pixel (40, 20) is already red on both sides, since the first pass copied it
  // over. Drawing it again changes no value, yet its tile must be reported: the write counts, not
  // the colour.
  for (bool onsource : {true, false}) {
    SCOPED_TRACE(onsource ? "drawn on the source" : "drawn on the target");
    const std::uint64_t write = view.LastWrite();
    view.Canvas()->CopyRect(all, *base.Canvas(), all);
    EXPECT_EQ(view.LastWrite(), write) << "nothing written";
    (onsource ? base : view).Canvas()->SetPixel(40, 20, graphics::clRed);
    std::vector<TRect> parts;
    view.Canvas()->OnChange = [&](const TRect&) { parts = view.Canvas()->ChangedParts(); };
    view.Canvas()->CopyRect(all, *base.Canvas(), all);
    view.Canvas()->OnChange = nullptr;
    ASSERT_EQ(parts.size(), 1u);
    // Tiles are 16 by 16: 40 / 16 is 2 and 20 / 16 is 1, so the tile runs from (32, 16) up to, but
    // not including, (48, 32).
    EXPECT_EQ(parts[0].Left, 32);
    EXPECT_EQ(parts[0].Top, 16);
    EXPECT_EQ(parts[0].Right, 48);
    EXPECT_EQ(parts[0].Bottom, 32);
    EXPECT_EQ(pixelsof(view), pixelsof(base));
  }
}

}  // namespace
