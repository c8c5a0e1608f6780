// The string grid's text painter: cell texts of a fixed-pitch font laid
// together from glyph tiles, with the same pixels as drawText.
#pragma once

#include <QCache>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace forms {

// The glyphs of a fixed-pitch font for the printable ASCII characters,
// looked up once per font. drawText shapes its text again at every call, and
// that shaping, with the painter's work per glyph, is most of what a cell
// costs when the hold loop rewrites the whole table after each step (the
// library's own text caches, QStaticText and QPixmapCache, cost more still:
// see the drawing benchmark).
//
// A glyph run holds the glyphs and positions drawText would use (the same
// glyph, one advance after the other: a fixed-pitch font has no kerning) and
// renders through the same glyph cache, so its pixels are the same. Faster
// still are tiles: the columns of pixels that slot k of a text owns,
// [floor(k * advance), floor((k + 1) * advance)) from the text's start (the
// text itself starts on a whole pixel), as drawn by such a run for character
// c on one background in one ink. A glyph may reach into the next slot's
// columns (at 13 pixels '1' and '4' do, at some slots); the tile of slot k
// is then drawn together with that neighbour, so the two blend exactly as
// they do in drawText, and a text laid together from tiles equals the run
// pixel for pixel. Glyphs that reach further, or above or below the cell,
// texts with other characters, proportional fonts: those cells are drawn by
// the run or by drawText.
class CellGlyphs {
 public:
  // Looks the glyphs of font up and forgets every tile.
  void reset(const QFont& font);

  // Lays out t as a glyph run; false when the table cannot (the caller
  // draws it with drawText). width is the text's advance.
  bool place(const std::string& t, qreal& width);
  // Draws what place laid out, with its baseline starting at (x, y).
  void draw(QPainter& p, int x, int y);

  // Writes t into img from tiles: the text starts at column x of the cell
  // inner (its background already filled), baseline at inner.top() +
  // baseline; nothing outside inner is written. False, with nothing
  // written, when some character cannot be tiled.
  bool drawtiles(QImage& img, const QRect& inner, int x, int baseline, QRgb back, QRgb ink, const std::string& t);

  // The tiles of one background, ink, cell height and baseline.
  struct Look {
    QRgb back, ink;
    int height, baseline;
  };

 private:
  static constexpr int first = 0x20, last = 0x7E, count = last - first + 1;
  // Texts longer than this many characters are drawn by the run.
  static constexpr int maxslots = 32;
  // Looks kept at once: a grid uses three (plain, fixed and selected cells).
  static constexpr int maxlooks = 8;
  // Tiles kept per look (about 0.6 kB each at 13 pixels); the least
  // recently used go first.
  static constexpr int maxtiles = 4096;
  // Room around a glyph drawn alone, to see where its ink goes.
  static constexpr int margin = 8;
  // Pixels per row of a tile: a slot is at most this wide (wider advances
  // are drawn by the run).
  static constexpr int tilestride = 8;

  // A tile: its rows of tilestride pixels, top row first.
  using Tile = std::vector<quint32>;

  // What one look knows. reach[k][c]: where character c drawn at slot k
  // puts ink: 0 not known yet, 1 inside its slot, 2 also in the next slot's
  // columns, -1 anywhere else (above or below the cell, left of its slot, or
  // further right). A tile is keyed by its slot, its character and the
  // character before it when that one's ink reaches in.
  struct Tiles {
    std::vector<std::int8_t> reach = std::vector<std::int8_t>(maxslots * count, 0);
    QCache<std::uint32_t, Tile> tiles{maxtiles};
  };

  Tiles& tilesof(const Look& look);
  QImage drawalone(const Look& look, int k, int c0, int c) const;
  int reachof(const Look& look, Tiles& s, int k, int c);
  const Tile& tileof(const Look& look, Tiles& s, int k, int c0, int c);

  bool ready_ = false;
  bool evenpitch_ = false;
  QFont font_;
  QRawFont raw_;
  quint32 glyph_[count] = {};
  qreal advance_[count] = {};
  qreal slotx_[maxslots + 2] = {};  // where slot k starts, from the text's start
  int slotcol_[maxslots + 2] = {};  // its first pixel column
  QCache<Look, Tiles> looks_{maxlooks};
  QList<quint32> indexes_;
  QList<QPointF> positions_;
  QGlyphRun run_;
};

inline bool operator==(const CellGlyphs::Look& a, const CellGlyphs::Look& b) {
  return a.back == b.back && a.ink == b.ink && a.height == b.height && a.baseline == b.baseline;
}
inline std::size_t qHash(const CellGlyphs::Look& l, std::size_t seed = 0) {
  return qHashMulti(seed, l.back, l.ink, l.height, l.baseline);
}

}  // namespace forms
