#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/runtime.h"

namespace graphics {

TColor ColorToRGB(TColor c) {
  if (c >= 0) return c & 0x00FFFFFF;
  // A system colour: its low byte is the index of the colour in the
  // system's table. This program fixes the few it uses; any other index
  // reads as black.
  switch (c & 0xFF) {
    case 5:  // window background
      return RGB(255, 255, 255);
    case 8:  // window text
      return RGB(0, 0, 0);
    case 10:  // active border
      return RGB(180, 180, 180);
    case 15:  // button face
      return RGB(240, 240, 240);
    case 18:  // button text
      return RGB(0, 0, 0);
    default:
      return RGB(0, 0, 0);
  }
}

namespace {

// The intersection of r with the surface 0..w-1 x 0..h-1; empty when
// Right <= Left or Bottom <= Top.
TRect cliprect(const TRect& r, int w, int h) {
  return TRect{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, w),
               std::min(r.Bottom, h)};
}

__extension__ typedef __int128 int128;

bool isempty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Bounding box of the pixels written by one operation, grown pixel by pixel.
struct Bounds {
  int minx = 0, miny = 0, maxx = -1, maxy = -1;
  bool any = false;
  void add(int x, int y) {
    if (!any) {
      minx = maxx = x;
      miny = maxy = y;
      any = true;
      return;
    }
    minx = std::min(minx, x);
    maxx = std::max(maxx, x);
    miny = std::min(miny, y);
    maxy = std::max(maxy, y);
  }
  TRect rect() const { return TRect{minx, miny, maxx + 1, maxy + 1}; }
};

// One thread draws. Every write takes a fresh stamp, every bitmap a fresh
// id; 64 bits do not run out.
std::uint64_t laststamp = 0;
std::uint64_t lastid = 0;
std::uint64_t tilescopied = 0;
std::uint64_t nextstamp() { return ++laststamp; }

}  // namespace

std::uint64_t CopyTilesCopied() { return tilescopied; }

// ---- TCanvas ----

void TCanvas::changed(TRect r) {
  if (!OnChange || isempty(r)) return;
  parts_.assign(1, r);
  OnChange(r);
  parts_.clear();
}

void TCanvas::MoveTo(int x, int y) { penpos_ = TPoint{x, y}; }

