// The case list's keys: each pages the model's list with the window's
// effects.
#include "window/caselist.h"

#include "window/Unit1.h"

namespace Unit1 {

void nextcase() { pagecase(1, windoweffects()); }
void previouscase() { pagecase(-1, windoweffects()); }

}  // namespace Unit1
