// Into view: Alt+Home runs the model's into view (model::intoview, which
// finds the origin) with the window's effects.
#include "window/intoview.h"

#include "platform/forms.h"
#include "window/Unit1.h"

namespace Unit1 {

void intoviewcommand() { model::intoviewcommand(windoweffects()); }

std::string outsidenote() {
  return model::outsidenote(poly_unit::currentpolygon().corners(), currentorigin());
}

}  // namespace Unit1
