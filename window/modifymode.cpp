// Modify mode (stub: to be built).
#include "window/Unit1.h"

namespace Unit1 {
void modifymodeevent() {}
void drawrubberband(TBitmap*, TColor) {}
}  // namespace Unit1
