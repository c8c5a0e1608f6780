// The drawing pipeline on Qt's offscreen platform:
// - redrawall of a 40-vertex polygon, split into the program's own work
//   (plotpolygon and flushbase, layer to layer) and the copy to the screen;
// - one pointer move during a drag in draw mode and in modify mode, the
//   rubber band's restore and redraw plus the sprite;
// - filltable with 40 vertices;
// - 80 table cells changed and shown: filltable of one 40-vertex polygon
//   after another whose coordinates all differ, then the grid's repaint of
//   the changed cells (the table's part of a hold pass);
// - a hold pass on a regular 39-gon of radius 6 world units (40 points
//   with the closing copy), growing and shrinking in turn so that it stays
//   in place: the step with its redraw, the loop's own redrawall and
//   filltable, and the message pumping that shows the table; each part's
//   median, and the pixels the screen repaint covered; once back to back
//   and once after the hold's 70 ms pause;
// - the cell texts alone, 80 of them drawn into an image: drawText, a
//   QStaticText laid out anew per text (the texts change at every step)
//   a QStaticText kept per cell, and one picture per character slot taken
//   from QPixmapCache (a lower bound for a library-cached tile: it ignores
//   glyphs that reach into the next slot).
// Each benchmark reports the median time of one call and the pixels it
// touched: the sum of the areas written in the two layers and copied to the
// drawing area's screen surface, as the canvases report them.
//
// "own" variants take the screen surface's repaint out: the surface is
// written as usual, but the synchronous repaint of the widget is not
// requested, so what is timed is the program's work and the raster layer.
#include <benchmark/benchmark.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRegion>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "clock/clock_unit.h"
#include "engine/poly_unit.h"
#include "window/Unit1.h"
#include "bench/windowmain.h"

