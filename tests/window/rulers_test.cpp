// The origin rulers driven by real pointer events on Hbox and Vbox: where a
// press or a drag puts the origin, what the plot and the message line show,
// the strips' own pixels, and the 16-bit range error for a far-away pointer.
#include <QWidget>
#include <string>

#include "tests/window/fixture.h"
#include "window/Unit1.h"

namespace {

using Unit1::originx;
using Unit1::originy;
using forms::TPaintBox;
using graphics::TColor;

constexpr TColor axisblue = graphics::clBlue;

TColor screenpixel(int x, int y) { return Form1->PaintBox1->Surface().Canvas()->Pixel(x, y); }
TColor strippixel(TPaintBox* strip, int x, int y) { return strip->Surface().Canvas()->Pixel(x, y); }

// A mark on the screen that only a redraw of the drawing area wipes.
constexpr int markx = 5;
constexpr int marky = 5;
void markscreen() { Form1->PaintBox1->Canvas()->SetPixel(markx, marky, graphics::clRed); }
bool markwiped() { return screenpixel(markx, marky) != graphics::clRed; }

// Exactly one disc, at the origin: every pixel outside its 16 x 16 box is
// white, its centre is blue.
void expectonedisc(TPaintBox* strip, bool horizontal, int origin) {
  const int w = strip->Width();
  const int h = strip->Height();
  int strays = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int along = horizontal ? x : y;
      if (along >= origin - 8 && along < origin + 8) continue;
      if (strippixel(strip, x, y) != graphics::clWhite) ++strays;
    }
  EXPECT_EQ(strays, 0) << "pixels outside the disc box that are not white";
  const int cx = horizontal ? origin : 8;
  const int cy = horizontal ? 8 : origin;
  EXPECT_EQ(strippixel(strip, cx, cy), graphics::clBlue);
}

using RulerTest = WindowTest;

TEST_F(RulerTest, press_on_hbox_moves_origin_to_nearest_grid_line_within_limits) {
  struct Case {
    int column;
    int origin;
  };
  // Each press starts from the origin the previous one left.
  const Case cases[] = {{10, 40},   {950, 920}, {500, 520}, {499, 480}, {59, 40},
                        {60, 80},   {899, 880}, {900, 920}, {-5, 40},   {960, 920}};
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column));
    const int before = originx;
    markscreen();
    press(Form1->Hbox, c.column, 8);
    release(Form1->Hbox, c.column, 8);
    EXPECT_EQ(originx, c.origin);
    EXPECT_EQ(originy, 400);
    EXPECT_EQ(message(), std::to_string(c.origin));
    EXPECT_TRUE(markwiped()) << "the plot is redrawn";
    // The vertical axis follows the origin; the grid stays where it was.
    EXPECT_EQ(screenpixel(c.origin, 10), axisblue);
    if (before != c.origin) {
      EXPECT_EQ(screenpixel(before, 10), TColor(0xFFC0C0));
    }
    expectonedisc(Form1->Hbox, true, c.origin);
    EXPECT_FALSE(Unit1::rulerdrag);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(RulerTest, press_on_vbox_moves_vertical_origin_and_shows_horizontal_origin) {
  markscreen();
  press(Form1->Vbox, 8, 790);
  EXPECT_TRUE(Unit1::rulerdrag);
  release(Form1->Vbox, 8, 790);
  EXPECT_FALSE(Unit1::rulerdrag);
  EXPECT_EQ(originy, 760);
  EXPECT_EQ(originx, 480);
  EXPECT_EQ(message(), "480");
  EXPECT_TRUE(markwiped());
  EXPECT_EQ(screenpixel(100, 760), axisblue);
  EXPECT_EQ(screenpixel(100, 400), TColor(0xFFC0C0)) << "the old axis row is a grid line again";
  expectonedisc(Form1->Vbox, false, 760);

  press(Form1->Vbox, 8, 19);
  release(Form1->Vbox, 8, 19);
  EXPECT_EQ(originy, 40);
  EXPECT_EQ(screenpixel(100, 40), axisblue);
  EXPECT_TRUE(errors.empty());
}

TEST_F(RulerTest, press_on_current_origin_still_redraws_and_writes_number) {
  Unit1::setmsg("something else");
  markscreen();
  press(Form1->Hbox, 480, 8);
  release(Form1->Hbox, 480, 8);
  EXPECT_EQ(originx, 480);
  EXPECT_EQ(message(), "480");
  EXPECT_TRUE(markwiped());
  expectonedisc(Form1->Hbox, true, 480);
}

