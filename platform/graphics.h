// Our own exact raster: colours, points, rectangles, 32-bit bitmaps and the
// canvas that draws on them the way the original platform's GDI did.
// No Qt here: every pixel is testable without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace graphics {

// $00BBGGRR. Negative values are system colours, resolved by ColorToRGB.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// System colours: their codes are negative, as in the original class library.
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
constexpr TColor clActiveBorder = static_cast<TColor>(0xFF00000Au);

// The plain $00BBGGRR value of c; system colours map to this program's fixed
// choices (button face 240,240,240; window text black; active border 180,180,180).
TColor ColorToRGB(TColor c);

inline int GetRValue(TColor c) { return c & 0xFF; }
inline int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline int GetBValue(TColor c) { return (c >> 16) & 0xFF; }
inline TColor RGB(int r, int g, int b) { return (b << 16) | (g << 8) | r; }

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};
inline TPoint Point(std::int32_t x, std::int32_t y) { return TPoint{x, y}; }
inline bool operator==(const TPoint& a, const TPoint& b) { return a.X == b.X && a.Y == b.Y; }

// Right and Bottom are exclusive.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::int32_t Width() const { return Right - Left; }
  std::int32_t Height() const { return Bottom - Top; }
};
inline TRect Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  return TRect{l, t, r, b};
}
inline bool operator==(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

struct TPen {
  TColor Color = clBlack;
  int Width = 1;  // 1 or 2
};

enum class TBrushStyle { bsSolid, bsClear };
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

class TBitmap;

// Draws on a pixel surface. Every drawing operation is clipped to the
// surface and reports what it wrote to OnChange (when set), already
// clipped, so that a screen surface can show it at once: the bounds, and
// during the call ChangedParts(), the rectangles written.
class TCanvas {
 public:
  explicit TCanvas(TBitmap* surface) : surface_(surface) {}

  TPen Pen;
  TBrush Brush;
  std::function<void(const TRect&)> OnChange;
  // While OnChange runs: the rectangles the operation wrote, inside the
  // bounds it was given; they do not overlap and run in bands from top to
  // bottom, left to right in each (one rectangle for all but a tile copy).
  const std::vector<TRect>& ChangedParts() const { return parts_; }

  TPoint PenPos() const { return penpos_; }
  void MoveTo(int x, int y);
  // A line from the pen position to (x, y), which becomes the pen position.
  // Width 1 covers the start pixel, not the end pixel (a zero-length line
  // draws nothing). A 2-pixel pen stamps a 2 x 2 block left of and above
  // each path pixel, end pixel included, so the line fills exactly the
  // rectangle [min - 1, max] x [min - 1, max] of its ends' span.
  void LineTo(int x, int y);
  // Fills r (exclusive right and bottom) with the brush colour; an empty or
  // inverted r, or a bsClear brush, fills nothing.
  void FillRect(const TRect& r);
  // An ellipse inscribed in r (exclusive right and bottom; an inverted r is
  // put right way round): a 1-pixel outline in the pen colour, the inside
  // in the brush colour unless its style is bsClear. Exactly symmetric; a
  // 16 x 16 box gives a disc 16 pixels across.
  void Ellipse(const TRect& r);
  void Ellipse(int x1, int y1, int x2, int y2) { Ellipse(TRect{x1, y1, x2, y2}); }
  // Copies rectangle src of canvas from onto rectangle dest of this canvas
  // (same size in this program; different sizes are not scaled, the
  // smaller of the two sizes is copied). Clipped to both surfaces.
  //
  // A copy between two surfaces at the same position (dest and src start
  // at the same corner: the layer case) passes over the tiles that the
  // destination is known to hold unchanged from the source since an
  // earlier copy that covered them whole: neither side has been written
  // there since. The other tiles are copied plainly and reported as the
  // parts of the change, so a layer flushed again onto its equal copy
  // writes and reports nothing, and after a redraw only the tiles that were
  // drawn on are copied on and shown.
  //
  // This is the raster's one cache, and what a full redraw of the window
  // costs rests on it: the window marks the whole drawing after every step
  // of a hold. Measured with bench/holdloop, the hold of expand on the
  // 39-gon (1000 over the median time between steps, CPU share of a core,
  // a pass outside its wait), offscreen and under Xvfb: with it 14.15 and
  // 13.99 steps/s, 3.6 and 4.5 %, 0.63 and 1.50 ms; copying every tile
  // 13.83 and 13.57 steps/s, 5.7 and 7.5 %, 2.13 and 3.65 ms. It needs
  // nothing reset: every write of a bitmap goes through its canvas or
  // WriteBits and stamps what it wrote.
  void CopyRect(const TRect& dest, const TCanvas& from, const TRect& src);
  // Draws bitmap with its top-left corner at (x, y). When the bitmap is
  // Transparent, pixels of its TransparentColor are left out.
  void Draw(int x, int y, const TBitmap& bitmap);

  TColor Pixel(int x, int y) const;  // -1 outside the surface
  void SetPixel(int x, int y, TColor c);

  TBitmap* Surface() const { return surface_; }

 private:
  friend class TBitmap;
  void changed(TRect r);
  void copytiles(const TBitmap& from, const TRect& area);
  TBitmap* surface_;
  TPoint penpos_;
  std::vector<TRect> parts_;
};

enum class TPixelFormat { pf1bit, pf4bit, pf24bit, pf32bit };

// A 32-bit pixel buffer with its canvas. Pixels are held as 0x00RRGGBB
// words (row-major, top row first) so that the screen layer can show them
// without conversion; the canvas speaks TColor ($00BBGGRR).
class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height);
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  TPixelFormat PixelFormat = TPixelFormat::pf32bit;
  bool Transparent = false;
  // The bottom-left pixel's colour, read when drawn (as the original's
  // automatic transparent colour).
  TColor TransparentColor() const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w) { SetSize(w, height_); }
  void SetHeight(int h) { SetSize(width_, h); }
  // Keeps the overlapping part of the picture; new pixels are white. A
  // negative size is a range error and changes nothing.
  void SetSize(int w, int h);

  TCanvas* Canvas() { return &canvas_; }
  const TCanvas* Canvas() const { return &canvas_; }

  // When the bitmap was last written (a drawing operation, a copy or a
  // WriteBits that wrote pixels, a new size or picture): equal values mean
  // nothing has been written in between.
  std::uint64_t LastWrite() const { return lastwrite_; }

  // Raw 0x00RRGGBB words, to read; row y starts at Bits() + y * Width().
  // There is no writable pointer: every write goes through the canvas or
  // WriteBits, so that what changed is always known.
  const std::uint32_t* Bits() const { return pixels_.data(); }
  // Puts words (row-major, r.Width() to a row) onto rectangle r, which must
  // lie on the bitmap: otherwise a range error, and nothing is written. A
  // write like any drawing operation, reported to the canvas's OnChange.
  void WriteBits(const TRect& r, const std::uint32_t* words);

  // Fills the bitmap from rows of letters, one character per pixel, with a
  // table from letter to colour; rows must all be as wide as the first.
  // A ragged row or a letter without colour throws std::invalid_argument
  // and leaves the bitmap as it was.
  void LoadFromText(const std::vector<const char*>& rows,
                    const std::vector<std::pair<char, TColor>>& palette);

  // Side of the square tiles whose writes a bitmap keeps track of: small
  // enough that a redraw of a polygon's outline copies little beyond its
  // lines, large enough that the tiles of a whole layer are looked at
  // quickly (61 x 51 for the drawing area).
  static constexpr int tileside = 16;

 private:
  friend class TCanvas;

  // Each tile has the stamp of its last write. Stamps come from one
  // counter for all bitmaps and every write takes a fresh one, so an equal
  // stamp means "not written since". (Keeping the same per row of tiles,
  // to pass over a whole row at one look, saved 7 us of a 7.6 us copy of
  // an equal layer, 23 us of a hold's pass: 0.02 of 71 ms, not measurable
  // in the hold's cadence, so it went.)
  // What a tile is known to hold: after a copy that covered it whole, the
  // pixels of source bitmap srcid at the same place as of that tile's
  // stamp srcstamp, while its own stamp was ownstamp.
  struct Known {
    std::uint64_t srcid = 0;  // 0: nothing known (ids start at 1)
    std::uint64_t srcstamp = 0;
    std::uint64_t ownstamp = 0;
  };
  struct Tiles {
    std::vector<std::uint64_t> stamps;  // dense: lines stamp pixel by pixel
    std::vector<Known> known;
  };

  // The pixels for our own canvas: its operations stamp what they write.
  std::uint32_t* pixels() { return pixels_.data(); }
  // The tile of pixel (x, y), which lies on the bitmap.
  std::size_t tileof(int x, int y) const {
    return (static_cast<std::size_t>(y) / tileside) * static_cast<std::size_t>(tilesacross_) +
           static_cast<std::size_t>(x) / tileside;
  }
  // Stamps the tiles of the pixels x1..x2-1 in row y / of the clipped,
  // non-empty rectangle r.
  void stamprun(int y, int x1, int x2, std::uint64_t stamp);
  void stamprect(const TRect& r, std::uint64_t stamp);
  // The tiles of a new picture of w x h, and putting them in place: every
  // tile freshly written, nothing known. Allocate first, then swap, so that a
  // failed allocation leaves the bitmap as it was.
  static Tiles newtiles(int w, int h);
  void settiles(Tiles& tiles, int w) noexcept;

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
  int tilesacross_ = 0;
  Tiles tiles_;
  std::uint64_t lastwrite_ = 0;  // last write of any of it
  std::uint64_t id_;             // unique for the run: addresses come back
  TCanvas canvas_;
};

// Tiles (whole or partly covered) that copies between surfaces at the same
// position have copied since the start; a tile passed over as known equal
// is not counted, nor any tile of other copies. Lets a test see what a copy
// passes over.
std::uint64_t CopyTilesCopied();

// 0x00RRGGBB word <-> TColor
inline std::uint32_t ColorToWord(TColor c) {
  const TColor p = ColorToRGB(c);
  return static_cast<std::uint32_t>((GetRValue(p) << 16) | (GetGValue(p) << 8) | GetBValue(p));
}
inline TColor WordToColor(std::uint32_t w) {
  return RGB(static_cast<int>((w >> 16) & 0xFF), static_cast<int>((w >> 8) & 0xFF),
             static_cast<int>(w & 0xFF));
}

}  // namespace graphics
