#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace {

using namespace graphics;

using Art = std::vector<std::string>;

// The bitmap as letters: '.' white, K black, B blue, R red, S silver, G gray, '?' other.
Art art(const TBitmap& b) {
  Art out;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      const TColor c = b.Canvas()->Pixel(x, y);
      row += c == clWhite ? '.' : c == clBlack ? 'K' : c == clBlue ? 'B' : c == clRed ? 'R'
             : c == clSilver ? 'S' : c == clGray ? 'G' : '?';
    }
    out.push_back(row);
  }
  return out;
}

std::string show(const Art& a) {
  std::string s = "\n";
  for (const auto& r : a) s += r + "\n";
  return s;
}

void expectart(const TBitmap& b, const Art& want) { EXPECT_EQ(show(art(b)), show(want)); }

// Records every OnChange rectangle of a canvas, and the parts of each
// (which must lie inside it, in bands from top to bottom, none touching
// another of its band).
struct Changes {
  std::vector<TRect> rects;
  std::vector<std::vector<TRect>> parts;
  void attach(TCanvas* c) {
    c->OnChange = [this, c](const TRect& r) {
      rects.push_back(r);
      parts.push_back(c->ChangedParts());
      const std::vector<TRect>& p = parts.back();
      EXPECT_FALSE(p.empty());
      for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_TRUE(p[i].Left >= r.Left && p[i].Top >= r.Top && p[i].Right <= r.Right && p[i].Bottom <= r.Bottom &&
                    p[i].Left < p[i].Right && p[i].Top < p[i].Bottom)
            << "part " << i << " outside the bounds or empty";
        if (i > 0) {
          const TRect& q = p[i - 1];
          EXPECT_TRUE(q.Bottom <= p[i].Top || (q.Top == p[i].Top && q.Bottom == p[i].Bottom && q.Right < p[i].Left))
              << "part " << i << " out of band order";
        }
      }
    };
  }
};

::testing::AssertionResult samerect(const TRect& a, const TRect& b) {
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.Left << "," << a.Top << "," << a.Right << "," << a.Bottom << ") vs (" << b.Left
         << "," << b.Top << "," << b.Right << "," << b.Bottom << ")";
}

// ---- colours ----

TEST(graphics_colour, system_colours_resolve_to_fixed_rgb) {
  struct Case {
    const char* name;
    TColor in;
    TColor out;
  };
  const Case cases[] = {
      {"button face", clBtnFace, RGB(240, 240, 240)},
      {"window text", clWindowText, RGB(0, 0, 0)},
      {"active border", clActiveBorder, RGB(180, 180, 180)},
      {"unknown system index reads black", static_cast<TColor>(0xFF000003u), clBlack},
      {"low byte picks the index", static_cast<TColor>(0x8000000Fu), RGB(240, 240, 240)},
      {"plain colour unchanged", static_cast<TColor>(0x00F0FFFF), static_cast<TColor>(0x00F0FFFF)},
      {"plain red", clRed, clRed},
      {"stray high byte of a plain colour dropped", 0x01123456, 0x00123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColorToRGB(c.in), c.out);
  }
  // Words are 0x00RRGGBB, TColor is $00BBGGRR.
  EXPECT_EQ(ColorToWord(clRed), 0x00FF0000u);
  EXPECT_EQ(ColorToWord(clBlue), 0x000000FFu);
  EXPECT_EQ(ColorToWord(static_cast<TColor>(0x00F0FFFF)), 0x00FFFFF0u);
  EXPECT_EQ(ColorToWord(clBtnFace), 0x00F0F0F0u);
  EXPECT_EQ(WordToColor(0x00FFFFF0u), static_cast<TColor>(0x00F0FFFF));
}

// ---- bitmap ----

TEST(graphics_bitmap, new_pixels_are_white_and_resizing_keeps_the_overlap) {
  TBitmap b(3, 2);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  expectart(b, {"...", "..."});
  b.Canvas()->SetPixel(0, 0, clBlack);
  b.Canvas()->SetPixel(2, 1, clRed);
  b.SetSize(4, 3);
  expectart(b, {"K...", "..R.", "...."});
  b.SetWidth(2);
  expectart(b, {"K.", "..", ".."});
  b.SetHeight(1);
  expectart(b, {"K."});
  b.SetSize(0, 0);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Canvas()->Pixel(0, 0), -1);
  TBitmap e;
  EXPECT_EQ(e.Width(), 0);
  EXPECT_EQ(e.Height(), 0);
}

TEST(graphics_bitmap, negative_size_is_a_range_error_and_keeps_the_picture) {
  TBitmap b(2, 2);
  b.Canvas()->SetPixel(1, 1, clBlack);
  EXPECT_THROW(b.SetSize(-1, 2), platform::ERangeError);
  EXPECT_THROW(b.SetHeight(-5), platform::ERangeError);
  expectart(b, {"..", ".K"});
}

TEST(graphics_bitmap, load_from_text_and_bottom_left_transparent_colour) {
  TBitmap b;
  b.LoadFromText({"KRW", "WSK"}, {{'K', clBlack}, {'R', clRed}, {'W', clWhite}, {'S', clSilver}});
  expectart(b, {"KR.", ".SK"});
  EXPECT_EQ(b.TransparentColor(), clWhite);
  b.Canvas()->SetPixel(0, 1, clRed);
  EXPECT_EQ(b.TransparentColor(), clRed);  // read when asked, not fixed at loading
  // Raw words: row-major, top row first, 0x00RRGGBB.
  EXPECT_EQ(b.Bits()[1], 0x00FF0000u);
  EXPECT_EQ(b.Bits()[3], 0x00FF0000u);
}

TEST(graphics_bitmap, bad_picture_text_is_refused_and_loses_nothing) {
  TBitmap b;
  b.LoadFromText({"KK", "KK"}, {{'K', clBlack}});
  EXPECT_THROW(b.LoadFromText({"KK", "K"}, {{'K', clBlack}}), std::invalid_argument);
  EXPECT_THROW(b.LoadFromText({"KX"}, {{'K', clBlack}}), std::invalid_argument);
  expectart(b, {"KK", "KK"});
}

// Raw words reach the bitmap only through WriteBits, which reports what it
// wrote like any drawing; a rectangle off the bitmap is a range error and
// writes nothing.
TEST(graphics_bitmap, write_bits_puts_words_in_place_and_reports_them) {
  TBitmap b(4, 3);
  Changes ch;
  ch.attach(b.Canvas());
  const std::uint32_t words[4] = {0x00000000u, 0x00FF0000u, 0x000000FFu, 0x00808080u};
  b.WriteBits(Rect(1, 1, 3, 3), words);
  expectart(b, {"....", ".KR.", ".BG."});
  ASSERT_EQ(ch.rects.size(), 1u);
  EXPECT_TRUE(samerect(ch.rects[0], Rect(1, 1, 3, 3)));
  struct Case {
    const char* name;
    TRect r;
  };
  const Case bad[] = {{"left of it", Rect(-1, 0, 1, 2)},   {"above it", Rect(0, -1, 2, 1)},
                      {"right of it", Rect(3, 0, 5, 2)},   {"below it", Rect(0, 2, 2, 4)},
                      {"inverted", Rect(2, 0, 1, 2)}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(b.WriteBits(c.r, words), platform::ERangeError);
    expectart(b, {"....", ".KR.", ".BG."});
  }
  b.WriteBits(Rect(2, 2, 2, 3), words);  // empty: nothing written or reported
  EXPECT_EQ(ch.rects.size(), 1u);
}