// The line rule: the path runs along the major axis (the one with the
// larger distance; x on an exact diagonal) one pixel per step; at step i
// the minor coordinate is the start's plus i * dminor / dmajor rounded to
// the nearest integer, an exact half going away from the start. Width 1
// covers steps 0..n-1 (start pixel covered, end pixel not; nothing for a
// zero-length line). A wider pen stamps a Width x Width block at each path
// pixel, reaching Width/2 pixels to the left and above it (for width 2:
// x-1..x, y-1..y), and covers the end pixel too (steps 0..n), so that a
// width-2 line fills exactly the corners of its span rectangle
// [min-1, max] in each axis and a zero-length one is a 2 x 2 block.
void TCanvas::LineTo(int x, int y) {
  const TPoint from = penpos_;
  penpos_ = TPoint{x, y};
  TBitmap* s = surface_;
  const int w = s->Width();
  const int h = s->Height();
  const int pw = std::max(Pen.Width, 1);
  const std::uint32_t word = ColorToWord(Pen.Color);

  const long long dx = static_cast<long long>(x) - from.X;
  const long long dy = static_cast<long long>(y) - from.Y;
  const long long adx = dx < 0 ? -dx : dx;
  const long long ady = dy < 0 ? -dy : dy;
  const bool xmajor = adx >= ady;
  const long long n = xmajor ? adx : ady;      // steps along the major axis
  const long long m = xmajor ? ady : adx;      // distance along the minor axis
  const int smaj = (xmajor ? dx : dy) < 0 ? -1 : 1;
  const int smin = (xmajor ? dy : dx) < 0 ? -1 : 1;
  const long long last = pw == 1 ? n - 1 : n;  // last step drawn
  if (last < 0) return;

  // Stamp offsets relative to the path pixel.
  const int lo = -(pw / 2);
  const int hi = lo + pw - 1;

  // Only the steps whose stamp can reach the surface along the major axis
  // are walked, so that a line far outside costs nothing.
  const long long c0 = xmajor ? from.X : from.Y;
  const long long size = xmajor ? w : h;
  const long long cmin = -hi;            // smallest major coordinate that can touch
  const long long cmax = size - 1 - lo;  // largest one
  long long ifirst, ilast;
  if (smaj > 0) {
    ifirst = cmin - c0;
    ilast = cmax - c0;
  } else {
    ifirst = c0 - cmax;
    ilast = c0 - cmin;
  }
  ifirst = std::max(ifirst, 0LL);
  ilast = std::min(ilast, last);

  if (ifirst > ilast) return;

  // The minor offset at step i is floor((2 i m + n) / 2n), kept as a
  // quotient and remainder and advanced by 2m per step (m <= n, so the
  // quotient grows by at most one). The first step's value is computed in
  // 128 bits: with 32-bit end points 2 i m can exceed 64 bits.
  const long long twon = 2 * n;
  long long off = 0, rem = n;
  if (n > 0) {
    const int128 num = static_cast<int128>(2) * ifirst * m + n;
    off = static_cast<long long>(num / twon);
    rem = static_cast<long long>(num % twon);
  }
  const long long minor0 = xmajor ? from.Y : from.X;
  std::uint32_t* bits = s->pixels();
  const std::size_t stride = static_cast<std::size_t>(w);
  const std::uint64_t stamp = nextstamp();
  std::uint64_t* stamps = s->tiles_.stamps.data();
  const std::size_t across = static_cast<std::size_t>(s->tilesacross_);
  Bounds b;
  for (long long i = ifirst; i <= ilast; ++i) {
    const long long major = c0 + smaj * i;
    const long long minor = minor0 + smin * off;
    const long long px = xmajor ? major : minor;
    const long long py = xmajor ? minor : major;
    for (int oy = lo; oy <= hi; ++oy) {
      const long long yy = py + oy;
      if (yy < 0 || yy >= h) continue;
      std::uint64_t* tilerow = stamps + (static_cast<std::size_t>(yy) / TBitmap::tileside) * across;
      for (int ox = lo; ox <= hi; ++ox) {
        const long long xx = px + ox;
        if (xx < 0 || xx >= w) continue;
        bits[static_cast<std::size_t>(yy) * stride + static_cast<std::size_t>(xx)] = word;
        tilerow[static_cast<std::size_t>(xx) / TBitmap::tileside] = stamp;
        s->lastwrite_ = stamp;
        b.add(static_cast<int>(xx), static_cast<int>(yy));
      }
    }
    rem += 2 * m;
    if (rem >= twon) {
      rem -= twon;
      ++off;
    }
  }
  if (b.any) changed(b.rect());
}

void TCanvas::FillRect(const TRect& r) {
  if (Brush.Style == TBrushStyle::bsClear) return;  // a hollow brush paints nothing
  TBitmap* s = surface_;
  const TRect c = cliprect(r, s->Width(), s->Height());
  if (isempty(c)) return;
  const std::uint32_t word = ColorToWord(Brush.Color);
  const std::size_t w = static_cast<std::size_t>(s->Width());
  const std::size_t n = static_cast<std::size_t>(c.Right - c.Left);
  // The first row word by word, every further row copied from it: memcpy
  // is the fastest store loop at hand.
  std::uint32_t* first = s->pixels() + static_cast<std::size_t>(c.Top) * w +
                         static_cast<std::size_t>(c.Left);
  std::fill(first, first + n, word);
  for (int y = c.Top + 1; y < c.Bottom; ++y)
    std::memcpy(first + static_cast<std::size_t>(y - c.Top) * w, first, n * sizeof(std::uint32_t));
  s->stamprect(c, nextstamp());
  changed(c);
}

