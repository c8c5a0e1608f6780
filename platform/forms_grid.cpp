// The string grid: a light widget of our own that keeps the texts and
// repaints only the cells that changed, with the glyph tiles it lays the
// cell texts together from.
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/forms_private.h"
#include "platform/runtime.h"

namespace forms {

// ---- TStringGrid ----

// The glyphs of a fixed-pitch font for the printable ASCII characters,
// looked up once per font. drawText shapes its text again at every call, and
// that shaping, with the painter's work per glyph, is most of what a cell
// costs when the hold loop rewrites the whole table after each step.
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
  void reset(const QFont& font) {
    ready_ = false;
    sets_.clear();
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

  // Lays out t as a glyph run; false when the table cannot (the caller
  // draws it with drawText). width is the text's advance.
  bool place(const std::string& t, qreal& width) {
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

  // Draws what place laid out, with its baseline starting at (x, y).
  void draw(QPainter& p, int x, int y) {
    run_.setRawFont(raw_);
    run_.setGlyphIndexes(indexes_);
    run_.setPositions(positions_);
    p.drawGlyphRun(QPointF(x, y), run_);
  }

  // Writes t into img from tiles: the text starts at column x of the cell
  // inner (its background already filled), baseline at inner.top() +
  // baseline; nothing outside inner is written. False, with nothing
  // written, when some character cannot be tiled.
  bool drawtiles(QImage& img, const QRect& inner, int x, int baseline, QRgb back, QRgb ink, const std::string& t) {
    if (!ready_ || !evenpitch_) return false;
    const int n = static_cast<int>(t.size());
    // The characters that start inside the cell; the rest are cut off.
    int shown = 0;
    while (shown < n && x + slotcol_[std::min(shown, maxslots)] <= inner.right()) {
      if (shown == maxslots) return false;
      ++shown;
    }
    TileSet* set = tileset(back, ink, inner.height(), baseline);
    // Room for every tile of this text, so that the set never starts again
    // half-way through it. Tiles are held as offsets: adding one may move
    // the set's pixels, which would leave pointers to earlier ones dangling.
    if (set->where.size() + maxslots + 1 > maxtiles) {
      set->where.clear();
      set->pixels.clear();
    }
    std::size_t tile[maxslots + 1];
    int tiles = 0;
    int prevreach = 0, prev = -1;
    for (int k = 0; k < shown; ++k) {
      const unsigned char ch = static_cast<unsigned char>(t[static_cast<std::size_t>(k)]);
      if (ch < first || ch > last) return false;
      const int c = ch - first;
      const int r = reachof(*set, k, c);
      if (r < 0) return false;
      tile[tiles++] = tileof(*set, k, prevreach == 2 ? prev : -1, c);
      prevreach = r;
      prev = c;
    }
    // The last glyph reaching into the slot after the text.
    if (shown == n && prevreach == 2) {
      if (shown == maxslots) return false;
      tile[tiles++] = tileof(*set, shown, prev, 0);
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
    for (int k = 0; k < tiles; ++k) {
      const int from = std::max(x + slotcol_[k], inner.left());
      const int to = std::min(x + slotcol_[k + 1], inner.right() + 1);
      if (from >= to) continue;
      const quint32* src = set->pixels.data() + tile[k] + (from - x - slotcol_[k]);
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

 private:
  static constexpr int first = 0x20, last = 0x7E, count = last - first + 1;
  // Texts longer than this many characters are drawn by the run.
  static constexpr int maxslots = 32;
  // Tile sets kept at once: a grid uses three (plain, fixed and selected cells).
  static constexpr std::size_t maxsets = 8;
  // Tiles kept per set before it starts again (about 0.6 kB each at 13 pixels).
  static constexpr std::size_t maxtiles = 4096;
  // Room around a glyph drawn alone, to see where its ink goes.
  static constexpr int margin = 8;
  // Pixels per row of a tile: a slot is at most this wide (wider advances
  // are drawn by the run).
  static constexpr int tilestride = 8;

  // The tiles of one background, ink, cell height and baseline. reach[k][c]:
  // where character c drawn at slot k puts ink: 0 not known yet, 1 inside
  // its slot, 2 also in the next slot's columns, -1 anywhere else (above or
  // below the cell, left of its slot, or further right). A tile is keyed by
  // its slot, its character and the character before it when that one's ink
  // reaches in.
  struct TileSet {
    QRgb back, ink;
    int height, baseline;
    std::vector<std::int8_t> reach;
    std::unordered_map<std::uint32_t, std::size_t> where;  // offset in pixels
    std::vector<quint32> pixels;                           // tile rows of tilestride pixels
  };

  TileSet* tileset(QRgb back, QRgb ink, int height, int baseline) {
    for (TileSet& s : sets_)
      if (s.back == back && s.ink == ink && s.height == height && s.baseline == baseline) return &s;
    if (sets_.size() >= maxsets) sets_.clear();
    sets_.push_back(TileSet{back, ink, height, baseline, std::vector<std::int8_t>(maxslots * count, 0), {}, {}});
    return &sets_.back();
  }

  // Glyphs c0 at slot k - 1 (when c0 >= 0) and c at slot k, drawn on the
  // set's background in a scratch image whose column margin is slot k's
  // first and whose row margin is the cell's top.
  QImage drawalone(const TileSet& s, int k, int c0, int c) const {
    QImage scratch(slotcol_[k + 2] - slotcol_[k] + 2 * margin, s.height + 2 * margin, QImage::Format_RGB32);
    scratch.fill(s.back);
    QPainter p(&scratch);
    p.setFont(font_);
    p.setPen(QColor::fromRgb(s.ink));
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
    p.drawGlyphRun(QPointF(margin - slotcol_[k], margin + s.baseline), run);
    p.end();
    return scratch;
  }

  int reachof(TileSet& s, int k, int c) {
    std::int8_t& r = s.reach[static_cast<std::size_t>(k * count + c)];
    if (r != 0) return r;
    const QImage img = drawalone(s, k, -1, c);
    const int own = margin + slotcol_[k + 1] - slotcol_[k], next = margin + slotcol_[k + 2] - slotcol_[k];
    const QRgb back = img.pixel(0, 0);
    r = 1;
    for (int y = 0; y < img.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      const bool inside = y >= margin && y < margin + s.height;
      for (int x = 0; x < img.width(); ++x) {
        if (line[x] == back) continue;
        if (!inside || x < margin || x >= next) return r = -1;
        if (x >= own) r = 2;
      }
    }
    return r;
  }

  // The offset of the tile in s.pixels, drawn and added when it is new.
  std::size_t tileof(TileSet& s, int k, int c0, int c) {
    const std::uint32_t key = (static_cast<std::uint32_t>(k) << 16) | (static_cast<std::uint32_t>(c0 + 1) << 8) |
                              static_cast<std::uint32_t>(c);
    auto it = s.where.find(key);
    if (it == s.where.end()) {
      const QImage img = drawalone(s, k, c0, c);
      const std::size_t at = s.pixels.size();
      for (int y = 0; y < s.height; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(img.constScanLine(margin + y)) + margin;
        s.pixels.insert(s.pixels.end(), line, line + tilestride);
      }
      it = s.where.emplace(key, at).first;
    }
    return it->second;
  }

  bool ready_ = false;
  bool evenpitch_ = false;
  QFont font_;
  QRawFont raw_;
  quint32 glyph_[count] = {};
  qreal advance_[count] = {};
  qreal slotx_[maxslots + 2] = {};  // where slot k starts, from the text's start
  int slotcol_[maxslots + 2] = {};  // its first pixel column
  std::vector<TileSet> sets_;
  QList<quint32> indexes_;
  QList<QPointF> positions_;
  QGlyphRun run_;
};

// The grid paints itself from the texts it keeps. Cell (c, r) covers the
// column's and the row's pixels inside a 1-pixel frame; the last pixel
// column and row of every cell is its grid line. Only cells whose text, look
// or selection changed are repainted: the hold loop rewrites the table after
// every step, and each changed cell costs a few fills and tile copies.
class StringGridWidget : public QWidget {
 public:
  StringGridWidget(TStringGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is ours
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
  }

  int cols() const { return static_cast<int>(colw_.size()); }
  int rows() const { return static_cast<int>(rowh_.size()); }
  bool valid(int c, int r) const { return c >= 0 && c < cols() && r >= 0 && r < rows(); }

  // New cells are empty and get the default sizes; old ones keep theirs.
  void resizetable(int ncols, int nrows) {
    std::vector<std::string> texts(static_cast<std::size_t>(ncols) * static_cast<std::size_t>(nrows));
    for (int r = 0; r < std::min(nrows, rows()); ++r)
      for (int c = 0; c < std::min(ncols, cols()); ++c) texts[index(ncols, c, r)] = std::move(text(c, r));
    texts_ = std::move(texts);
    colw_.resize(static_cast<std::size_t>(ncols), grid_->defaultcolwidth_);
    rowh_.resize(static_cast<std::size_t>(nrows), grid_->defaultrowheight_);
    placecells();
    keepcurrent();
  }

  std::string& text(int c, int r) { return texts_[index(cols(), c, r)]; }

  void settext(int c, int r, const std::string& t) {
    std::string& cell = text(c, r);
    if (cell == t) return;
    cell = t;
    update(cellrect(c, r));
  }

  int colwidth(int c) const { return colw_[static_cast<std::size_t>(c)]; }
  int rowheight(int r) const { return rowh_[static_cast<std::size_t>(r)]; }
  void setcolwidth(int c, int w) {
    colw_[static_cast<std::size_t>(c)] = std::max(w, 0);
    placecells();
  }
  void setallcols(int w) {
    std::fill(colw_.begin(), colw_.end(), std::max(w, 0));
    placecells();
  }
  void setallrows(int h) {
    std::fill(rowh_.begin(), rowh_.end(), std::max(h, 0));
    placecells();
  }

  QRect cellrect(int c, int r) const {
    return QRect(colx_[static_cast<std::size_t>(c)], rowy_[static_cast<std::size_t>(r)], colwidth(c),
                 rowheight(r));
  }

  int curcol() const { return curcol_; }
  int currow() const { return currow_; }
  // The current cell moves; with keepanchor the block then reaches from the
  // anchor to it, otherwise it is that cell alone.
  void setcurrent(int c, int r, bool keepanchor) {
    const QRect before = selectionpixels();
    curcol_ = c;
    currow_ = r;
    if (!keepanchor) {
      anccol_ = c;
      ancrow_ = r;
    }
    update(before.united(selectionpixels()));
  }
  // The block's far corner moves; the current cell stays.
  void setanchor(int c, int r) {
    const QRect before = selectionpixels();
    anccol_ = c;
    ancrow_ = r;
    update(before.united(selectionpixels()));
  }

  TGridRect selection() const {
    TGridRect g;
    g.Left = std::min(curcol_, anccol_);
    g.Right = std::max(curcol_, anccol_);
    g.Top = std::min(currow_, ancrow_);
    g.Bottom = std::max(currow_, ancrow_);
    return g;
  }

  // After a change of the counts or of the fixed cells: the current cell
  // and the block stay inside the non-fixed cells (when there are any).
  void keepcurrent() {
    const int c = std::clamp(curcol_, std::min(grid_->fixedcols_, cols() - 1), cols() - 1);
    const int r = std::clamp(currow_, std::min(grid_->fixedrows_, rows() - 1), rows() - 1);
    curcol_ = anccol_ = c;
    currow_ = ancrow_ = r;
    update();
  }

 protected:
  // Each area of the paint is laid out in picture_ (fills and text tiles
  // written straight into its pixels) and then copied in one go; the focus
  // frame and the outer frame are drawn over it.
  void paintEvent(QPaintEvent* e) override {
    const QPalette& pal = palette();
    const QRgb base = pal.color(QPalette::Base).rgb();
    const QRgb fixed = qcolor(grid_->fixedcolor_).rgb();
    const QRgb line = qRgb(200, 200, 200);
    const QRgb mark = pal.color(QPalette::Highlight).rgb();
    const QRgb ink = pal.color(QPalette::Text).rgb();
    const QRgb markink = pal.color(QPalette::HighlightedText).rgb();
    if (!glyphsfresh_) {
      glyphs_.reset(font());
      glyphsfresh_ = true;
    }
    if (picture_.size() != size()) picture_ = QImage(size(), QImage::Format_RGB32);
    const QFontMetrics fm(font());
    const TGridRect sel = selection();
    const QRect cells(QPoint(colx_.front(), rowy_.front()), QPoint(colx_.back() - 1, rowy_.back() - 1));
    QPainter p(this);
    for (const QRect& area : e->region()) {
      fillbeyond(area.intersected(rect()), cells, base);
      const int c0 = firstat(colx_, area.left()), c1 = firstat(colx_, area.right() + 1);
      const int r0 = firstat(rowy_, area.top()), r1 = firstat(rowy_, area.bottom() + 1);
      for (int r = std::max(r0 - 1, 0); r < std::min(r1 + 1, rows()); ++r) {
        for (int c = std::max(c0 - 1, 0); c < std::min(c1 + 1, cols()); ++c) {
          const QRect cell = cellrect(c, r);
          if (cell.isEmpty() || !cell.intersects(area)) continue;
          const bool isfixed = c < grid_->fixedcols_ || r < grid_->fixedrows_;
          const bool marked = !isfixed && c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom;
          const QRect inner(cell.left(), cell.top(), cell.width() - 1, cell.height() - 1);
          const QRgb back = isfixed ? fixed : marked ? mark : base;
          fillpicture(QRect(cell.right(), cell.top(), 1, cell.height()), line);
          fillpicture(QRect(cell.left(), cell.bottom(), cell.width(), 1), line);
          if (inner.isEmpty()) continue;
          const std::string& t = text(c, r);
          const int x = inner.left() + 2;
          const int baseline = (inner.height() - fm.height()) / 2 + fm.ascent();
          const QRgb pen = marked ? markink : ink;
          if (!t.empty() && glyphs_.drawtiles(picture_, inner, x, baseline, back, pen, t)) continue;
          fillpicture(inner, back);
          if (!t.empty()) drawtext(inner, x, inner.top() + baseline, pen, t);
        }
      }
      p.drawImage(area.topLeft(), picture_, area);
      if (hasFocus() && valid(curcol_, currow_)) {
        const QRect cell = cellrect(curcol_, currow_);
        if (cell.intersects(area) && cell.width() > 2 && cell.height() > 2) {
          p.setPen(QPen(QColor::fromRgb(markink), 1, Qt::DotLine));
          p.setBrush(Qt::NoBrush);
          p.drawRect(cell.left(), cell.top(), cell.width() - 2, cell.height() - 2);
        }
      }
    }
    // A plain 1-pixel frame in the text colour.
    p.setPen(QPen(pal.color(QPalette::WindowText), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width() - 1, height() - 1);
  }

  void mousePressEvent(QMouseEvent* e) override { press(e, 0); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { press(e, ssDouble); }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint pos = posof(e);
    if (selecting_ && (e->buttons() & Qt::LeftButton)) {
      int c = 0, r = 0;
      nearestcell(pos, c, r);
      if (c != anccol_ || r != ancrow_) setanchor(c, r);
    }
    forwardmove(grid_, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) selecting_ = false;
    forwardrelease(grid_, e);
  }

  // The arrows, Home, End, Page Up and Page Down move the current cell
  // within the non-fixed cells (all rows are in view: a page is the whole
  // table); with Shift they move the block's far corner instead. Nothing
  // edits a text. Tab never reaches here: it moves the focus on.
  void keyPressEvent(QKeyEvent* e) override {
    const bool stretch = e->modifiers() & Qt::ShiftModifier;
    const int fc = grid_->fixedcols_, fr = grid_->fixedrows_;
    if (fc >= cols() || fr >= rows()) {
      e->ignore();
      return;
    }
    int c = stretch ? anccol_ : curcol_;
    int r = stretch ? ancrow_ : currow_;
    switch (e->key()) {
      case Qt::Key_Left: --c; break;
      case Qt::Key_Right: ++c; break;
      case Qt::Key_Up: --r; break;
      case Qt::Key_Down: ++r; break;
      case Qt::Key_PageUp: r = fr; break;
      case Qt::Key_PageDown: r = rows() - 1; break;
      case Qt::Key_Home:
        c = fc;
        if (e->modifiers() & Qt::ControlModifier) r = fr;
        break;
      case Qt::Key_End:
        c = cols() - 1;
        if (e->modifiers() & Qt::ControlModifier) r = rows() - 1;
        break;
      default: e->ignore(); return;
    }
    c = std::clamp(c, fc, cols() - 1);
    r = std::clamp(r, fr, rows() - 1);
    if (stretch)
      setanchor(c, r);
    else
      setcurrent(c, r, false);
    e->accept();
  }

  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::FontChange) glyphsfresh_ = false;
    QWidget::changeEvent(e);
  }

  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    if (valid(curcol_, currow_)) update(cellrect(curcol_, currow_));
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    if (valid(curcol_, currow_)) update(cellrect(curcol_, currow_));
  }

 private:
  // Solid pixels of the picture, clipped to it.
  void fillpicture(const QRect& r, QRgb colour) {
    const QRect box = r.intersected(picture_.rect());
    if (box.isEmpty()) return;
    uchar* bits = picture_.bits();
    const qsizetype stride = picture_.bytesPerLine();
    for (int y = box.top(); y <= box.bottom(); ++y) {
      auto* row = reinterpret_cast<quint32*>(bits + static_cast<qsizetype>(y) * stride);
      std::fill(row + box.left(), row + box.right() + 1, colour);
    }
  }

  // The parts of area outside the cells (the frame, and what lies beyond
  // the last row and column) in the background colour.
  void fillbeyond(const QRect& area, const QRect& cells, QRgb colour) {
    const QRect in = area.intersected(cells);
    if (in.isEmpty()) {
      fillpicture(area, colour);
      return;
    }
    fillpicture(QRect(QPoint(area.left(), area.top()), QPoint(area.right(), in.top() - 1)), colour);
    fillpicture(QRect(QPoint(area.left(), in.bottom() + 1), QPoint(area.right(), area.bottom())), colour);
    fillpicture(QRect(QPoint(area.left(), in.top()), QPoint(in.left() - 1, in.bottom())), colour);
    fillpicture(QRect(QPoint(in.right() + 1, in.top()), QPoint(area.right(), in.bottom())), colour);
  }

  // A text the tiles cannot lay together, drawn into the picture by the
  // glyph run or by drawText; either way it stays inside its cell.
  void drawtext(const QRect& inner, int x, int y, QRgb ink, const std::string& t) {
    QPainter p(&picture_);
    p.setFont(font());
    p.setPen(QColor::fromRgb(ink));
    p.setClipRect(inner);
    qreal width = 0;
    if (glyphs_.place(t, width))
      glyphs_.draw(p, x, y);
    else
      p.drawText(x, y, QString::fromStdString(t));
  }

  static std::size_t index(int ncols, int c, int r) {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(ncols) + static_cast<std::size_t>(c);
  }

  void placecells() {
    colx_.assign(colw_.size() + 1, 1);
    for (std::size_t c = 0; c < colw_.size(); ++c) colx_[c + 1] = colx_[c] + colw_[c];
    rowy_.assign(rowh_.size() + 1, 1);
    for (std::size_t r = 0; r < rowh_.size(); ++r) rowy_[r + 1] = rowy_[r] + rowh_[r];
    update();
  }

  // The first index whose start lies beyond v, less one: the cell holding v
  // (-1 before the first, the count past the last).
  static int firstat(const std::vector<int>& starts, int v) {
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), v) - starts.begin()) - 1;
  }