// ---- pixels ----

TEST(graphics_pixel, outside_reads_minus_one_and_writes_nothing) {
  TBitmap b(2, 2);
  Changes ch;
  ch.attach(b.Canvas());
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(b.Canvas()->Pixel(x, y), -1);
    b.Canvas()->SetPixel(x, y, clBlack);
  }
  EXPECT_TRUE(ch.rects.empty());
  expectart(b, {"..", ".."});
  b.Canvas()->SetPixel(1, 0, clBlue);
  expectart(b, {".B", ".."});
  ASSERT_EQ(ch.rects.size(), 1u);
  EXPECT_TRUE(samerect(ch.rects[0], Rect(1, 0, 2, 1)));
  // System colours are resolved when stored.
  b.Canvas()->SetPixel(0, 0, clBtnFace);
  EXPECT_EQ(b.Canvas()->Pixel(0, 0), RGB(240, 240, 240));
}

// ---- lines ----

struct LineCase {
  const char* name;
  int width;
  TPoint a, b;
  Art want;  // on a 7 x 6 white bitmap
};

TEST(graphics_line, pixels_of_each_direction_and_width) {
  const LineCase cases[] = {
      {"horizontal right: start covered, end not", 1, {1, 2}, {5, 2},
       {".......", ".......", ".KKKK..", ".......", ".......", "......."}},
      {"horizontal left: start covered, end not", 1, {5, 2}, {1, 2},
       {".......", ".......", "..KKKK.", ".......", ".......", "......."}},
      {"vertical down", 1, {3, 0}, {3, 4},
       {"...K...", "...K...", "...K...", "...K...", ".......", "......."}},
      {"vertical up", 1, {3, 4}, {3, 0},
       {".......", "...K...", "...K...", "...K...", "...K...", "......."}},
      {"diagonal down-right", 1, {0, 0}, {4, 4},
       {"K......", ".K.....", "..K....", "...K...", ".......", "......."}},
      {"diagonal up-left", 1, {4, 4}, {0, 0},
       {".......", ".K.....", "..K....", "...K...", "....K..", "......."}},
      // Minor steps round to nearest, an exact half away from the start.
      {"shallow", 1, {0, 0}, {5, 2},
       {"KK.....", "..KK...", "....K..", ".......", ".......", "......."}},
      {"shallow reversed", 1, {5, 2}, {0, 0},
       {".K.....", "..KK...", "....KK.", ".......", ".......", "......."}},
      {"steep", 1, {1, 0}, {3, 5},
       {".K.....", ".K.....", "..K....", "..K....", "...K...", "......."}},
      {"zero length draws nothing", 1, {3, 3}, {3, 3},
       {".......", ".......", ".......", ".......", ".......", "......."}},
      // Width 2: a 2 x 2 block left of and above every path pixel, end included.
      {"width 2 horizontal", 2, {1, 2}, {5, 2},
       {".......", "KKKKKK.", "KKKKKK.", ".......", ".......", "......."}},
      {"width 2 vertical up", 2, {3, 4}, {3, 1},
       {"..KK...", "..KK...", "..KK...", "..KK...", "..KK...", "......."}},
      {"width 2 diagonal", 2, {1, 1}, {4, 4},
       {"KK.....", "KKK....", ".KKK...", "..KKK..", "...KK..", "......."}},
      {"width 2 zero length is the span rectangle", 2, {3, 3}, {3, 3},
       {".......", ".......", "..KK...", "..KK...", ".......", "......."}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b(7, 6);
    TCanvas* cv = b.Canvas();
    cv->Pen.Width = c.width;
    cv->Pen.Color = clBlack;
    cv->MoveTo(c.a.X, c.a.Y);
    cv->LineTo(c.b.X, c.b.Y);
    expectart(b, c.want);
    EXPECT_EQ(cv->PenPos(), c.b);
  }
}

// A rectangular ring drawn as one polyline in two colours, as the window's
// frames are: each corner belongs to the line that starts there.
TEST(graphics_line, ring_of_four_lines_gives_each_corner_to_the_line_starting_there) {
  TBitmap b(7, 5);
  TCanvas* c = b.Canvas();
  c->Pen.Color = clBlack;
  c->MoveTo(5, 0);
  c->LineTo(1, 0);
  c->LineTo(1, 4);
  c->Pen.Color = clSilver;
  c->LineTo(5, 4);
  c->LineTo(5, 0);
  expectart(b, {".KKKKK.", ".K...S.", ".K...S.", ".K...S.", ".SSSSS."});
}

// Every segment between two points of an 8 x 8 grid, drawn on a surface
// with room around it: width 1 covers the start, never the end, exactly
// max(|dx|, |dy|) pixels, 8-connected; width 2 covers the width-1 path and
// stays inside the span rectangle [min - 1, max] in each axis, reaching
// all four of its sides; OnChange reports exactly the pixels written.
TEST(graphics_line, every_short_segment_keeps_the_line_rules) {
  constexpr int o = 3;  // margin, so that nothing is clipped
  for (int x0 = 0; x0 < 8; ++x0)
    for (int y0 = 0; y0 < 8; ++y0)
      for (int x1 = 0; x1 < 8; ++x1)
        for (int y1 = 0; y1 < 8; ++y1) {
          const std::string name = "(" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" +
                                   std::to_string(x1) + "," + std::to_string(y1) + ")";
          const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
          TBitmap thin(14, 14), wide(14, 14);
          Changes cthin, cwide;
          cthin.attach(thin.Canvas());
          cwide.attach(wide.Canvas());
          thin.Canvas()->MoveTo(x0 + o, y0 + o);
          thin.Canvas()->LineTo(x1 + o, y1 + o);
          wide.Canvas()->Pen.Width = 2;
          wide.Canvas()->MoveTo(x0 + o, y0 + o);
          wide.Canvas()->LineTo(x1 + o, y1 + o);

          const int l = std::min(x0, x1) - 1 + o, r = std::max(x0, x1) + o;
          const int t = std::min(y0, y1) - 1 + o, b = std::max(y0, y1) + o;
          int count = 0;
          bool connected = true;
          bool widecovers = true, wideinside = true;
          bool touchl = false, touchr = false, toucht = false, touchb = false;
          int tl = 99, tt = 99, tr = -1, tb = -1, wl = 99, wt = 99, wr = -1, wb = -1;
          for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) {
              const bool pt = thin.Canvas()->Pixel(x, y) == clBlack;
              const bool pw = wide.Canvas()->Pixel(x, y) == clBlack;
              if (pt) {
                ++count;
                tl = std::min(tl, x), tr = std::max(tr, x), tt = std::min(tt, y), tb = std::max(tb, y);
                if (!pw) widecovers = false;
                bool neighbour = n == 1;
                for (int dy = -1; dy <= 1; ++dy)
                  for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && thin.Canvas()->Pixel(x + dx, y + dy) == clBlack)
                      neighbour = true;
                if (!neighbour) connected = false;
              }
              if (pw) {
                wl = std::min(wl, x), wr = std::max(wr, x), wt = std::min(wt, y), wb = std::max(wb, y);
                if (x < l || x > r || y < t || y > b) wideinside = false;
                touchl |= x == l;
                touchr |= x == r;
                toucht |= y == t;
                touchb |= y == b;
              }
            }
          const bool startcovered = thin.Canvas()->Pixel(x0 + o, y0 + o) == clBlack;
          const bool endcovered = thin.Canvas()->Pixel(x1 + o, y1 + o) == clBlack;
          if (count != n || (n > 0 && !startcovered) || endcovered || !connected || !widecovers ||
              !wideinside || !(touchl && touchr && toucht && touchb)) {
            ADD_FAILURE() << name << " count " << count << " start " << startcovered << " end "
                          << endcovered << " connected " << connected << " widecovers "
                          << widecovers << " wideinside " << wideinside << " touches " << touchl
                          << touchr << toucht << touchb;
            return;
          }
          // OnChange: one call with the bounds of the written pixels, none for nothing.
          if (n == 0) {
            EXPECT_TRUE(cthin.rects.empty()) << name;
          } else {
            ASSERT_EQ(cthin.rects.size(), 1u) << name;
            EXPECT_TRUE(samerect(cthin.rects[0], Rect(tl, tt, tr + 1, tb + 1))) << name;
          }
          ASSERT_EQ(cwide.rects.size(), 1u) << name;
          EXPECT_TRUE(samerect(cwide.rects[0], Rect(wl, wt, wr + 1, wb + 1))) << name;
          EXPECT_TRUE(samerect(cwide.rects[0], Rect(l, t, r + 1, b + 1))) << name;
        }
}

