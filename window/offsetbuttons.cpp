// Press-and-hold offset buttons (stub: to be built).
#include "window/Unit1.h"

namespace Unit1 {
bool repeating = false;
void repeatoffset(bool) {}
}  // namespace Unit1

void TForm1::SpeedButton1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::SpeedButton1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