  // The non-fixed cell nearest to a pointer position, for dragging a block.
  void nearestcell(QPoint pos, int& c, int& r) const {
    c = std::clamp(firstat(colx_, pos.x()), grid_->fixedcols_, cols() - 1);
    r = std::clamp(firstat(rowy_, pos.y()), grid_->fixedrows_, rows() - 1);
  }

  // A left press on a non-fixed cell makes it current and starts a block
  // there (with Shift the block reaches from the current cell to it).
  // Presses on fixed cells or beyond the cells select nothing.
  void press(QMouseEvent* e, TShiftState extra) {
    const QPoint pos = posof(e);
    if (e->button() == Qt::LeftButton) {
      const int c = firstat(colx_, pos.x()), r = firstat(rowy_, pos.y());
      if (c >= grid_->fixedcols_ && c < cols() && r >= grid_->fixedrows_ && r < rows()) {
        if (e->modifiers() & Qt::ShiftModifier)
          setanchor(c, r);
        else
          setcurrent(c, r, false);
        selecting_ = true;
      }
    }
    forwardpress(grid_, e, extra);
  }

  QRect selectionpixels() const {
    const TGridRect g = selection();
    if (!valid(g.Left, g.Top) || !valid(g.Right, g.Bottom)) return QRect();
    return cellrect(g.Left, g.Top).united(cellrect(g.Right, g.Bottom));
  }

