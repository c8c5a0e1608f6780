// The string grid: a light widget of our own that keeps the texts and
// repaints only the cells that changed.
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <utility>

#include "platform/forms_private.h"
#include "platform/runtime.h"

namespace forms {

// ---- TStringGrid ----

// The grid paints itself from the texts it keeps. Cell (c, r) covers the
// column's and the row's pixels inside a 1-pixel frame; the last pixel
// column and row of every cell is its grid line. Only cells whose text, look
// or selection changed are repainted: the hold loop rewrites the table after
// every step. The texts are drawn with drawText: laying them together from
// glyph tiles kept per font, or from glyph runs, gained nothing measurable on
// the hold of expand on the 39-gon (14.18 and 14.17 steps a second against
// 14.17 with drawText, 3.5 % of a core each, offscreen).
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
    laterupdate(cellrect(c, r));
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
  // anchor to it, otherwise it is that cell alone. Where nothing moves,
  // nothing is repainted (the table's fill puts the current cell back on
  // column 1, row 1 after every step of a hold).
  void setcurrent(int c, int r, bool keepanchor) {
    if (c == curcol_ && r == currow_ && (keepanchor || (c == anccol_ && r == ancrow_))) return;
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
    if (c == anccol_ && r == ancrow_) return;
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
  // Each area of the paint is laid out in picture_ (fills written straight
  // into its pixels, texts drawn on it) and then copied in one go; the focus
  // frame and the outer frame are drawn over it.
  void paintEvent(QPaintEvent* e) override {
    const QPalette& pal = palette();
    const QRgb base = pal.color(QPalette::Base).rgb();
    const QRgb fixed = qcolor(grid_->fixedcolor_).rgb();
    const QRgb line = qRgb(200, 200, 200);
    const QRgb mark = pal.color(QPalette::Highlight).rgb();
    const QRgb ink = pal.color(QPalette::Text).rgb();
    const QRgb markink = pal.color(QPalette::HighlightedText).rgb();
    // On a scaled desktop the picture has the screen's pixels, n x n to a
    // logical one, so that the text is drawn at the full resolution.
    const int n = std::max(1, static_cast<int>(devicePixelRatioF()));
    if (picture_.size() != size() * n) {
      picture_ = QImage(size() * n, QImage::Format_RGB32);
      picture_.setDevicePixelRatio(n);
    }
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
          fillpicture(inner, back);
          if (!t.empty()) drawtext(inner, x, inner.top() + baseline, pen, t);
        }
      }
      p.drawImage(area.topLeft(), picture_, QRect(area.topLeft() * n, area.size() * n));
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
  // edits a text. Tab never reaches here: it moves the focus on. Keys held
  // with Alt are the window's: the grid leaves them alone.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->modifiers() & Qt::AltModifier) {
      e->ignore();
      return;
    }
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

  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    if (valid(curcol_, currow_)) update(cellrect(curcol_, currow_));
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    if (valid(curcol_, currow_)) update(cellrect(curcol_, currow_));
  }

 private:
  // Solid pixels of the picture, clipped to it; r in logical pixels.
  void fillpicture(const QRect& r, QRgb colour) {
    const int n = static_cast<int>(picture_.devicePixelRatio());
    const QRect box = QRect(r.topLeft() * n, r.size() * n).intersected(picture_.rect());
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

  // A changed text asks for its repaint from the next pumping, not at once.
  // Asked for at once, it is painted by the next synchronous repaint of a
  // paint box (drawing there shows at once), since Qt paints all that is
  // pending in the window then. The hold loop fills the table just before
  // each step, so the step's redraw carried the table's paint (0.7 ms under
  // X) outside the 70 ms wait; now the wait's first pumping paints it.
  // Measured with bench/holdloop, the hold of expand on the 39-gon under
  // Xvfb (steps a second, share of a core, a pass outside its wait), three
  // runs each, together with setcurrent's early return:
  //   asked for at once   13.87 to 13.92 steps/s, 5.1 to 5.4 %, 1.96 to 2.02 ms
  //   asked for here      14.03 to 14.06 steps/s, 5.4 to 5.7 %, 1.07 to 1.21 ms
  // Offscreen 14.12 to 14.13 steps/s and 3.8 to 3.9 % either way.
  void laterupdate(const QRect& r) {
    if (r.isEmpty()) return;
    const bool asked = !pending_.isEmpty();
    pending_ += r;
    if (asked) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
          update(pending_);
          pending_ = QRegion();
        },
        Qt::QueuedConnection);
  }

  // A cell's text, drawn into the picture; it stays inside its cell.
  void drawtext(const QRect& inner, int x, int y, QRgb ink, const std::string& t) {
    QPainter p(&picture_);
    p.setFont(font());
    p.setPen(QColor::fromRgb(ink));
    p.setClipRect(inner);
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
  QImage picture_;            // where a paint lays out its cells before the copy
  QRegion pending_;           // changed texts whose update is still to be asked for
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
