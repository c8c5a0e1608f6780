// The string grid's glyph tiles (see forms_cellglyphs.h).
#include "platform/forms_cellglyphs.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace forms {

void CellGlyphs::reset(const QFont& font) {
  ready_ = false;
  looks_.clear();
  font_ = font;
  if (!QFontInfo(font).fixedPitch()) return;
  const QFontMetricsF fm(font);
  for (int c = first; c <= last; ++c) {
    const QString one(QChar(static_cast<char16_t>(c)));
    QTextLayout layout(one, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) return;
    const QRawFont raw = runs[0].rawFont();
    if (c == first) {
      raw_ = raw;
    } else if (!(raw == raw_)) {
      return;  // a fallback font for this character: the run must be one font
    }
    glyph_[c - first] = runs[0].glyphIndexes()[0];
    advance_[c - first] = fm.horizontalAdvance(one);
  }
  // Tiles need one advance for every character.
  evenpitch_ = std::all_of(advance_, advance_ + count,
                           [this](qreal a) { return a == advance_[0] && a > 0 && a <= tilestride; });
  qreal x = 0;
  for (int k = 0; k <= maxslots + 1; ++k) {
    slotx_[k] = x;
    slotcol_[k] = static_cast<int>(std::floor(x));
    x += advance_[0];
  }
  ready_ = true;
}

bool CellGlyphs::place(const std::string& t, qreal& width) {
  if (!ready_) return false;
  indexes_.resize(static_cast<qsizetype>(t.size()));
  positions_.resize(static_cast<qsizetype>(t.size()));
  qreal x = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c < first || c > last) return false;
    indexes_[static_cast<qsizetype>(i)] = glyph_[c - first];
    positions_[static_cast<qsizetype>(i)] = QPointF(x, 0);
    x += advance_[c - first];
  }
  width = x;
  return true;
}

void CellGlyphs::draw(QPainter& p, int x, int y) {
  run_.setRawFont(raw_);
  run_.setGlyphIndexes(indexes_);
  run_.setPositions(positions_);
  p.drawGlyphRun(QPointF(x, y), run_);
}

bool CellGlyphs::drawtiles(QImage& img, const QRect& inner, int x, int baseline, QRgb back, QRgb ink,
                           const std::string& t) {
  if (!ready_ || !evenpitch_) return false;
  const int n = static_cast<int>(t.size());
  // The characters that start inside the cell; the rest are cut off.
  int shown = 0;
  while (shown < n && x + slotcol_[std::min(shown, maxslots)] <= inner.right()) {
    if (shown == maxslots) return false;
    ++shown;
  }
  const Look look{back, ink, inner.height(), baseline};
  Tiles& s = tilesof(look);
  // Which tile each slot takes: its character, and the one before it when
  // that one's ink reaches in; all known before anything is written.
  int tilechar[maxslots + 1];
  int tileprev[maxslots + 1];
  int tiles = 0;
  int prevreach = 0, prev = -1;
  for (int k = 0; k < shown; ++k) {
    const unsigned char ch = static_cast<unsigned char>(t[static_cast<std::size_t>(k)]);
    if (ch < first || ch > last) return false;
    const int c = ch - first;
    const int r = reachof(look, s, k, c);
    if (r < 0) return false;
    tilechar[tiles] = c;
    tileprev[tiles++] = prevreach == 2 ? prev : -1;
    prevreach = r;
    prev = c;
  }
  // The last glyph reaching into the slot after the text.
  if (shown == n && prevreach == 2) {
    if (shown == maxslots) return false;
    tilechar[tiles] = 0;
    tileprev[tiles++] = prev;
  }
  const int h = inner.height();
  uchar* bits = img.bits();
  const qsizetype stride = img.bytesPerLine();
  // The cell's background left and right of the tiles.
  const int left = std::clamp(x, inner.left(), inner.right() + 1);
  const int right = std::clamp(x + slotcol_[tiles], left, inner.right() + 1);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<quint32*>(bits + static_cast<qsizetype>(inner.top() + y) * stride);
    std::fill(line + inner.left(), line + left, back);
    std::fill(line + right, line + inner.right() + 1, back);
  }
  // Each tile is copied as soon as it is found: a tile added to the cache
  // may push out older ones.
  for (int k = 0; k < tiles; ++k) {
    const int from = std::max(x + slotcol_[k], inner.left());
    const int to = std::min(x + slotcol_[k + 1], inner.right() + 1);
    if (from >= to) continue;
    const quint32* src = tileof(look, s, k, tileprev[k], tilechar[k]).data() + (from - x - slotcol_[k]);
    auto* dst = reinterpret_cast<quint32*>(bits + static_cast<qsizetype>(inner.top()) * stride) + from;
    // Whole rows of tilestride pixels when they fit in the cell: the
    // pixels past the slot are the next tile's (written after this one)
    // or, after the last, the plain background the tile was drawn on.
    const bool whole = from == x + slotcol_[k] && from + tilestride <= inner.right() + 1;
    for (int y = 0; y < h; ++y) {
      if (whole)
        std::memcpy(dst, src, tilestride * sizeof(quint32));
      else
        std::copy(src, src + (to - from), dst);
      src += tilestride;
      dst = reinterpret_cast<quint32*>(reinterpret_cast<uchar*>(dst) + stride);
    }
  }
  return true;
}