// A line crossing an edge of the surface draws exactly the part of the
// unclipped line that lies on it.
TEST(graphics_line, clipping_at_every_edge_keeps_the_visible_pixels) {
  struct Case {
    const char* name;
    int width;
    TPoint a, b;
    bool anything;
  };
  const Case cases[] = {
      {"across the left edge", 1, {-5, 1}, {4, 6}, true},
      {"across the top edge", 1, {2, -6}, {5, 5}, true},
      {"across the right edge", 1, {3, 2}, {14, 4}, true},
      {"across the bottom edge", 1, {6, 2}, {1, 13}, true},
      {"corner to corner beyond all edges", 1, {-3, -3}, {12, 11}, true},
      {"width 2 across the left edge", 2, {-4, 3}, {3, 0}, true},
      {"width 2 along the row above the surface", 2, {0, 0}, {8, 0}, true},
      {"width 2 along the column left of it", 2, {0, 7}, {0, -2}, true},
      {"wholly left", 1, {-9, 0}, {-1, 6}, false},
      {"wholly below", 2, {0, 9}, {8, 20}, false},
      {"width 2 in the last column reaches back onto it", 2, {9, 0}, {9, 5}, true},
      {"width 2 two columns right of the surface", 2, {10, 0}, {10, 5}, false},
      {"width 2 one row below the surface reaches back", 2, {0, 8}, {6, 8}, true},
  };
  constexpr int o = 30;  // the reference surface's offset
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap small(9, 8), big(9 + 2 * o, 8 + 2 * o);
    Changes ch;
    ch.attach(small.Canvas());
    for (TBitmap* b : {&small, &big}) b->Canvas()->Pen.Width = c.width;
    small.Canvas()->MoveTo(c.a.X, c.a.Y);
    small.Canvas()->LineTo(c.b.X, c.b.Y);
    big.Canvas()->MoveTo(c.a.X + o, c.a.Y + o);
    big.Canvas()->LineTo(c.b.X + o, c.b.Y + o);
    bool drawn = false;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 9; ++x) {
        ASSERT_EQ(small.Canvas()->Pixel(x, y), big.Canvas()->Pixel(x + o, y + o)) << x << "," << y;
        drawn |= small.Canvas()->Pixel(x, y) == clBlack;
      }
    EXPECT_EQ(drawn, c.anything);
    EXPECT_EQ(ch.rects.size(), c.anything ? 1u : 0u);
    if (!ch.rects.empty()) {
      const TRect r = ch.rects[0];
      EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= 9 && r.Bottom <= 8);
    }
    EXPECT_EQ(small.Canvas()->PenPos(), c.b);
  }
}

TEST(graphics_line, huge_coordinates_walk_only_the_visible_part) {
  TBitmap b(5, 3);
  TCanvas* c = b.Canvas();
  c->MoveTo(-2000000000, 1);
  c->LineTo(2000000000, 1);
  expectart(b, {".....", "KKKKK", "....."});
  c->Pen.Width = 2;
  c->Pen.Color = clBlue;
  c->MoveTo(2, 2147483647);
  c->LineTo(2, -2147483647 - 1);
  expectart(b, {".BB..", "KBBKK", ".BB.."});

  // Slanted lines between far-apart ends keep their exact rule: with
  // 4e9 steps the products of the rule leave 64 bits.
  TBitmap d(5, 5);
  d.Canvas()->MoveTo(-2147483647 - 1, -2147483647 - 1);
  d.Canvas()->LineTo(2147483647, 2147483647);
  expectart(d, {"K....", ".K...", "..K..", "...K.", "....K"});
  TBitmap e(5, 3);
  e.Canvas()->MoveTo(-2000000000, -1000000000);
  e.Canvas()->LineTo(2000000000, 1000000000);
  expectart(e, {"K....", ".KK..", "...KK"});  // y = (x + 1) / 2 rounded down
}

// ---- FillRect ----

