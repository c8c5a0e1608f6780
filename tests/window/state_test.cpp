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

void expect_rect(const graphics::TRect& r, int l, int t, int rr, int b) {
  EXPECT_EQ(r.Left, l);
  EXPECT_EQ(r.Top, t);
  EXPECT_EQ(r.Right, rr);
  EXPECT_EQ(r.Bottom, b);
}

// The start values as the program documents them: draw mode, the origin at
// (480, 400), no pick, the pointer at (0, 0) idle, no snapshot, no drag on a
// ruler, no hold, nothing marked on either layer, no file.
void expect_startvalues() {
  using namespace Unit1;
  EXPECT_EQ(editmode, 0);
  EXPECT_EQ(originx, 480);
  EXPECT_EQ(originy, 400);
  EXPECT_EQ(hotpoint, 0);
  EXPECT_EQ(mousex, 0);
  EXPECT_EQ(mousey, 0);
  EXPECT_EQ(prevx, 0);
  EXPECT_EQ(prevy, 0);
  EXPECT_EQ(mouseevent, 0);
  EXPECT_EQ(dragstate, 0);
  for (int i = 1; i <= poly_unit::maxpoints; ++i) {
    SCOPED_TRACE("saved slot " + std::to_string(i));
    EXPECT_EQ(savedpoints[i].x, 0.0f);
    EXPECT_EQ(savedpoints[i].y, 0.0f);
  }
  EXPECT_EQ(savedcount, 0);
  EXPECT_FALSE(rulerdrag);
  EXPECT_FALSE(repeating);
  expect_rect(basedirty, 0, 0, 0, 0);
  EXPECT_FALSE(basedirtyset);
  expect_rect(viewdirty, 0, 0, 0, 0);
  EXPECT_FALSE(viewdirtyset);
  expect_rect(lastrect, 0, 0, 0, 0);
  EXPECT_EQ(currentfile, "");
}

TEST_F(WindowState, resetstate_puts_every_variable_back_to_its_start_value) {
  dirtyall();
  graphics::TBitmap* const base = Unit1::basebmp;
  graphics::TBitmap* const view = Unit1::viewbmp;

  Unit1::resetstate();

  expect_startvalues();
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