CellGlyphs::Tiles& CellGlyphs::tilesof(const Look& look) {
  Tiles* s = looks_.object(look);
  if (!s) {
    s = new Tiles;
    looks_.insert(look, s);  // the cache owns it
  }
  return *s;
}

// Glyphs c0 at slot k - 1 (when c0 >= 0) and c at slot k, drawn on the
// look's background in a scratch image whose column margin is slot k's
// first and whose row margin is the cell's top.
QImage CellGlyphs::drawalone(const Look& look, int k, int c0, int c) const {
  QImage scratch(slotcol_[k + 2] - slotcol_[k] + 2 * margin, look.height + 2 * margin, QImage::Format_RGB32);
  scratch.fill(look.back);
  QPainter p(&scratch);
  p.setFont(font_);
  p.setPen(QColor::fromRgb(look.ink));
  QGlyphRun run;
  run.setRawFont(raw_);
  if (c0 >= 0) {
    run.setGlyphIndexes({glyph_[c0], glyph_[c]});
    run.setPositions({QPointF(slotx_[k - 1], 0), QPointF(slotx_[k], 0)});
  } else {
    run.setGlyphIndexes({glyph_[c]});
    run.setPositions({QPointF(slotx_[k], 0)});
  }
  // A whole-pixel origin: the glyphs sit at the same fraction of a pixel as in the cell.
  p.drawGlyphRun(QPointF(margin - slotcol_[k], margin + look.baseline), run);
  p.end();
  return scratch;
}

int CellGlyphs::reachof(const Look& look, Tiles& s, int k, int c) {
  std::int8_t& r = s.reach[static_cast<std::size_t>(k * count + c)];
  if (r != 0) return r;
  const QImage img = drawalone(look, k, -1, c);
  const int own = margin + slotcol_[k + 1] - slotcol_[k], next = margin + slotcol_[k + 2] - slotcol_[k];
  const QRgb back = img.pixel(0, 0);
  r = 1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    const bool inside = y >= margin && y < margin + look.height;
    for (int x = 0; x < img.width(); ++x) {
      if (line[x] == back) continue;
      if (!inside || x < margin || x >= next) return r = -1;
      if (x >= own) r = 2;
    }
  }
  return r;
}

// The tile, drawn and added when it is new.
const CellGlyphs::Tile& CellGlyphs::tileof(const Look& look, Tiles& s, int k, int c0, int c) {
  const std::uint32_t key = (static_cast<std::uint32_t>(k) << 16) | (static_cast<std::uint32_t>(c0 + 1) << 8) |
                            static_cast<std::uint32_t>(c);
  if (const Tile* known = s.tiles.object(key)) return *known;
  const QImage img = drawalone(look, k, c0, c);
  auto* tile = new Tile;
  tile->reserve(static_cast<std::size_t>(look.height) * tilestride);
  for (int y = 0; y < look.height; ++y) {
    const auto* line = reinterpret_cast<const quint32*>(img.constScanLine(margin + y)) + margin;
    tile->insert(tile->end(), line, line + tilestride);
  }
  s.tiles.insert(key, tile);  // the cache owns it, and it is the newest: it stays
  return *tile;
}

}  // namespace forms
