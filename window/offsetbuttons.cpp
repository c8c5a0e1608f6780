// Press-and-hold offset buttons: SpeedButton1 (Tag 1) shrinks the polygon,
// SpeedButton2 (Tag 2) expands it, one validated step per pass for as long
// as the button is held. The loop runs inside the press handler; the wait
// between steps pumps messages, so the release handler runs from inside the
// loop and clears the flag that keeps it going.
#include "clock/clock_unit.h"
#include "window/Unit1.h"
#include "window/history.h"
#include "window/marks.h"

namespace {
using forms::TMouseButton;
using forms::TObject;
using forms::TShiftState;
}  // namespace

namespace Unit1 {

namespace {
// The pause between two steps: about 14 steps per second while held.
constexpr std::uint32_t steppause = 70;
}  // namespace

// The flag is tested before every pass; the press has just set it, so a
// click gives exactly one pass. An error inside a pass leaves the loop and
// reaches the press handler's error boundary. The whole hold is one action
// of the history, each step that changed the list a state of it; the model
// hears of every step, for Ctrl+R.
void repeatoffset(bool expand) {
  historyhold hold(expand);
  model::holdbegins();
  while (repeating) {
    {
      historyhold::step step(hold);
      keepstepstart(expand);
      model::stepbegins();
      poly_unit::offsetpolygon(expand);
      model::stepended(expand, poly_unit::polystatus);
    }
    clock_unit::waitms(steppause);
    redrawall();
    filltable();
  }
}

}  // namespace Unit1

// OnMouseDown of both offset buttons, any pointer button. Returns when the
// loop has ended. A second press while the loop runs (another button held
// together with the first) arrives from the loop's pumping and runs a loop
// of its own inside it; the one flag ends them all at the next release.
void TForm1::SpeedButton1MouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
  const auto* button = dynamic_cast<const forms::TControl*>(Sender);
  Unit1::repeating = true;
  Unit1::repeatoffset(button != nullptr && button->Tag == 2);
}

// OnMouseUp of both offset buttons.
void TForm1::SpeedButton1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  Unit1::repeating = false;
}
