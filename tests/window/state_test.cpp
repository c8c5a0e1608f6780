// The window's module variables and their reset: resetstate puts every one
// back to the value the program starts with, whatever the window did to it.
#include <gtest/gtest.h>

#include <string>

#include "engine/poly_unit.h"
#include "platform/graphics.h"
#include "tests/window/fixture.h"
#include "window/Unit1.h"

namespace {

class WindowState : public WindowTest {};

// Every variable set away from its start value.
void dirtyall() {
  using namespace Unit1;
  editmode = 1;
  originx = 120;
  originy = 640;
  hotpoint = 3;
  mousex = 310;
  mousey = 270;
  prevx = 300;
  prevy = 260;
  mouseevent = 2;
  dragstate = 2;
  for (int i = 1; i <= poly_unit::maxpoints; ++i) savedpoints[i] = poly_unit::fpoint{1.5f, -2.5f};
  savedcount = 7;
  rulerdrag = true;
  repeating = true;
  basedirty = graphics::Rect(1, 2, 3, 4);
  basedirtyset = true;
  viewdirty = graphics::Rect(5, 6, 7, 8);
  viewdirtyset = true;
  lastrect = graphics::Rect(9, 10, 11, 12);
  currentfile = "/tmp/some polygon.wkt";
}

bool same(const graphics::TRect& a, const graphics::TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// Each module variable, each against the member of a windowstate that holds
// its start value: equal (after a reset) or different (after dirtyall).
void expect_each(const Unit1::windowstate& start, bool equal) {
  using namespace Unit1;
  const auto check = [equal](bool same, const char* name) {
    EXPECT_EQ(same, equal) << name << (equal ? " is not its start value" : " was not changed");
  };
  check(editmode == start.editmode, "editmode");
  check(originx == start.originx, "originx");
  check(originy == start.originy, "originy");
  check(hotpoint == start.hotpoint, "hotpoint");
  check(mousex == start.mousex, "mousex");
  check(mousey == start.mousey, "mousey");
  check(prevx == start.prevx, "prevx");
  check(prevy == start.prevy, "prevy");
  check(mouseevent == start.mouseevent, "mouseevent");
  check(dragstate == start.dragstate, "dragstate");
  for (int i = 1; i <= poly_unit::maxpoints; ++i) {
    SCOPED_TRACE("saved slot " + std::to_string(i));
    check(savedpoints[i].x == start.savedpoints[i].x && savedpoints[i].y == start.savedpoints[i].y,
          "savedpoints");
  }
  check(savedcount == start.savedcount, "savedcount");
  check(rulerdrag == start.rulerdrag, "rulerdrag");
  check(repeating == start.repeating, "repeating");
  check(same(basedirty, start.basedirty), "basedirty");
  check(basedirtyset == start.basedirtyset, "basedirtyset");
  check(same(viewdirty, start.viewdirty), "viewdirty");
  check(viewdirtyset == start.viewdirtyset, "viewdirtyset");
  check(same(lastrect, start.lastrect), "lastrect");
  check(currentfile == start.currentfile, "currentfile");
}

TEST_F(WindowState, resetstate_puts_every_variable_back_to_its_start_value) {
  const Unit1::windowstate start{};
  dirtyall();
  expect_each(start, false);
  graphics::TBitmap* const base = Unit1::basebmp;
  graphics::TBitmap* const view = Unit1::viewbmp;

  Unit1::resetstate();

  expect_each(start, true);
  // The layers belong to the window from FormCreate to FormDestroy: a reset
  // while it stands leaves them to it.
  EXPECT_EQ(Unit1::basebmp, base);
  EXPECT_EQ(Unit1::viewbmp, view);
  EXPECT_TRUE(errors.empty());
}

// A window made after a reset starts from the same values as the program
// does: its first redraw draws the origin's axes at (480, 400).
TEST_F(WindowState, a_window_after_a_reset_draws_at_the_start_origin) {
  Unit1::originx = 120;
  Unit1::redrawall();
  forms::Application->DestroyMainForm();
  pump();
  EXPECT_EQ(Unit1::basebmp, nullptr);
  EXPECT_EQ(Unit1::viewbmp, nullptr);

  Unit1::resetstate();
  forms::Application->CreateForm(Form1);
  ASSERT_NE(Form1, nullptr);
  Unit1::redrawall();
  EXPECT_EQ(base(480, 10), graphics::clBlue);
  EXPECT_NE(base(120, 10), graphics::clBlue);
  EXPECT_EQ(base(10, 400), graphics::clBlue);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