  TStringGrid* grid_;
  std::vector<int> colw_, rowh_;
  std::vector<int> colx_, rowy_;  // where each column and row starts; one more for the end
  std::vector<std::string> texts_;  // row by row
  int curcol_ = 1, currow_ = 1;
  int anccol_ = 1, ancrow_ = 1;
  bool selecting_ = false;
  CellGlyphs glyphs_;
  bool glyphsfresh_ = false;  // glyphs_ is for the current font
  QImage picture_;            // where a paint lays out its cells before the copy
};

namespace {
StringGridWidget* gridof(QWidget* w) { return static_cast<StringGridWidget*>(w); }
void checkcell(const StringGridWidget* t, int col, int row) {
  if (!t->valid(col, row)) platform::raiserange();
}
}  // namespace

// The widget is made before the grid's own members are: it reads them only
// from here on.
TStringGrid::TStringGrid(TForm* owner) : TControl(owner, new StringGridWidget(this, parentof(owner))) {
  gridof(widget_)->resizetable(5, 5);
  SetFont(font_);
  gridof(widget_)->setcurrent(fixedcols_, fixedrows_, false);
}

int TStringGrid::ColCount() const { return gridof(widget_)->cols(); }
void TStringGrid::SetColCount(int n) { gridof(widget_)->resizetable(std::max(n, 1), RowCount()); }
int TStringGrid::RowCount() const { return gridof(widget_)->rows(); }
void TStringGrid::SetRowCount(int n) { gridof(widget_)->resizetable(ColCount(), std::max(n, 1)); }
void TStringGrid::SetFixedCols(int n) {
  fixedcols_ = n;
  gridof(widget_)->keepcurrent();
}
void TStringGrid::SetFixedRows(int n) {
  fixedrows_ = n;
  gridof(widget_)->keepcurrent();
}
void TStringGrid::SetFixedColor(TColor c) {
  fixedcolor_ = c;
  widget_->update();
}
// As in the original, a new default size applies to every column or row.
void TStringGrid::SetDefaultColWidth(int w) {
  defaultcolwidth_ = w;
  gridof(widget_)->setallcols(w);
}
void TStringGrid::SetDefaultRowHeight(int h) {
  defaultrowheight_ = h;
  gridof(widget_)->setallrows(h);
}
int TStringGrid::ColWidths(int col) const {
  const StringGridWidget* t = gridof(widget_);
  if (col < 0 || col >= t->cols()) platform::raiserange();
  return t->colwidth(col);
}
void TStringGrid::SetColWidths(int col, int width) {
  StringGridWidget* t = gridof(widget_);
  if (col < 0 || col >= t->cols()) platform::raiserange();
  t->setcolwidth(col, width);
}
int TStringGrid::RowHeights(int row) const {
  const StringGridWidget* t = gridof(widget_);
  if (row < 0 || row >= t->rows()) platform::raiserange();
  return t->rowheight(row);
}