TEST(graphics_fillrect, exclusive_edges_clipping_and_empty_rectangles) {
  struct Case {
    const char* name;
    TRect r;
    Art want;  // 6 x 4
    bool change;
    TRect changed;
  };
  const Case cases[] = {
      {"inner block: right and bottom exclusive", Rect(1, 1, 4, 3),
       {"......", ".KKK..", ".KKK..", "......"}, true, Rect(1, 1, 4, 3)},
      {"one pixel", Rect(5, 3, 6, 4), {"......", "......", "......", ".....K"}, true,
       Rect(5, 3, 6, 4)},
      {"clipped left and top", Rect(-3, -2, 2, 1), {"KK....", "......", "......", "......"}, true,
       Rect(0, 0, 2, 1)},
      {"clipped right and bottom", Rect(4, 2, 50, 50), {"......", "......", "....KK", "....KK"},
       true, Rect(4, 2, 6, 4)},
      {"larger than the surface", Rect(-10, -10, 10, 10), {"KKKKKK", "KKKKKK", "KKKKKK", "KKKKKK"},
       true, Rect(0, 0, 6, 4)},
      {"empty: right = left", Rect(2, 0, 2, 4), {"......", "......", "......", "......"}, false, {}},
      {"inverted", Rect(4, 3, 1, 0), {"......", "......", "......", "......"}, false, {}},
      {"wholly outside", Rect(6, 0, 9, 4), {"......", "......", "......", "......"}, false, {}},
      {"wholly above", Rect(0, -5, 6, 0), {"......", "......", "......", "......"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b(6, 4);
    Changes ch;
    ch.attach(b.Canvas());
    b.Canvas()->Brush.Color = clBlack;
    b.Canvas()->FillRect(c.r);
    expectart(b, c.want);
    ASSERT_EQ(ch.rects.size(), c.change ? 1u : 0u);
    if (c.change) {
      EXPECT_TRUE(samerect(ch.rects[0], c.changed));
    }
  }
}

TEST(graphics_fillrect, uses_the_brush_colour_and_a_clear_brush_paints_nothing) {
  TBitmap b(3, 1);
  Changes ch;
  ch.attach(b.Canvas());
  b.Canvas()->Pen.Color = clRed;
  b.Canvas()->Brush.Color = static_cast<TColor>(0x00F0FFFF);
  b.Canvas()->FillRect(Rect(0, 0, 2, 1));
  EXPECT_EQ(b.Bits()[0], 0x00FFFFF0u);
  EXPECT_EQ(b.Bits()[1], 0x00FFFFF0u);
  EXPECT_EQ(b.Bits()[2], 0x00FFFFFFu);
  b.Canvas()->Brush.Style = TBrushStyle::bsClear;
  b.Canvas()->Brush.Color = clBlack;
  b.Canvas()->FillRect(Rect(0, 0, 3, 1));
  EXPECT_EQ(b.Bits()[2], 0x00FFFFFFu);
  EXPECT_EQ(ch.rects.size(), 1u);
}

// ---- Ellipse ----

TEST(graphics_ellipse, sixteen_pixel_box_gives_a_symmetric_disc_sixteen_across) {
  TBitmap b(20, 20);
  Changes ch;
  ch.attach(b.Canvas());
  TCanvas* c = b.Canvas();
  c->Pen.Color = clBlue;
  c->Brush.Color = clBlue;
  c->Ellipse(2, 2, 18, 18);
  const Art want = {
      "....................",
      "....................",
      ".......BBBBBB.......",
      ".....BBBBBBBBBB.....",
      "....BBBBBBBBBBBB....",
      "...BBBBBBBBBBBBBB...",
      "...BBBBBBBBBBBBBB...",
      "..BBBBBBBBBBBBBBBB..",
      "..BBBBBBBBBBBBBBBB..",
      "..BBBBBBBBBBBBBBBB..",
      "..BBBBBBBBBBBBBBBB..",
      "..BBBBBBBBBBBBBBBB..",
      "..BBBBBBBBBBBBBBBB..",
      "...BBBBBBBBBBBBBB...",
      "...BBBBBBBBBBBBBB...",
      "....BBBBBBBBBBBB....",
      ".....BBBBBBBBBB.....",
      ".......BBBBBB.......",
      "....................",
      "....................",
  };
  expectart(b, want);
  // Mirror and transpose symmetry, checked on the pixels themselves.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(c->Pixel(x, y), c->Pixel(19 - x, y));
      ASSERT_EQ(c->Pixel(x, y), c->Pixel(x, 19 - y));
      ASSERT_EQ(c->Pixel(x, y), c->Pixel(y, x));
    }
  ASSERT_EQ(ch.rects.size(), 1u);
  EXPECT_TRUE(samerect(ch.rects[0], Rect(2, 2, 18, 18)));
}

TEST(graphics_ellipse, outline_in_pen_interior_in_brush_or_left_alone) {
  const Art filled = {
      "..........",
      "...KKKK...",
      "..KRRRRK..",
      ".KRRRRRRK.",
      ".KRRRRRRK.",
      "..KRRRRK..",
      "...KKKK...",
      "..........",
  };
  const Art hollow = {
      "..........",
      "...KKKK...",
      "..KGGGGK..",
      ".KGGGGGGK.",
      ".KGGGGGGK.",
      "..KGGGGK..",
      "...KKKK...",
      "..........",
  };
  TBitmap b(10, 8);
  TCanvas* c = b.Canvas();
  c->Pen.Color = clBlack;
  c->Brush.Color = clRed;
  c->Ellipse(Rect(1, 1, 9, 7));
  expectart(b, filled);
  c->Brush.Color = clGray;
  c->FillRect(Rect(0, 0, 10, 8));
  c->Brush.Color = clWhite;
  c->FillRect(Rect(0, 0, 10, 1));
  c->FillRect(Rect(0, 7, 10, 8));
  for (int y = 1; y < 7; ++y)
    for (int x : {0, 9}) c->SetPixel(x, y, clWhite);
  // White outside the box's ellipse, gray inside: the clear brush keeps the gray.
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {1, 1}, {2, 1}, {7, 1}, {8, 1}, {1, 2}, {8, 2}, {1, 5}, {8, 5}, {1, 6}, {2, 6}, {7, 6}, {8, 6}})
    c->SetPixel(x, y, clWhite);
  c->Brush.Style = TBrushStyle::bsClear;
  c->Ellipse(Rect(1, 1, 9, 7));
  expectart(b, hollow);
}

TEST(graphics_ellipse, clipped_boxes_inverted_and_empty_ones) {
  // The ruler disc at the left end of a strip: the part on the surface is
  // the same as on a wider one.
  TBitmap strip(12, 16), wide(40, 16);
  Changes ch;
  ch.attach(strip.Canvas());
  for (TBitmap* b : {&strip, &wide}) {
    b->Canvas()->Pen.Color = clBlue;
    b->Canvas()->Brush.Color = clBlue;
  }
  strip.Canvas()->Ellipse(Rect(-8, 0, 8, 16));
  wide.Canvas()->Ellipse(Rect(12, 0, 28, 16));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(strip.Canvas()->Pixel(x, y), wide.Canvas()->Pixel(x + 20, y));
  ASSERT_EQ(ch.rects.size(), 1u);
  EXPECT_TRUE(samerect(ch.rects[0], Rect(0, 0, 8, 16)));

  // An inverted box draws what the box put right way round draws.
  TBitmap a(10, 10), n(10, 10);
  a.Canvas()->Ellipse(Rect(8, 9, 1, 2));
  n.Canvas()->Ellipse(Rect(1, 2, 8, 9));
  EXPECT_EQ(show(art(a)), show(art(n)));

  // Empty boxes and boxes wholly outside draw nothing and report nothing.
  TBitmap e(6, 6);
  Changes ce;
  ce.attach(e.Canvas());
  for (const TRect& r : {Rect(2, 2, 2, 5), Rect(1, 3, 5, 3), Rect(-9, 0, 0, 6), Rect(0, 6, 6, 12)})
    e.Canvas()->Ellipse(r);
  expectart(e, {"......", "......", "......", "......", "......", "......"});
  EXPECT_TRUE(ce.rects.empty());

  // A 1 x 1 box is one pen pixel.
  e.Canvas()->Ellipse(Rect(3, 3, 4, 4));
  EXPECT_EQ(e.Canvas()->Pixel(3, 3), clBlack);
  ASSERT_EQ(ce.rects.size(), 1u);
  EXPECT_TRUE(samerect(ce.rects[0], Rect(3, 3, 4, 4)));
}

// ---- CopyRect ----

// A source whose every pixel is distinct: word = y * 256 + x + 1.
void numbered(TBitmap& b) {
  std::vector<std::uint32_t> words;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) words.push_back(static_cast<std::uint32_t>(y * 256 + x + 1));
  b.WriteBits(Rect(0, 0, b.Width(), b.Height()), words.data());
}

