// The canvas operations that run on every pointer move and full redraw,
// on layers of the drawing area's size.
#include <benchmark/benchmark.h>

#include "platform/graphics.h"

namespace {

using namespace graphics;

constexpr int layerw = 961, layerh = 801;

void fillrect_full_layer(benchmark::State& state) {
  TBitmap b(layerw, layerh);
  b.Canvas()->Brush.Color = static_cast<TColor>(0x00F0FFFF);
  for (auto _ : state) {
    b.Canvas()->FillRect(Rect(0, 0, layerw, layerh));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(fillrect_full_layer)->Unit(benchmark::kMicrosecond);

void copyrect_full_layer(benchmark::State& state) {
  TBitmap from(layerw, layerh), to(layerw, layerh);
  const TRect all = Rect(0, 0, layerw, layerh);
  for (auto _ : state) {
    to.Canvas()->CopyRect(all, *from.Canvas(), all);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(copyrect_full_layer)->Unit(benchmark::kMicrosecond);

// The same copy when the destination knows nothing about the source's
// tiles: two sources in turn, so that every tile is copied, as a copy onto
// a fresh layer does.
void copyrect_full_layer_every_tile(benchmark::State& state) {
  TBitmap from(layerw, layerh), other(layerw, layerh), to(layerw, layerh);
  const TRect all = Rect(0, 0, layerw, layerh);
  bool first = true;
  for (auto _ : state) {
    to.Canvas()->CopyRect(all, *(first ? from : other).Canvas(), all);
    first = !first;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(copyrect_full_layer_every_tile)->Unit(benchmark::kMicrosecond);

// A few 2-pixel lines drawn on the source between two full copies, in
// turn black and white so that each copy has pixels to write.
void copyrect_full_layer_after_lines(benchmark::State& state) {
  TBitmap from(layerw, layerh), to(layerw, layerh);
  const TRect all = Rect(0, 0, layerw, layerh);
  TCanvas* c = from.Canvas();
  c->Pen.Width = 2;
  bool black = true;
  for (auto _ : state) {
    c->Pen.Color = black ? clBlack : clWhite;
    black = !black;
    c->MoveTo(100, 100);
    for (int i = 0; i < 4; ++i) c->LineTo(100 + (i * 137) % 760, 100 + (i * 253) % 600);
    to.Canvas()->CopyRect(all, *from.Canvas(), all);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(copyrect_full_layer_after_lines)->Unit(benchmark::kMicrosecond);

// The window's full redraw in miniature: the ruling copied onto the base
// layer, a 40-vertex polygon's segments drawn on it, the base copied onto
// the view and the view onto the screen.
void layer_chain_redraw(benchmark::State& state) {
  TBitmap ruling(layerw, layerh), base(layerw, layerh), view(layerw, layerh), screen(layerw, layerh);
  ruling.Canvas()->Brush.Color = static_cast<TColor>(0x00F0FFFF);
  ruling.Canvas()->FillRect(Rect(0, 0, layerw, layerh));
  for (int x = 0; x < layerw; x += 20) {
    ruling.Canvas()->MoveTo(x, 0);
    ruling.Canvas()->LineTo(x, layerh);
  }
  const TRect all = Rect(0, 0, layerw, layerh);
  TCanvas* c = base.Canvas();
  c->Pen.Width = 2;
  int shift = 0;
  for (auto _ : state) {
    c->CopyRect(all, *ruling.Canvas(), all);
    c->MoveTo(300 + shift, 300);
    for (int i = 1; i <= 40; ++i) c->LineTo(300 + shift + (i * 37) % 300, 300 + (i * 53) % 300);
    shift ^= 1;  // each redraw a little different, as an offset step
    view.Canvas()->CopyRect(all, *base.Canvas(), all);
    screen.Canvas()->CopyRect(all, *view.Canvas(), all);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(layer_chain_redraw)->Unit(benchmark::kMicrosecond);

// The pointer sprite: restore 10 x 10 from the layer, draw 10 x 10 transparent.
void sprite_move(benchmark::State& state) {
  TBitmap layer(layerw, layerh), screen(layerw, layerh), sprite(10, 10);
  sprite.Canvas()->Brush.Color = clRed;
  sprite.Canvas()->FillRect(Rect(0, 0, 9, 9));
  sprite.Transparent = true;
  int x = 100;
  for (auto _ : state) {
    screen.Canvas()->CopyRect(Rect(x - 4, 300, x + 6, 310), *layer.Canvas(), Rect(x - 4, 300, x + 6, 310));
    x = x == 100 ? 110 : 100;
    screen.Canvas()->Draw(x - 4, 300, sprite);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(sprite_move)->Unit(benchmark::kMicrosecond);

// The ruled background: a fill and 90 one-pixel lines across the layer.
void background(benchmark::State& state) {
  TBitmap b(layerw, layerh);
  TCanvas* c = b.Canvas();
  for (auto _ : state) {
    c->Brush.Color = static_cast<TColor>(0x00F0FFFF);
    c->FillRect(Rect(0, 0, layerw, layerh));
    c->Pen.Width = 1;
    for (int x = 0; x <= 960; x += 20) {
      c->Pen.Color = x % 40 == 0 ? static_cast<TColor>(0xFFC0C0) : static_cast<TColor>(0xFFE0E0);
      c->MoveTo(x, 0);
      c->LineTo(x, 801);
    }
    for (int y = 0; y <= 800; y += 20) {
      c->Pen.Color = y % 40 == 0 ? static_cast<TColor>(0xFFC0C0) : static_cast<TColor>(0xFFE0E0);
      c->MoveTo(0, y);
      c->LineTo(961, y);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(background)->Unit(benchmark::kMicrosecond);

// A 40-vertex polygon's worth of 2-pixel segments.
void segments(benchmark::State& state) {
  TBitmap b(layerw, layerh);
  TCanvas* c = b.Canvas();
  c->Pen.Width = 2;
  for (auto _ : state) {
    c->MoveTo(100, 100);
    for (int i = 0; i < 40; ++i) c->LineTo(100 + (i * 37) % 760, 100 + (i * 53) % 600);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(segments)->Unit(benchmark::kMicrosecond);

}  // namespace
