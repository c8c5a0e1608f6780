// Screen mapping and number text (stub: to be built).
#include "window/Unit1.h"

namespace Unit1 {
std::int16_t originx = 480;
std::int16_t originy = 400;
float pixeltoworldx(std::int16_t) { return 0; }
float pixeltoworldy(std::int16_t) { return 0; }
std::int16_t worldtopixelx(float) { return 0; }
std::int16_t worldtopixely(float) { return 0; }
TPoint pointtopixel(const fpoint&) { return TPoint{}; }
std::int16_t snap40(std::int16_t v) { return v; }
std::string coordtext(float) { return {}; }
}  // namespace Unit1
