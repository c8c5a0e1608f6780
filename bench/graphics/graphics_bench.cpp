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