TEST_F(RulerTest, any_button_starts_a_drag) {
  const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
  int column = 120;
  for (Qt::MouseButton b : buttons) {
    SCOPED_TRACE(static_cast<int>(b));
    press(Form1->Hbox, column, 8, b);
    EXPECT_TRUE(Unit1::rulerdrag);
    EXPECT_EQ(originx, column);
    release(Form1->Hbox, column, 8, b);
    EXPECT_FALSE(Unit1::rulerdrag);
    column += 200;
  }
}

TEST_F(RulerTest, drag_follows_pointer_outside_strip_and_keeps_limits) {
  press(Form1->Hbox, 500, 8);
  EXPECT_EQ(originx, 520);
  struct Step {
    int x, y;
    int origin;
  };
  // The strip keeps the pointer while the button is held, also far outside it.
  const Step steps[] = {{300, 8, 320}, {-300, 8, 40}, {-2000, -500, 40}, {700, 300, 720},
                        {5000, 8, 920}, {619, 8, 600}};
  for (const Step& s : steps) {
    SCOPED_TRACE("x " + std::to_string(s.x));
    Unit1::setmsg("kept");
    markscreen();
    move(Form1->Hbox, s.x, s.y);
    EXPECT_EQ(originx, s.origin);
    EXPECT_TRUE(markwiped()) << "every move redraws";
    EXPECT_EQ(message(), "kept") << "a move leaves the message line alone";
    EXPECT_EQ(screenpixel(s.origin, 10), axisblue);
  }
  // A move that does not change the origin still redraws.
  markscreen();
  move(Form1->Hbox, 605, 8);
  EXPECT_EQ(originx, 600);
  EXPECT_TRUE(markwiped());
  release(Form1->Hbox, 605, 8);
  EXPECT_FALSE(Unit1::rulerdrag);
  expectonedisc(Form1->Hbox, true, 600);
  EXPECT_EQ(originy, 400);
  EXPECT_TRUE(errors.empty());
}

TEST_F(RulerTest, moving_without_a_button_does_nothing) {
  Unit1::setmsg("kept");
  markscreen();
  for (int x : {100, 300, 700, 900}) {
    move(Form1->Hbox, x, 8);
    move(Form1->Vbox, 8, x * 800 / 960);
  }
  EXPECT_EQ(originx, 480);
  EXPECT_EQ(originy, 400);
  EXPECT_FALSE(markwiped());
  EXPECT_EQ(message(), "kept");
}

TEST_F(RulerTest, paint_shows_white_strip_with_one_disc_at_origin) {
  press(Form1->Hbox, 200, 8);
  move(Form1->Hbox, 640, 8);
  release(Form1->Hbox, 640, 8);
  press(Form1->Vbox, 8, 120);
  release(Form1->Vbox, 8, 120);
  // Stray marks on both strips that only a paint removes.
  Form1->Hbox->Canvas()->Pen.Color = graphics::clBlue;
  Form1->Hbox->Canvas()->Brush.Color = graphics::clBlue;
  Form1->Hbox->Canvas()->Ellipse(graphics::Rect(100, 0, 116, 16));
  Form1->Vbox->Canvas()->SetPixel(3, 700, graphics::clBlack);

  Form1->Hbox->Widget()->repaint();
  Form1->Vbox->Widget()->repaint();
  expectonedisc(Form1->Hbox, true, 640);
  expectonedisc(Form1->Vbox, false, 120);
  EXPECT_EQ(originx, 640) << "painting moves no origin";
  EXPECT_EQ(originy, 120);
}

TEST_F(RulerTest, far_away_coordinate_is_a_range_error_and_keeps_the_origin) {
  // A move carried beyond 16 bits while the button is held.
  press(Form1->Hbox, 600, 8);
  Unit1::setmsg("kept");
  move(Form1->Hbox, 40000, 8);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Range check error");
  EXPECT_EQ(originx, 600);
  EXPECT_EQ(message(), "kept");
  move(Form1->Hbox, 300, 8);  // the drag goes on
  EXPECT_EQ(originx, 320);
  release(Form1->Hbox, 300, 8);
  EXPECT_FALSE(Unit1::rulerdrag);

  // A press delivered to the strip at a row outside 16 bits.
  press(Form1->Vbox, 8, -40000);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], "Range check error");
  EXPECT_EQ(originy, 400);
  EXPECT_EQ(message(), "kept") << "the failed press writes no number";
  EXPECT_TRUE(Unit1::rulerdrag) << "the drag flag waits for the release";
  release(Form1->Vbox, 8, 10);
  EXPECT_FALSE(Unit1::rulerdrag);
  EXPECT_EQ(originy, 400);
}

}  // namespace