namespace {

using graphics::TRect;
using poly_unit::pointcount;
using poly_unit::pointlist;

long long touched = 0;
void tally(const TRect& r) { touched += static_cast<long long>(r.Width()) * r.Height(); }

std::function<void(const TRect&)> screenrepaint;  // what the screen surface does on a change

// Counts the pixels of every change of the two layers and the screen; with
// repaint the screen also shows each change, as in the running program.
void installtally(bool repaint) {
  Unit1::basebmp->Canvas()->OnChange = tally;
  Unit1::viewbmp->Canvas()->OnChange = tally;
  graphics::TCanvas* screen = Form1->PaintBox1->Canvas();
  if (!screenrepaint) screenrepaint = screen->OnChange;
  if (repaint)
    screen->OnChange = [](const TRect& r) {
      tally(r);
      if (screenrepaint) screenrepaint(r);
    };
  else
    screen->OnChange = tally;
}

void removetally() {
  Unit1::basebmp->Canvas()->OnChange = nullptr;
  Unit1::viewbmp->Canvas()->OnChange = nullptr;
  Form1->PaintBox1->Canvas()->OnChange = screenrepaint;
}

// A zigzag of n vertices on the 10-pixel grid, so that a snapped pointer
// lands exactly on any of them: pixel (100 + 20k, 300 or 340).
int vertexx(int k) { return 100 + 20 * k; }
int vertexy(int k) { return 300 + (k % 2) * 40; }
void loadzigzag(int n) {
  for (int k = 0; k < n; ++k)
    pointlist[k + 1] = {Unit1::pixeltoworldx(static_cast<std::int16_t>(vertexx(k))),
                        Unit1::pixeltoworldy(static_cast<std::int16_t>(vertexy(k)))};
  pointcount = static_cast<std::uint8_t>(n);
  Unit1::savedcount = 0;
  Unit1::dragstate = 0;
  Unit1::hotpoint = 0;
  Unit1::redrawall();
  Unit1::filltable();
}

void move(int x, int y) { Form1->PaintBox1MouseMove(Form1->PaintBox1, 0, x, y); }
void press() { Form1->PaintBox1MouseDown(Form1->PaintBox1, forms::TMouseButton::mbLeft, 0, 0, 0); }
void release() { Form1->PaintBox1MouseUp(Form1->PaintBox1, forms::TMouseButton::mbLeft, 0, 0, 0); }

template <typename F>
void timed(benchmark::State& state, bool repaint, F&& call) {
  std::vector<double> us;
  us.reserve(1 << 16);
  installtally(repaint);
  long long pixels = 0;
  for (auto _ : state) {
    touched = 0;
    const auto t0 = std::chrono::steady_clock::now();
    call();
    us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    pixels = touched;
  }
  removetally();
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us.empty() ? 0.0 : us[us.size() / 2];
  state.counters["pixels"] = static_cast<double>(pixels);
}

void BM_plot_and_flushbase(benchmark::State& state) {
  loadzigzag(40);
  timed(state, false, [] {
    Unit1::plotpolygon();
    Unit1::flushbase();
  });
  Unit1::flushview();
}
BENCHMARK(BM_plot_and_flushbase)->Unit(benchmark::kMicrosecond);

void BM_redrawall(benchmark::State& state) {
  const bool repaint = state.range(0) != 0;
  loadzigzag(40);
  timed(state, repaint, [] { Unit1::redrawall(); });
}
BENCHMARK(BM_redrawall)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A drag from the last vertex of an open 39-vertex zigzag; every iteration
// is one move event to a point at least 10 pixels from the previous one.
void BM_drawmode_drag_move(benchmark::State& state) {
  const bool repaint = state.range(0) != 0;
  Unit1::editmode = 0;
  loadzigzag(39);
  const int vx = vertexx(38), vy = vertexy(38);
  move(vx, vy);
  press();
  move(vx - 100, vy + 100);  // the first move only starts the drag
  bool flip = false;
  timed(state, repaint, [&] {
    flip = !flip;
    if (flip)
      move(vx - 150, vy + 60);
    else
      move(vx - 100, vy + 100);
  });
  release();
  loadzigzag(39);
}
BENCHMARK(BM_drawmode_drag_move)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Vertex 20 of a 40-vertex zigzag dragged about; both its edges follow.
void BM_modifymode_drag_move(benchmark::State& state) {
  const bool repaint = state.range(0) != 0;
  Unit1::editmode = 1;
  loadzigzag(40);
  const int vx = vertexx(19), vy = vertexy(19);
  move(vx, vy);
  press();
  move(vx + 20, vy + 100);
  bool flip = false;
  timed(state, repaint, [&] {
    flip = !flip;
    if (flip)
      move(vx - 20, vy + 150);
    else
      move(vx + 20, vy + 100);
  });
  release();
  Unit1::editmode = 0;
}
BENCHMARK(BM_modifymode_drag_move)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_filltable(benchmark::State& state) {
  loadzigzag(40);
  timed(state, false, [] { Unit1::filltable(); });
}
BENCHMARK(BM_filltable)->Unit(benchmark::kMicrosecond);

void load39gon() {
  constexpr int sides = 39;
  for (int k = 0; k < sides; ++k) {
    const double a = 2.0 * M_PI * k / sides;
    pointlist[k + 1] = {static_cast<float>(6.0 * std::cos(a)), static_cast<float>(6.0 * std::sin(a))};
  }
  pointlist[sides + 1] = pointlist[1];
  pointcount = sides + 1;
  Unit1::savedcount = 0;
  Unit1::redrawall();
  Unit1::filltable();
  forms::Application->ProcessMessages();
}

double median(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// The screen's repaints during a pass, in pixels (the parts of each change).
long long repainted = 0;

void BM_hold_pass(benchmark::State& state) {
  load39gon();
  graphics::TCanvas* screen = Form1->PaintBox1->Canvas();
  const auto show = screen->OnChange;
  const bool repaint = state.range(0) != 0;
  const int pause = static_cast<int>(state.range(1));
  screen->OnChange = [screen, show, repaint](const TRect& r) {
    for (const TRect& q : screen->ChangedParts()) repainted += static_cast<long long>(q.Width()) * q.Height();
    if (repaint) show(r);
  };
  std::vector<double> pass, step, redraw, table, pump;
  long long pixels = 0;
  bool expand = true;
  for (auto _ : state) {
    if (pause > 0) {
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      state.ResumeTiming();
    }
    repainted = 0;
    const auto t0 = std::chrono::steady_clock::now();
    poly_unit::offsetpolygon(expand);
    const auto t1 = std::chrono::steady_clock::now();
    Unit1::redrawall();
    const auto t2 = std::chrono::steady_clock::now();
    Unit1::filltable();
    const auto t3 = std::chrono::steady_clock::now();
    forms::Application->ProcessMessages();
    pass.push_back(since(t0));
    step.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    redraw.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    table.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
    pump.push_back(since(t3));
    pixels = repainted;
    expand = !expand;
  }
  screen->OnChange = show;
  state.counters["pass_us"] = median(pass);
  state.counters["step_us"] = median(step);      // with its own redrawall
  state.counters["redraw_us"] = median(redraw);  // the loop's redrawall
  state.counters["table_us"] = median(table);
  state.counters["pump_us"] = median(pump);
  state.counters["repainted"] = static_cast<double>(pixels);
}
BENCHMARK(BM_hold_pass)->ArgNames({"repaint", "pause"})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMicrosecond);
// After the 70 ms pause of the hold, as in the loop: caches gone cold.
BENCHMARK(BM_hold_pass)->ArgNames({"repaint", "pause"})->Args({1, 70})->Iterations(60)->Unit(benchmark::kMicrosecond);

// The step's redraw after the hold's pause, part by part: the plot into
// the base layer, the copy onto the view layer, and the copy onto the
// screen with its repaint.
void BM_cold_redraw_parts(benchmark::State& state) {
  load39gon();
  graphics::TCanvas* screen = Form1->PaintBox1->Canvas();
  const auto show = screen->OnChange;
  if (state.range(0) == 0) screen->OnChange = nullptr;
  std::vector<double> plot, base, view;
  bool expand = true;
  for (auto _ : state) {
    state.PauseTiming();
    poly_unit::setwindowhooks(nullptr, nullptr);
    poly_unit::offsetpolygon(expand);
    poly_unit::setwindowhooks(&Unit1::redrawall, &Unit1::stepmsg);
    expand = !expand;
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    Unit1::plotpolygon();
    const auto t1 = std::chrono::steady_clock::now();
    Unit1::flushbase();
    const auto t2 = std::chrono::steady_clock::now();
    Unit1::flushview();
    view.push_back(since(t2));
    plot.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    base.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  state.counters["plot_us"] = median(plot);
  state.counters["flushbase_us"] = median(base);
  state.counters["flushview_us"] = median(view);  // with the screen's repaint when asked
  screen->OnChange = show;
}
BENCHMARK(BM_cold_redraw_parts)->ArgName("repaint")->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMicrosecond);

// Two zigzags 3 pixels apart: every coordinate text differs. The time of
// filltable (the texts made and set) and of painting the 80 changed cells.
void BM_table_cells_shown(benchmark::State& state) {
  loadzigzag(40);
  forms::Application->ProcessMessages();
  // The 80 cells painted at once, as the widget's own paint event after a
  // pass would (the platform may hold a repaint back for its next frame).
  QWidget* grid = Form1->pointsgrid->Widget();
  const graphics::TRect first = Form1->pointsgrid->CellRect(1, 1), last = Form1->pointsgrid->CellRect(2, 40);
  const QRegion cells(QRect(QPoint(first.Left, first.Top), QPoint(last.Right - 1, last.Bottom - 1)));
  QImage shot(grid->size(), QImage::Format_RGB32);
  int shift = 0;
  std::vector<double> us, texts, shown;
  for (auto _ : state) {
    shift = 3 - shift;
    for (int k = 0; k < 40; ++k)
      pointlist[k + 1] = {Unit1::pixeltoworldx(static_cast<std::int16_t>(vertexx(k) + shift)),
                          Unit1::pixeltoworldy(static_cast<std::int16_t>(vertexy(k) + shift))};
    const auto t0 = std::chrono::steady_clock::now();
    Unit1::filltable();
    const auto t1 = std::chrono::steady_clock::now();
    grid->render(&shot, QPoint(), cells);
    const auto t2 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
    texts.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    shown.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  state.counters["median_us"] = median(us);
  state.counters["filltable_us"] = median(texts);  // the texts made and set
  state.counters["paint_us"] = median(shown);      // the changed cells painted and shown
}
BENCHMARK(BM_table_cells_shown)->Unit(benchmark::kMicrosecond);

// The 80 texts of a table, as coordtext writes them, for step k.
std::vector<QString> celltexts(int k) {
  std::vector<QString> t;
  for (int i = 0; i < 80; ++i)
    t.push_back(QString::fromStdString(Unit1::coordtext(static_cast<float>(i - 40) * 0.37f + 0.001f * static_cast<float>(k))));
  return t;
}

// How: 0 drawText, 1 QStaticText made per text, 2 QStaticText kept per
// cell, 3 a QPixmapCache picture per character and slot.
void BM_cell_texts(benchmark::State& state) {
  const int how = static_cast<int>(state.range(0));
  QWidget* grid = Form1->pointsgrid->Widget();
  const QFont font = grid->font();
  const QFontMetrics fm(font);
  QImage img(193, 828, QImage::Format_RGB32);
  std::vector<QStaticText> kept(80);
  for (QStaticText& s : kept) s.setTextFormat(Qt::PlainText);
  std::vector<std::vector<QString>> steps = {celltexts(0), celltexts(1)};
  int k = 0;
  std::vector<double> us;
  for (auto _ : state) {
    k = 1 - k;
    const std::vector<QString>& texts = steps[static_cast<std::size_t>(k)];
    img.fill(Qt::white);
    const auto t0 = std::chrono::steady_clock::now();
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < 80; ++i) {
      const int x = 23 + (i % 2) * 80, y = 20 + (i / 2) * 19;
      p.setClipRect(x - 2, y, 79, 18);
      if (how == 0) {
        p.drawText(x, y + (18 - fm.height()) / 2 + fm.ascent(), texts[static_cast<std::size_t>(i)]);
      } else if (how == 1) {
        QStaticText s(texts[static_cast<std::size_t>(i)]);
        s.setTextFormat(Qt::PlainText);
        p.drawStaticText(x, y + (18 - fm.height()) / 2, s);
      } else if (how == 2) {
        QStaticText& s = kept[static_cast<std::size_t>(i)];
        s.setText(texts[static_cast<std::size_t>(i)]);
        p.drawStaticText(x, y + (18 - fm.height()) / 2, s);
      } else {
        const QString& t = texts[static_cast<std::size_t>(i)];
        const qreal advance = QFontMetricsF(font).horizontalAdvance(QStringLiteral("0"));
        for (int j = 0; j < t.size(); ++j) {
          const QString key = QStringLiteral("cell-%1-%2").arg(j).arg(t[j].unicode());
          QPixmap tile;
          if (!QPixmapCache::find(key, &tile)) {
            tile = QPixmap(8, 18);
            tile.fill(Qt::white);
            QPainter tp(&tile);
            tp.setFont(font);
            tp.setPen(Qt::black);
            tp.drawText(QPointF(j * advance - std::floor(j * advance), (18 - fm.height()) / 2 + fm.ascent()), QString(t[j]));
            tp.end();
            QPixmapCache::insert(key, tile);
          }
          p.drawPixmap(x + static_cast<int>(std::floor(j * advance)), y, tile);
        }
      }
    }
    p.end();
    us.push_back(since(t0));
  }
  state.counters["median_us"] = median(us);
}
BENCHMARK(BM_cell_texts)->ArgName("how")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return runwindowbenchmarks(argc, argv, [] { return true; });
}