// A pixel belongs to the ellipse when its centre lies inside the ellipse
// inscribed in the box. In doubled coordinates relative to the box centre,
// u = 2x + 1 - (Left + Right) and v = 2y + 1 - (Top + Bottom), that is
// u^2 h^2 + v^2 w^2 <= w^2 h^2, all in integers: the shape is exactly
// symmetric and a w-wide box gives a shape w pixels across. Pixels of the
// shape with a 4-neighbour outside it form the outline (pen colour); the
// rest is the interior (brush colour, unless the brush is clear). The
// outline is one pixel wide whatever the pen width. An inverted box is
// put right way round first, as the original did.
void TCanvas::Ellipse(const TRect& box) {
  const long long l = std::min(box.Left, box.Right);
  const long long r = std::max(box.Left, box.Right);
  const long long t = std::min(box.Top, box.Bottom);
  const long long btm = std::max(box.Top, box.Bottom);
  const long long w = r - l;
  const long long h = btm - t;
  if (w <= 0 || h <= 0) return;
  TBitmap* s = surface_;
  const int sw = s->Width();
  const int sh = s->Height();
  // Entirely outside: nothing to do (also keeps huge boxes cheap).
  if (r <= 0 || btm <= 0 || l >= sw || t >= sh) return;

  const long double ww = static_cast<long double>(w) * w;
  const long double hh = static_cast<long double>(h) * h;
  auto inside = [&](long long x, long long y) {
    const long double u = static_cast<long double>(2 * x + 1 - (l + r));
    const long double v = static_cast<long double>(2 * y + 1 - (t + btm));
    return u * u * hh + v * v * ww <= ww * hh;
  };
  // The columns x1..x2 of the shape in row y; false when the row holds none.
  auto span = [&](long long y, long long& x1, long long& x2) {
    if (y < t || y >= btm) return false;
    const long double v = static_cast<long double>(2 * y + 1 - (t + btm));
    const long double rest = ww * hh - v * v * ww;
    if (rest < 0) return false;
    // |u| <= sqrt(rest) / h with u = 2x + 1 - (l + r): an estimate of the
    // rightmost column, then corrected by the exact test.
    const long double umax = std::sqrt(rest) / static_cast<long double>(h);
    long long xr = static_cast<long long>(
        std::floor((umax + static_cast<long double>(l + r - 1)) / 2));
    xr = std::min(xr, r - 1);
    while (xr >= l && !inside(xr, y)) --xr;
    while (xr + 1 < r && inside(xr + 1, y)) ++xr;
    if (xr < l) return false;
    x2 = xr;
    x1 = (l + r - 1) - xr;  // the mirror image about the box centre
    return x1 <= x2;
  };

  const std::uint32_t penword = ColorToWord(Pen.Color);
  const std::uint32_t brushword = ColorToWord(Brush.Color);
  const bool fill = Brush.Style != TBrushStyle::bsClear;
  std::uint32_t* bits = s->pixels();
  const std::uint64_t stamp = nextstamp();
  Bounds b;
  const long long y1 = std::max(t, 0LL);
  const long long y2 = std::min(btm, static_cast<long long>(sh));
  for (long long y = y1; y < y2; ++y) {
    long long a1, a2;
    if (!span(y, a1, a2)) continue;
    long long p1 = 0, p2 = -1, n1 = 0, n2 = -1;
    const bool hasprev = span(y - 1, p1, p2);
    const bool hasnext = span(y + 1, n1, n2);
    // Interior columns: inside the row's span (not at its ends) and inside
    // the spans of both neighbouring rows.
    long long i1 = a1 + 1, i2 = a2 - 1;
    if (!hasprev || !hasnext) {
      i1 = 1;
      i2 = 0;
    } else {
      i1 = std::max({i1, p1, n1});
      i2 = std::min({i2, p2, n2});
    }
    const long long x1 = std::max(a1, 0LL);
    const long long x2 = std::min(a2, static_cast<long long>(sw) - 1);
    std::uint32_t* row = bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(sw);
    if (x1 <= x2) s->stamprun(static_cast<int>(y), static_cast<int>(x1), static_cast<int>(x2) + 1, stamp);
    for (long long x = x1; x <= x2; ++x) {
      const bool interior = x >= i1 && x <= i2;
      if (interior) {
        if (!fill) continue;
        row[x] = brushword;
      } else {
        row[x] = penword;
      }
      b.add(static_cast<int>(x), static_cast<int>(y));
    }
  }
  if (b.any) changed(b.rect());
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& from, const TRect& src) {
  TBitmap* d = surface_;
  const TBitmap* s = from.surface_;
  const long long cw = std::min<long long>(static_cast<long long>(dest.Right) - dest.Left,
                                           static_cast<long long>(src.Right) - src.Left);
  const long long ch = std::min<long long>(static_cast<long long>(dest.Bottom) - dest.Top,
                                           static_cast<long long>(src.Bottom) - src.Top);
  if (cw <= 0 || ch <= 0) return;
  // Offsets i (columns) and j (rows) into the copied block for which both
  // the source pixel and the destination pixel lie on their surfaces.
  long long i1 = 0, i2 = cw, j1 = 0, j2 = ch;
  i1 = std::max({i1, -static_cast<long long>(dest.Left), -static_cast<long long>(src.Left)});
  i2 = std::min({i2, static_cast<long long>(d->Width()) - dest.Left,
                 static_cast<long long>(s->Width()) - src.Left});
  j1 = std::max({j1, -static_cast<long long>(dest.Top), -static_cast<long long>(src.Top)});
  j2 = std::min({j2, static_cast<long long>(d->Height()) - dest.Top,
                 static_cast<long long>(s->Height()) - src.Top});
  if (i2 <= i1 || j2 <= j1) return;
  const std::size_t n = static_cast<std::size_t>(i2 - i1);
  const std::size_t dw = static_cast<std::size_t>(d->Width());
  const std::size_t sw = static_cast<std::size_t>(s->Width());
  const long long dx = dest.Left + i1, sx = src.Left + i1;
  const TRect area{static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dest.Top + j1),
                   static_cast<std::int32_t>(dx + static_cast<long long>(n)),
                   static_cast<std::int32_t>(dest.Top + j2)};
  // Another surface at the same place (the layers onto each other and the
  // screen): tile by tile, passing over what is known to be there already.
  if (d != s && dest.Left == src.Left && dest.Top == src.Top) {
    copytiles(*s, area);
    return;
  }
  // Row by row; a copy within one surface moving rows downwards walks
  // bottom-up, so that no source row is overwritten before it is read.
  auto copyrow = [&](long long j) {
    const std::uint32_t* sp = s->Bits() + static_cast<std::size_t>(src.Top + j) * sw +
                              static_cast<std::size_t>(sx);
    std::uint32_t* dp = d->pixels() + static_cast<std::size_t>(dest.Top + j) * dw +
                        static_cast<std::size_t>(dx);
    std::memmove(dp, sp, n * sizeof(std::uint32_t));
  };
  if (d == s && dest.Top > src.Top) {
    for (long long j = j2 - 1; j >= j1; --j) copyrow(j);
  } else {
    for (long long j = j1; j < j2; ++j) copyrow(j);
  }
  d->stamprect(area, nextstamp());
  changed(area);
}