std::string TStringGrid::Cells(int col, int row) const {
  StringGridWidget* t = gridof(widget_);
  checkcell(t, col, row);
  return t->text(col, row);
}
void TStringGrid::SetCells(int col, int row, const std::string& text) {
  StringGridWidget* t = gridof(widget_);
  checkcell(t, col, row);
  t->settext(col, row, text);
}

int TStringGrid::Col() const { return gridof(widget_)->curcol(); }
int TStringGrid::Row() const { return gridof(widget_)->currow(); }
// The current cell is never a fixed one.
void TStringGrid::SetCol(int c) {
  StringGridWidget* t = gridof(widget_);
  if (c < fixedcols_ || c >= t->cols()) platform::raiserange();
  t->setcurrent(c, std::max(Row(), fixedrows_), false);
}
void TStringGrid::SetRow(int r) {
  StringGridWidget* t = gridof(widget_);
  if (r < fixedrows_ || r >= t->rows()) platform::raiserange();
  t->setcurrent(std::max(Col(), fixedcols_), r, false);
}
TGridRect TStringGrid::Selection() const { return gridof(widget_)->selection(); }
TRect TStringGrid::CellRect(int col, int row) const {
  const StringGridWidget* t = gridof(widget_);
  checkcell(t, col, row);
  const QRect q = t->cellrect(col, row);
  return graphics::Rect(q.left(), q.top(), q.left() + q.width(), q.top() + q.height());
}

}  // namespace forms
