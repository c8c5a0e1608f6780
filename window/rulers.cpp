// Origin rulers (stub: to be built).
#include "window/Unit1.h"

namespace Unit1 {
bool rulerdrag = false;
void clearruler(TPaintBox*) {}
void movexmarker(std::int16_t) {}
void moveymarker(std::int16_t) {}
}  // namespace Unit1

void TForm1::HboxPaint(TObject*) {}
void TForm1::HboxMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::HboxMouseMove(TObject*, TShiftState, int, int) {}
void TForm1::HboxMouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