// The copy of area a (clipped to both surfaces) from s at the same place,
// band of tiles by band. A tile is passed over when this surface knows it
// holds s's pixels there and neither side has written the tile since;
// every other tile of the area is copied, row by row, and one the copy
// covers whole is then known to hold s's pixels as of their current stamps. The change reported is the runs of copied tiles, one
// rectangle per run and band.
void TCanvas::copytiles(const TBitmap& s, const TRect& a) {
  TBitmap* d = surface_;
  constexpr int side = TBitmap::tileside;
  const std::uint64_t stamp = nextstamp();
  const std::size_t dw = static_cast<std::size_t>(d->width_);
  const std::size_t sw = static_cast<std::size_t>(s.width_);
  const int txa = a.Left / side, txb = (a.Right - 1) / side;  // tile columns touched
  parts_.clear();
  for (int ty = a.Top / side; ty <= (a.Bottom - 1) / side; ++ty) {
    const int ty0 = ty * side;
    const int y1 = std::max(ty0, a.Top), y2 = std::min({ty0 + side, d->height_, a.Bottom});
    const bool rowwhole = y1 == ty0 && y2 == std::min(ty0 + side, d->height_);
    const std::size_t drow = static_cast<std::size_t>(ty) * static_cast<std::size_t>(d->tilesacross_);
    // The source tile covers at least what this one covers: the area
    // lies on both surfaces.
    const std::size_t srow = static_cast<std::size_t>(ty) * static_cast<std::size_t>(s.tilesacross_);
    const std::size_t first = parts_.size();
    for (int tx = txa; tx <= txb; ++tx) {
      const int x1 = std::max(tx * side, a.Left), x2 = std::min(tx * side + side, a.Right);
      const bool whole = rowwhole && x1 == tx * side && x2 == std::min(tx * side + side, d->width_);
      const std::size_t dt = drow + static_cast<std::size_t>(tx);
      TBitmap::Known& k = d->tiles_.known[dt];
      const std::uint64_t srcstamp = s.tiles_.stamps[srow + static_cast<std::size_t>(tx)];
      // Known to hold the source's pixels: whatever part of it is covered.
      if (k.srcid == s.id_ && k.srcstamp == srcstamp && k.ownstamp == d->tiles_.stamps[dt]) continue;
      ++tilescopied;
      d->tiles_.stamps[dt] = stamp;
      d->lastwrite_ = stamp;
      k = whole ? TBitmap::Known{s.id_, srcstamp, stamp} : TBitmap::Known{};
      if (parts_.size() > first && parts_.back().Right == x1)
        parts_.back().Right = x2;
      else
        parts_.push_back(TRect{x1, y1, x2, y2});
    }
    for (int y = y1; y < y2; ++y) {
      const std::uint32_t* sp = s.pixels_.data() + static_cast<std::size_t>(y) * sw;
      std::uint32_t* dp = d->pixels_.data() + static_cast<std::size_t>(y) * dw;
      for (std::size_t p = first; p < parts_.size(); ++p)
        std::memcpy(dp + parts_[p].Left, sp + parts_[p].Left,
                    static_cast<std::size_t>(parts_[p].Right - parts_[p].Left) * sizeof(std::uint32_t));
    }
  }
  if (parts_.empty()) return;
  TRect bounds = parts_.front();
  for (const TRect& r : parts_) {
    bounds.Left = std::min(bounds.Left, r.Left);
    bounds.Right = std::max(bounds.Right, r.Right);
  }
  bounds.Bottom = parts_.back().Bottom;
  if (OnChange) OnChange(bounds);
  parts_.clear();
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  TBitmap* d = surface_;
  const long long bw = bitmap.Width(), bh = bitmap.Height();
  const long long i1 = std::max(0LL, -static_cast<long long>(x));
  const long long i2 = std::min(bw, static_cast<long long>(d->Width()) - x);
  const long long j1 = std::max(0LL, -static_cast<long long>(y));
  const long long j2 = std::min(bh, static_cast<long long>(d->Height()) - y);
  if (i2 <= i1 || j2 <= j1) return;
  const std::size_t dw = static_cast<std::size_t>(d->Width());
  const std::size_t sw = static_cast<std::size_t>(bw);
  const std::size_t n = static_cast<std::size_t>(i2 - i1);
  const bool transparent = bitmap.Transparent;
  const std::uint32_t key = transparent ? ColorToWord(bitmap.TransparentColor()) : 0;
  for (long long j = j1; j < j2; ++j) {
    const std::uint32_t* sp =
        bitmap.Bits() + static_cast<std::size_t>(j) * sw + static_cast<std::size_t>(i1);
    std::uint32_t* dp =
        d->pixels() + static_cast<std::size_t>(y + j) * dw + static_cast<std::size_t>(x + i1);
    if (!transparent) {
      std::memmove(dp, sp, n * sizeof(std::uint32_t));
    } else {
      for (std::size_t k = 0; k < n; ++k)
        if (sp[k] != key) dp[k] = sp[k];
    }
  }
  const TRect written{static_cast<std::int32_t>(x + i1), static_cast<std::int32_t>(y + j1),
                      static_cast<std::int32_t>(x + i2), static_cast<std::int32_t>(y + j2)};
  d->stamprect(written, nextstamp());
  changed(written);
}