TEST(graphics_copyrect, copies_only_what_lies_on_both_surfaces) {
  struct Case {
    const char* name;
    TRect dest, src;
    bool change;
    TRect changed;  // also the area that must hold the copy
  };
  const Case cases[] = {
      {"whole surface", Rect(0, 0, 12, 10), Rect(0, 0, 12, 10), true, Rect(0, 0, 12, 10)},
      {"inner block to the same place", Rect(3, 2, 7, 5), Rect(3, 2, 7, 5), true, Rect(3, 2, 7, 5)},
      {"sprite restore at (0,0): (-4,-4)-(6,6)", Rect(-4, -4, 6, 6), Rect(-4, -4, 6, 6), true,
       Rect(0, 0, 6, 6)},
      {"sprite restore at the far corner", Rect(8, 6, 18, 16), Rect(8, 6, 18, 16), true,
       Rect(8, 6, 12, 10)},
      {"source partly outside on the left", Rect(2, 0, 6, 3), Rect(-2, 0, 2, 3), true,
       Rect(4, 0, 6, 3)},
      {"destination partly outside at the bottom", Rect(0, 8, 3, 12), Rect(5, 1, 8, 5), true,
       Rect(0, 8, 3, 10)},
      {"source wholly outside", Rect(0, 0, 4, 4), Rect(20, 0, 24, 4), false, {}},
      {"destination wholly outside", Rect(-6, 0, -2, 4), Rect(0, 0, 4, 4), false, {}},
      {"empty rectangle", Rect(3, 3, 3, 6), Rect(3, 3, 3, 6), false, {}},
      {"inverted rectangle", Rect(6, 6, 3, 3), Rect(6, 6, 3, 3), false, {}},
      {"different sizes: the smaller is copied", Rect(1, 1, 9, 9), Rect(4, 4, 7, 6), true,
       Rect(1, 1, 4, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap src(12, 10), dst(12, 10);
    numbered(src);
    Changes ch;
    ch.attach(dst.Canvas());
    dst.Canvas()->CopyRect(c.dest, *src.Canvas(), c.src);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool in = c.change && x >= c.changed.Left && x < c.changed.Right &&
                        y >= c.changed.Top && y < c.changed.Bottom;
        const std::uint32_t want =
            in ? src.Bits()[(y - c.dest.Top + c.src.Top) * 12 + (x - c.dest.Left + c.src.Left)]
               : 0x00FFFFFFu;
        ASSERT_EQ(dst.Bits()[y * 12 + x], want) << x << "," << y;
      }
    ASSERT_EQ(ch.rects.size(), c.change ? 1u : 0u);
    if (c.change) {
      EXPECT_TRUE(samerect(ch.rects[0], c.changed));
    }
  }
}

// Between two surfaces at the same place a copy writes, and reports as the
// parts of its change, the tiles it does not know to hold the source's
// pixels already: nothing over an equal copy, else the 16 x 16 tiles
// written since, cut to the copied block. 40 x 30 is 3 x 2 tiles, the last
// column 8 pixels wide and the last row 14 pixels high.
TEST(graphics_copyrect, reports_the_tiles_it_writes) {
  struct Case {
    const char* name;
    std::vector<TPoint> differ;  // pixels of the destination spoilt before the copy
    TRect dest;
    std::vector<TRect> parts;  // nothing: no change reported
  };
  const std::vector<Case> cases = {
      {"equal pictures", {}, Rect(0, 0, 40, 30), {}},
      {"one pixel", {{17, 9}}, Rect(0, 0, 40, 30), {Rect(16, 0, 32, 16)}},
      {"first and last pixel of a row", {{0, 4}, {39, 4}}, Rect(0, 0, 40, 30),
       {Rect(0, 0, 16, 16), Rect(32, 0, 40, 16)}},
      {"two far corners", {{1, 1}, {38, 28}}, Rect(0, 0, 40, 30), {Rect(0, 0, 16, 16), Rect(32, 16, 40, 30)}},
      {"two tiles side by side: one run", {{15, 20}, {16, 20}}, Rect(0, 0, 40, 30), {Rect(0, 16, 32, 30)}},
      {"a vertical line", {{20, 0}, {20, 10}, {20, 29}}, Rect(0, 0, 40, 30),
       {Rect(16, 0, 32, 16), Rect(16, 16, 32, 30)}},
      {"a block over part of a written tile: that part", {{2, 2}, {30, 20}}, Rect(5, 5, 25, 15),
       {Rect(5, 5, 16, 15)}},
      {"a block over parts of two written tiles of a band: one run", {{9, 18}, {20, 18}}, Rect(8, 0, 40, 20),
       {Rect(8, 16, 32, 20)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap src(40, 30), dst(40, 30);
    numbered(src);
    dst.Canvas()->CopyRect(Rect(0, 0, 40, 30), *src.Canvas(), Rect(0, 0, 40, 30));
    for (const TPoint& p : c.differ) dst.Canvas()->SetPixel(p.X, p.Y, clRed);
    Changes ch;
    ch.attach(dst.Canvas());
    dst.Canvas()->CopyRect(c.dest, *src.Canvas(), c.dest);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= c.dest.Left && x < c.dest.Right && y >= c.dest.Top && y < c.dest.Bottom;
        bool spoilt = false;
        for (const TPoint& p : c.differ) spoilt |= p.X == x && p.Y == y;
        const std::uint32_t want = (spoilt && !inside) ? 0x00FF0000u : src.Bits()[y * 40 + x];
        ASSERT_EQ(dst.Bits()[y * 40 + x], want) << x << "," << y;
      }
    ASSERT_EQ(ch.rects.size(), c.parts.empty() ? 0u : 1u);
    if (c.parts.empty()) continue;
    ASSERT_EQ(ch.parts[0].size(), c.parts.size());
    TRect bounds = c.parts[0];
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_TRUE(samerect(ch.parts[0][i], c.parts[i])) << "part " << i;
      bounds = Rect(std::min(bounds.Left, c.parts[i].Left), std::min(bounds.Top, c.parts[i].Top),
                    std::max(bounds.Right, c.parts[i].Right), std::max(bounds.Bottom, c.parts[i].Bottom));
    }
    EXPECT_TRUE(samerect(ch.rects[0], bounds)) << "bounds";
  }
}

TEST(graphics_copyrect, between_surfaces_of_different_sizes) {
  TBitmap src(4, 3), dst(10, 2);
  numbered(src);
  dst.Canvas()->CopyRect(Rect(7, -1, 11, 2), *src.Canvas(), Rect(0, 0, 4, 3));
  // Columns 7..9 of dst get source columns 0..2; dst row 0 gets source row 1.
  for (int x = 0; x < 10; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(dst.Bits()[x], x >= 7 ? static_cast<std::uint32_t>(256 + (x - 7) + 1) : 0x00FFFFFFu);
    EXPECT_EQ(dst.Bits()[10 + x], x >= 7 ? static_cast<std::uint32_t>(512 + (x - 7) + 1) : 0x00FFFFFFu);
  }
}

TEST(graphics_copyrect, overlapping_copy_within_one_surface) {
  struct Case {
    const char* name;
    int dx, dy;
  };
  const Case cases[] = {{"down", 0, 2}, {"up", 0, -2}, {"right", 3, 0}, {"left", -3, 0}, {"down-left", -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b(10, 10), ref(10, 10);
    numbered(b);
    numbered(ref);
    b.Canvas()->CopyRect(Rect(3 + c.dx, 3 + c.dy, 7 + c.dx, 7 + c.dy), *b.Canvas(), Rect(3, 3, 7, 7));
    for (int y = 3; y < 7; ++y)
      for (int x = 3; x < 7; ++x)
        ASSERT_EQ(b.Bits()[(y + c.dy) * 10 + x + c.dx], ref.Bits()[y * 10 + x]) << x << "," << y;
  }
}

// ---- Draw ----

TEST(graphics_draw, transparent_bitmap_leaves_its_bottom_left_colour_out) {
  TBitmap sprite;
  sprite.LoadFromText({"KWR", "WKW", "WSW"},
                      {{'K', clBlack}, {'W', clWhite}, {'R', clRed}, {'S', clSilver}});
  TBitmap under(5, 4);
  under.Canvas()->Brush.Color = clGray;
  under.Canvas()->FillRect(Rect(0, 0, 5, 4));

  // Opaque: every pixel, white too.
  under.Canvas()->Draw(1, 0, sprite);
  expectart(under, {"GK.RG", "G.K.G", "G.S.G", "GGGGG"});

  // Transparent: white (bottom-left) is left out.
  under.Canvas()->FillRect(Rect(0, 0, 5, 4));
  sprite.Transparent = true;
  under.Canvas()->Draw(1, 1, sprite);
  expectart(under, {"GGGGG", "GKGRG", "GGKGG", "GGSGG"});

  // The transparent colour is whatever the bottom-left pixel holds now.
  sprite.Canvas()->SetPixel(0, 2, clSilver);
  under.Canvas()->FillRect(Rect(0, 0, 5, 4));
  under.Canvas()->Draw(0, 0, sprite);
  expectart(under, {"K.RGG", ".K.GG", "GG.GG", "GGGGG"});
}

TEST(graphics_draw, clipped_at_every_edge_with_its_change_rectangle) {
  struct Case {
    const char* name;
    int x, y;
    Art want;  // 4 x 3 white surface, 2 x 2 black sprite
    bool change;
    TRect changed;
  };
  const Case cases[] = {
      {"inside", 1, 1, {"....", ".KK.", ".KK."}, true, Rect(1, 1, 3, 3)},
      {"over the left edge", -1, 0, {"K...", "K...", "...."}, true, Rect(0, 0, 1, 2)},
      {"over the top edge", 2, -1, {"..KK", "....", "...."}, true, Rect(2, 0, 4, 1)},
      {"over the right edge", 3, 1, {"....", "...K", "...K"}, true, Rect(3, 1, 4, 3)},
      {"over the bottom edge", 0, 2, {"....", "....", "KK.."}, true, Rect(0, 2, 2, 3)},
      {"wholly outside", 4, 0, {"....", "....", "...."}, false, {}},
      {"wholly above-left", -2, -2, {"....", "....", "...."}, false, {}},
  };
  TBitmap sprite;
  sprite.LoadFromText({"KK", "KK"}, {{'K', clBlack}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b(4, 3);
    Changes ch;
    ch.attach(b.Canvas());
    b.Canvas()->Draw(c.x, c.y, sprite);
    expectart(b, c.want);
    ASSERT_EQ(ch.rects.size(), c.change ? 1u : 0u);
    if (c.change) {
      EXPECT_TRUE(samerect(ch.rects[0], c.changed));
    }
  }
}

// The pointer sprite path: restore the old 10 x 10 area from the layer,
// then draw the sprite transparent at the new place; nothing else changes.
TEST(graphics_draw, sprite_restore_then_draw_leaves_no_trace) {
  TBitmap layer(30, 20), screen(30, 20), sprite(10, 10);
  numbered(layer);
  screen.Canvas()->CopyRect(Rect(0, 0, 30, 20), *layer.Canvas(), Rect(0, 0, 30, 20));
  sprite.Canvas()->Brush.Color = clRed;
  sprite.Canvas()->FillRect(Rect(0, 0, 9, 9));
  sprite.Canvas()->SetPixel(4, 4, clWhite);
  sprite.Transparent = true;
  screen.Canvas()->Draw(-4, -4, sprite);  // pointer at (0, 0)
  screen.Canvas()->CopyRect(Rect(-4, -4, 6, 6), *layer.Canvas(), Rect(-4, -4, 6, 6));
  screen.Canvas()->Draw(6, 6, sprite);  // pointer at (10, 10)
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool red = x >= 6 && x < 15 && y >= 6 && y < 15 && !(x == 10 && y == 10);
      ASSERT_EQ(screen.Bits()[y * 30 + x], red ? 0x00FF0000u : layer.Bits()[y * 30 + x])
          << x << "," << y;
    }
}

}  // namespace

// ---- Copies that pass over tiles known to be equal ----

namespace tiles {

// The naive picture: the pixels of one bitmap, kept by hand.
struct Model {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  void reset(int nw, int nh) {
    w = nw;
    h = nh;
    px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0x00FFFFFFu);
  }
  void resize(int nw, int nh) {
    std::vector<std::uint32_t> next(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh), 0x00FFFFFFu);
    for (int y = 0; y < std::min(h, nh); ++y)
      for (int x = 0; x < std::min(w, nw); ++x)
        next[static_cast<std::size_t>(y * nw + x)] = px[static_cast<std::size_t>(y * w + x)];
    px.swap(next);
    w = nw;
    h = nh;
  }
};

