// Drawing layers and plot (stub: to be built).
#include "window/Unit1.h"

namespace Unit1 {
TBitmap* basebmp = nullptr;
TBitmap* viewbmp = nullptr;
TRect basedirty;
bool basedirtyset = false;
TRect viewdirty;
bool viewdirtyset = false;
TRect lastrect;
platform::Array1<fpoint, 40> savedpoints;
std::uint8_t savedcount = 0;
TRect spanrect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return TRect{}; }
TRect unionrect(const TRect& a, const TRect&) { return a; }
void markbase(const TRect&) {}
void markview(const TRect&) {}
void markboth(const TRect&) {}
void flushbase() {}
void flushview() {}
void drawbackground() {}
void drawsegment(TBitmap*, TPoint, TPoint, TColor) {}
void drawmarker(TBitmap*, TPoint) {}
void plotpolygon() {}
void redrawall() {}
void drawpointer() {}
}  // namespace Unit1

void TForm1::PaintBox1Paint(TObject*) {}