TColor TCanvas::Pixel(int x, int y) const {
  const TBitmap* s = surface_;
  if (x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return -1;
  return WordToColor(s->Bits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->Width()) +
                               static_cast<std::size_t>(x)]);
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  TBitmap* s = surface_;
  if (x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return;
  s->pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->Width()) +
              static_cast<std::size_t>(x)] = ColorToWord(c);
  s->tiles_.stamps[s->tileof(x, y)] = s->lastwrite_ = nextstamp();
  changed(TRect{x, y, x + 1, y + 1});
}

// ---- TBitmap ----

TBitmap::TBitmap() : lastwrite_(nextstamp()), id_(++lastid), canvas_(this) {}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

void TBitmap::WriteBits(const TRect& r, const std::uint32_t* words) {
  if (r.Left < 0 || r.Top < 0 || r.Right > width_ || r.Bottom > height_ || r.Right < r.Left ||
      r.Bottom < r.Top)
    platform::raiserange();
  if (isempty(r)) return;
  const std::size_t n = static_cast<std::size_t>(r.Width());
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(r.Left),
                words + static_cast<std::size_t>(y - r.Top) * n, n * sizeof(std::uint32_t));
  stamprect(r, nextstamp());
  canvas_.changed(r);
}

void TBitmap::stamprun(int y, int x1, int x2, std::uint64_t stamp) {
  lastwrite_ = stamp;
  std::uint64_t* row = tiles_.stamps.data() + static_cast<std::size_t>(y / tileside) * static_cast<std::size_t>(tilesacross_);
  for (int tx = x1 / tileside; tx <= (x2 - 1) / tileside; ++tx) row[tx] = stamp;
}