// Every pixel distinct: word = y * 256 + x + 1.
void numbered(TBitmap& b) { ::numbered(b); }

// A copy pixel by pixel from a snapshot of the source: what any copy,
// overlapping ones within one surface too, must give.
void modelcopy(Model& d, const Model& from, const TRect& dest, const TRect& src) {
  const Model s = from;
  const long long cw = std::min<long long>(static_cast<long long>(dest.Right) - dest.Left,
                                           static_cast<long long>(src.Right) - src.Left);
  const long long ch = std::min<long long>(static_cast<long long>(dest.Bottom) - dest.Top,
                                           static_cast<long long>(src.Bottom) - src.Top);
  for (long long j = 0; j < ch; ++j)
    for (long long i = 0; i < cw; ++i) {
      const long long sx = src.Left + i, sy = src.Top + j, dx = dest.Left + i, dy = dest.Top + j;
      if (sx < 0 || sy < 0 || sx >= s.w || sy >= s.h || dx < 0 || dy < 0 || dx >= d.w || dy >= d.h)
        continue;
      d.px[static_cast<std::size_t>(dy * d.w + dx)] = s.px[static_cast<std::size_t>(sy * s.w + sx)];
    }
}

bool same(const TBitmap& b, const Model& m) {
  if (b.Width() != m.w || b.Height() != m.h) return false;
  return std::equal(m.px.begin(), m.px.end(), static_cast<const TBitmap&>(b).Bits());
}

std::vector<std::uint32_t> pixelsof(const TBitmap& b) {
  const std::uint32_t* p = b.Bits();
  return std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(b.Width()) * static_cast<std::size_t>(b.Height()));
}

// Every pixel that differs between before and b lies in one of rects; with
// within, no rect reaches outside it.
::testing::AssertionResult covered(const std::vector<std::uint32_t>& before, const TBitmap& b,
                                   const std::vector<TRect>& rects, const TRect* within) {
  if (within)
    for (const TRect& q : rects)
      if (q.Left < within->Left || q.Top < within->Top || q.Right > within->Right || q.Bottom > within->Bottom)
        return ::testing::AssertionFailure() << "reported " << q.Left << "," << q.Top << "," << q.Right << ","
                                             << q.Bottom << " outside the copied block";
  const std::vector<std::uint32_t> after = pixelsof(b);
  if (after.size() != before.size()) return ::testing::AssertionSuccess();  // resized
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const std::size_t k = static_cast<std::size_t>(y * b.Width() + x);
      if (after[k] == before[k]) continue;
      bool in = false;
      for (const TRect& q : rects) in |= x >= q.Left && x < q.Right && y >= q.Top && y < q.Bottom;
      if (!in) return ::testing::AssertionFailure() << "changed pixel " << x << "," << y << " not reported";
    }
  return ::testing::AssertionSuccess();
}

}  // namespace tiles

