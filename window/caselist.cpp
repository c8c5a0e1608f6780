// The case list's keys: each pages the model's list with the window's
// effects.
#include "window/caselist.h"

#include "window/Unit1.h"

namespace {
using forms::TObject;
}  // namespace

namespace Unit1 {

void nextcase() { pagecase(1, windoweffects()); }
void previouscase() { pagecase(-1, windoweffects()); }

void bindcasekeys(forms::TForm* form) {
  // Alt held: the table navigates with its keys plain, with Shift and with
  // Ctrl, so these keys take nothing from it.
  forms::AddShortcut(form, "Alt+PgDown", [](TObject*) { nextcase(); });
  forms::AddShortcut(form, "Alt+PgUp", [](TObject*) { previouscase(); });
}

}  // namespace Unit1