void TBitmap::stamprect(const TRect& r, std::uint64_t stamp) {
  for (int ty = r.Top / tileside; ty <= (r.Bottom - 1) / tileside; ++ty)
    stamprun(ty * tileside, r.Left, r.Right, stamp);
}

TBitmap::Tiles TBitmap::newtiles(int w, int h) {
  const std::size_t across = static_cast<std::size_t>((w + tileside - 1) / tileside);
  const std::size_t down = static_cast<std::size_t>((h + tileside - 1) / tileside);
  Tiles t;
  t.stamps.assign(across * down, nextstamp());
  t.known.assign(across * down, Known{});
  return t;
}

void TBitmap::settiles(Tiles& tiles, int w) noexcept {
  tiles_.stamps.swap(tiles.stamps);
  tiles_.known.swap(tiles.known);
  tilesacross_ = (w + tileside - 1) / tileside;
  lastwrite_ = nextstamp();
}

TColor TBitmap::TransparentColor() const {
  // An empty bitmap has no bottom-left pixel; it draws nothing anyway.
  if (width_ <= 0 || height_ <= 0) return clWhite;
  return WordToColor(pixels_[static_cast<std::size_t>(height_ - 1) * static_cast<std::size_t>(width_)]);
}

// The overlapping part of the old picture is kept in place; pixels that
// the new size adds are white. A negative size is a range error.
void TBitmap::SetSize(int w, int h) {
  if (w < 0 || h < 0) platform::raiserange();
  if (w == width_ && h == height_) return;
  const std::uint32_t white = ColorToWord(clWhite);
  std::vector<std::uint32_t> next(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), white);
  const int cw = std::min(w, width_);
  const int ch = cw > 0 ? std::min(h, height_) : 0;  // no row to copy into a 0-wide picture
  for (int y = 0; y < ch; ++y)
    std::memcpy(next.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                static_cast<std::size_t>(cw) * sizeof(std::uint32_t));
  Tiles tiles = newtiles(w, h);
  pixels_.swap(next);
  settiles(tiles, w);
  width_ = w;
  height_ = h;
}

void TBitmap::LoadFromText(const std::vector<const char*>& rows,
                           const std::vector<std::pair<char, TColor>>& palette) {
  const int h = static_cast<int>(rows.size());
  const int w = h == 0 ? 0 : static_cast<int>(std::strlen(rows[0]));
  for (int y = 0; y < h; ++y)
    if (static_cast<int>(std::strlen(rows[static_cast<std::size_t>(y)])) != w)
      throw std::invalid_argument("picture row " + std::to_string(y) + " is not " +
                                  std::to_string(w) + " pixels wide");
  std::vector<std::uint32_t> next(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const char* row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < w; ++x) {
      const char ch = row[x];
      auto it = std::find_if(palette.begin(), palette.end(),
                             [ch](const std::pair<char, TColor>& e) { return e.first == ch; });
      if (it == palette.end())
        throw std::invalid_argument(std::string("picture letter '") + ch + "' has no colour");
      next[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          ColorToWord(it->second);
    }
  }
  Tiles tiles = newtiles(w, h);
  pixels_.swap(next);
  settiles(tiles, w);
  width_ = w;
  height_ = h;
}

}  // namespace graphics