// Random sequences of every writing operation on four bitmaps, with copies
// between them (mostly at the same place, whole surfaces and tile-sized
// blocks, so that many tiles are passed over), raw writes, resizes and a
// bitmap destroyed and made anew: after every operation each bitmap must
// hold exactly the pixels of a naive model, and the parts of the change
// reported must cover every changed pixel (for a copy, without reaching
// outside the block it copied).
TEST(graphics_tiles, random_operations_match_a_naive_model) {
  using tiles::Model;
  constexpr int nbitmaps = 4;
  constexpr int sequences = 3000;
  constexpr int steps = 30;
  const std::uint32_t palette[] = {0x00FFFFFFu, 0x00FF0000u, 0x000000FFu};
  std::uint64_t passedover = 0;  // tiles of same-place copies not copied
  std::uint64_t totaltouched = 0;
  for (int seq = 0; seq < sequences; ++seq) {
    SCOPED_TRACE("sequence " + std::to_string(seq));
    std::srand(static_cast<unsigned>(seq) * 7919u + 17u);
    auto rnd = [](int n) { return std::rand() % n; };
    auto anysize = [&] { return rnd(20) == 0 ? rnd(3) : 1 + rnd(64); };
    std::unique_ptr<TBitmap> bm[nbitmaps];
    Model model[nbitmaps];
    std::vector<TRect> reported[nbitmaps];
    auto attach = [&](int i) {
      TCanvas* c = bm[i]->Canvas();
      c->OnChange = [&reported, i, c](const TRect&) {
        for (const TRect& r : c->ChangedParts()) reported[i].push_back(r);
      };
    };
    // Mostly one size, so that copies at the same place cover whole tiles.
    const int w0 = 16 + rnd(48), h0 = 16 + rnd(40);
    for (int i = 0; i < nbitmaps; ++i) {
      const int w = rnd(4) == 0 ? anysize() : w0, h = rnd(4) == 0 ? anysize() : h0;
      bm[i] = std::make_unique<TBitmap>(w, h);
      model[i].reset(w, h);
      attach(i);
    }
    auto colour = [&] { return WordToColor(palette[rnd(3)]); };
    auto coord = [&](int size) { return rnd(size + 12) - 6; };
    // The last few copies, which the layers repeat all the time, in chains
    // (one layer onto the next, that one onto a third).
    struct Copy {
      int i, j;
      TRect dest, src;
    };
    std::vector<Copy> recent;
    for (int step = 0; step < steps; ++step) {
      const int op = rnd(20);
      const bool again = op < 4 && !recent.empty();
      const Copy repeat = again ? recent[static_cast<std::size_t>(rnd(static_cast<int>(recent.size())))] : Copy{};
      const int i = again ? repeat.i : rnd(nbitmaps);
      TBitmap& b = *bm[i];
      TCanvas* c = b.Canvas();
      const std::vector<std::uint32_t> before = tiles::pixelsof(b);
      for (auto& r : reported) r.clear();
      bool reports = true;  // resizes report nothing
      TRect copied{};      // the block a copy wrote, clipped to both surfaces
      bool iscopy = false;
      std::string what;
      // A copy onto bitmap i, counting the tiles passed over.
      auto copy = [&](int j, const TRect& dest, const TRect& src) {
        const Model& fm = model[j];
        const std::uint64_t visited = CopyTilesCopied();
        c->CopyRect(dest, *bm[j]->Canvas(), src);
        const std::uint64_t compared = CopyTilesCopied() - visited;
        {
          const long long cw = std::min<long long>(dest.Width(), src.Width());
          const long long chh = std::min<long long>(dest.Height(), src.Height());
          const long long i1 = std::max({0LL, -static_cast<long long>(dest.Left), -static_cast<long long>(src.Left)});
          const long long i2 = std::min({cw, static_cast<long long>(b.Width()) - dest.Left,
                                         static_cast<long long>(fm.w) - src.Left});
          const long long j1 = std::max({0LL, -static_cast<long long>(dest.Top), -static_cast<long long>(src.Top)});
          const long long j2 = std::min({chh, static_cast<long long>(b.Height()) - dest.Top,
                                         static_cast<long long>(fm.h) - src.Top});
          copied = Rect(static_cast<int>(dest.Left + i1), static_cast<int>(dest.Top + j1),
                        static_cast<int>(dest.Left + std::max(i1, i2)), static_cast<int>(dest.Top + std::max(j1, j2)));
          iscopy = true;
        }
        if (j != i && dest.Left == src.Left && dest.Top == src.Top) {
          // The tiles the clipped area touches, less those compared.
          const int l = std::max(src.Left, 0), t = std::max(src.Top, 0);
          const int r = std::min({src.Right, dest.Right, fm.w, b.Width()});
          const int btm = std::min({src.Bottom, dest.Bottom, fm.h, b.Height()});
          const std::uint64_t touched =
              r > l && btm > t
                  ? static_cast<std::uint64_t>(((r - 1) / 16 - l / 16 + 1) * ((btm - 1) / 16 - t / 16 + 1))
                  : 0;
          ASSERT_LE(compared, touched) << what;
          passedover += touched - compared;
          totaltouched += touched;
        } else {
          ASSERT_EQ(compared, 0u) << what;  // other copies go row by row
        }
        tiles::modelcopy(model[i], fm, dest, src);
      };
      if (again) {
        what = "a recent copy again, from " + std::to_string(repeat.j);
        copy(repeat.j, repeat.dest, repeat.src);
      } else if (op < 6) {  // a copy from another bitmap or within this one
        const int j = rnd(5) == 0 ? i : rnd(nbitmaps);
        const Model& fm = model[j];
        TRect src;
        const int kind = rnd(6);
        if (kind < 3) {
          src = Rect(0, 0, std::max(fm.w, b.Width()), std::max(fm.h, b.Height()));
        } else if (kind == 3) {  // tile-aligned block
          const int tx = rnd(4) * 16, ty = rnd(4) * 16;
          src = Rect(tx, ty, tx + 16 * (1 + rnd(3)), ty + 16 * (1 + rnd(3)));
        } else {
          src = Rect(coord(fm.w), coord(fm.h), 0, 0);
          src.Right = src.Left + rnd(fm.w + 8);
          src.Bottom = src.Top + rnd(fm.h + 8);
        }
        TRect dest = src;
        if (rnd(4) == 0) {
          dest.Left += rnd(9) - 4;
          dest.Top += rnd(9) - 4;
          dest.Right = dest.Left + src.Width() + rnd(3) - 1;
          dest.Bottom = dest.Top + src.Height() + rnd(3) - 1;
        }
        what = "copy from " + std::to_string(j);
        copy(j, dest, src);
        if (recent.size() == 3) recent.erase(recent.begin());
        recent.push_back(Copy{i, j, dest, src});
      } else if (op == 6) {  // raw words written in a small block
        what = "raw writes";
        if (b.Width() > 0 && b.Height() > 0) {
          const int x = rnd(b.Width()), y = rnd(b.Height());
          const int w = std::min(1 + rnd(20), b.Width() - x), h = std::min(1 + rnd(20), b.Height() - y);
          std::vector<std::uint32_t> words;
          for (int k = 0; k < w * h; ++k) words.push_back(palette[rnd(3)]);
          b.WriteBits(Rect(x, y, x + w, y + h), words.data());
          for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
              model[i].px[static_cast<std::size_t>((y + r) * b.Width() + x + c)] =
                  words[static_cast<std::size_t>(r * w + c)];
          copied = Rect(x, y, x + w, y + h);  // what it reports lies inside its block
          iscopy = true;
        }
      } else if (op == 7) {
        const int w = rnd(2) ? w0 : anysize(), h = rnd(2) ? h0 : anysize();
        what = "SetSize";
        reports = false;
        b.SetSize(w, h);
        model[i].resize(w, h);
      } else if (op == 8) {  // freed, and another made (its address may be the same)
        const int w = model[i].w, h = model[i].h;
        what = "made anew";
        bm[i].reset();
        bm[i] = std::make_unique<TBitmap>(w, h);
        model[i].reset(w, h);
        attach(i);
        for (int k = 0; k < nbitmaps; ++k) ASSERT_TRUE(tiles::same(*bm[k], model[k])) << what << " " << k;
        continue;
      } else {
        // A drawing operation, done on a fresh copy of the model's picture
        // too: the drawing rules are tested elsewhere, here only what the
        // tracking could spoil.
        TBitmap fresh(model[i].w, model[i].h);
        fresh.WriteBits(Rect(0, 0, model[i].w, model[i].h), model[i].px.data());
        std::function<void(TCanvas*)> draw;
        const TColor pen = colour(), brush = colour();
        const bool clear = rnd(4) == 0;
        const int pw = 1 + rnd(2);
        const int x1 = coord(b.Width()), y1 = coord(b.Height());
        // Mostly small shapes, as the window draws: most tiles stay as they were.
        const bool small = rnd(4) != 0;
        const int x2 = small ? x1 + rnd(25) - 12 : coord(b.Width());
        const int y2 = small ? y1 + rnd(25) - 12 : coord(b.Height());
        auto setup = [=](TCanvas* t) {
          t->Pen.Color = pen;
          t->Pen.Width = pw;
          t->Brush.Color = brush;
          t->Brush.Style = clear ? TBrushStyle::bsClear : TBrushStyle::bsSolid;
        };
        TBitmap sprite(1 + rnd(20), 1 + rnd(20));
        sprite.Canvas()->Brush.Color = brush;
        sprite.Canvas()->FillRect(Rect(rnd(5), rnd(5), rnd(20), rnd(20)));
        sprite.Transparent = rnd(3) != 0;
        switch (op % 5) {
          case 0:
            what = "FillRect";
            draw = [=](TCanvas* t) { setup(t); t->FillRect(Rect(x1, y1, x2, y2)); };
            break;
          case 1:
            what = "LineTo width " + std::to_string(pw);
            draw = [=](TCanvas* t) { setup(t); t->MoveTo(x1, y1); t->LineTo(x2, y2); };
            break;
          case 2:
            what = "Ellipse";
            draw = [=](TCanvas* t) { setup(t); t->Ellipse(x1, y1, x2, y2); };
            break;
          case 3:
            what = "SetPixel";
            draw = [=](TCanvas* t) { t->SetPixel(x1, y1, pen); };
            break;
          default:
            what = "Draw";
            draw = [&sprite, x1, y1](TCanvas* t) { t->Draw(x1, y1, sprite); };
            break;
        }
        draw(c);
        draw(fresh.Canvas());
        model[i].px = tiles::pixelsof(fresh);
      }
      SCOPED_TRACE("step " + std::to_string(step) + ": " + what + " on " + std::to_string(i));
      for (int k = 0; k < nbitmaps; ++k) ASSERT_TRUE(tiles::same(*bm[k], model[k])) << "bitmap " << k;
      if (reports) {
        ASSERT_TRUE(tiles::covered(before, b, reported[i], iscopy ? &copied : nullptr));
      }
      for (int k = 0; k < nbitmaps; ++k)
        if (k != i) {
          ASSERT_TRUE(reported[k].empty()) << "bitmap " << k;
        }
    }
  }
  // The passing over really took place, often.
  EXPECT_GT(passedover, 10000u) << "of " << totaltouched;
}

