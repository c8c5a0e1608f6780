// Draw mode and the drawing area's pointer handlers (stub: to be built).
#include "window/Unit1.h"

namespace Unit1 {
std::int32_t mousex = 0;
std::int32_t mousey = 0;
std::int32_t prevx = 0;
std::int32_t prevy = 0;
std::uint8_t mouseevent = 0;
std::uint8_t dragstate = 0;
void drawmodeevent() {}
}  // namespace Unit1

void TForm1::PaintBox1MouseMove(TObject*, TShiftState, int, int) {}
void TForm1::PaintBox1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::PaintBox1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