// What a copy at the same place writes: nothing over its equal copy, only
// the tiles written since on either side, and every tile of a copy it knows
// nothing about; the change reported is the bounds of those tiles, cut to
// the copied block. 100 x 70 is 7 x 5 tiles, the last column 4 pixels wide
// and the last row 6 pixels high.
TEST(graphics_tiles, a_copy_writes_only_tiles_written_since) {
  TBitmap src(100, 70), dst(100, 70), other(100, 70);
  tiles::numbered(src);
  const TRect all = Rect(0, 0, 100, 70);
  Changes ch;
  ch.attach(dst.Canvas());
  struct Step {
    const char* name;
    std::function<void()> before;
    TRect copy;
    std::uint64_t copied;
    bool change;
    TRect changed;
  };
  const Step steps[] = {
      {"first copy: every tile", [] {}, all, 35, true, all},
      {"again: nothing", [] {}, all, 0, false, {}},
      {"a source pixel", [&] { src.Canvas()->SetPixel(40, 20, clRed); }, all, 1, true, Rect(32, 16, 48, 32)},
      {"a destination pixel in the last tile", [&] { dst.Canvas()->SetPixel(99, 69, clRed); }, all, 1, true,
       Rect(96, 64, 100, 70)},
      {"a line across two tiles of the source",
       [&] {
         src.Canvas()->Pen.Width = 2;
         src.Canvas()->MoveTo(10, 5);
         src.Canvas()->LineTo(20, 5);
       },
       all, 2, true, Rect(0, 0, 32, 16)},
      {"a block not on tile edges over known tiles: nothing", [] {}, Rect(8, 8, 40, 40), 0, false, {}},
      {"a block over a tile written since: that tile's part",
       [&] { src.Canvas()->SetPixel(36, 36, clBlue); }, Rect(8, 8, 40, 40), 1, true, Rect(32, 32, 40, 40)},
      {"a tile copied in part is not known whole: copied again", [] {}, all, 1, true, Rect(32, 32, 48, 48)},
      {"a source tile written with its own pixels: copied",
       [&] { src.Canvas()->CopyRect(Rect(0, 0, 4, 4), *src.Canvas(), Rect(0, 0, 4, 4)); }, all, 1, true,
       Rect(0, 0, 16, 16)},
      {"a read through the read-only pointer: nothing",
       [&] { (void)static_cast<const TBitmap&>(src).Bits()[0]; }, all, 0, false, {}},
      {"raw words written: their tiles",
       [&] {
         const std::uint32_t words[4] = {7, 7, 7, 7};
         src.WriteBits(Rect(15, 15, 17, 17), words);
       },
       all, 4, true, Rect(0, 0, 32, 32)},
      {"another source over it: every tile", [] {}, all, 35, true, all},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.before();
    ch.rects.clear();
    ch.parts.clear();
    const TBitmap& from = std::string(s.name) == "another source over it: every tile" ? other : src;
    const std::uint64_t before = CopyTilesCopied();
    dst.Canvas()->CopyRect(s.copy, *from.Canvas(), s.copy);
    EXPECT_EQ(CopyTilesCopied() - before, s.copied);
    ASSERT_TRUE(tiles::same(dst, tiles::Model{100, 70, tiles::pixelsof(from)}) ||
                s.copy.Width() != 100);
    ASSERT_EQ(ch.rects.size(), s.change ? 1u : 0u);
    if (s.change) {
      EXPECT_TRUE(samerect(ch.rects[0], s.changed));
    }
  }
}

// A freed bitmap's place in memory may well go to the next one made: what
// a copy knew about the old one must not pass for the new one.
TEST(graphics_tiles, a_new_source_in_a_freed_ones_place_is_copied) {
  TBitmap dst(48, 32);
  auto src = std::make_unique<TBitmap>(48, 32);
  src->Canvas()->Brush.Color = clRed;
  src->Canvas()->FillRect(Rect(0, 0, 48, 32));
  const TRect all = Rect(0, 0, 48, 32);
  dst.Canvas()->CopyRect(all, *src->Canvas(), all);
  src.reset();
  src = std::make_unique<TBitmap>(48, 32);  // white
  const std::uint64_t visited = CopyTilesCopied();
  dst.Canvas()->CopyRect(all, *src->Canvas(), all);
  EXPECT_EQ(CopyTilesCopied() - visited, 6u);
  EXPECT_TRUE(tiles::same(dst, tiles::Model{48, 32, std::vector<std::uint32_t>(48 * 32, 0x00FFFFFFu)}));
}
