// The window test fixture: a fresh Form1 for every test, shown on the
// screen, and helpers that deliver real Qt input events to its widgets.
//
//   class MyTest : public WindowTest {};
//   TEST_F(MyTest, ...) {
//     move(Form1->PaintBox1, 100, 100);          // pointer moves, no button
//     press(Form1->PaintBox1, 100, 100);         // left button down
//     move(Form1->PaintBox1, 200, 100);          // a drag: the button stays down
//     release(Form1->PaintBox1, 200, 100);
//     click(Form1->saveBtn);                     // press + release at its centre
//     key(Form1->clearbtn, Qt::Key_Space);       // focus it, then press + release a key
//     EXPECT_EQ(pixel(*Unit1::viewbmp, 20, 40), 0xFFC0C0);
//     EXPECT_TRUE(errors.empty());               // no error reached the boundary
//   }
//
// What SetUp does, in order: Unit1::resetstate(); the engine's polygon
// emptied (pointcount 0, all 40 slots of pointlist (0, 0)); errors cleared and
// Application->OnException set to record each error's text in `errors`
// (so no message box opens); Application->CreateForm(Form1) (layout, then
// FormCreate); Form1 shown and exposed; events pumped. TearDown destroys
// Form1 (FormDestroy runs, Form1 becomes nullptr) and clears OnException.
//
// Events go through QApplication::notify to the control's own widget, as
// spontaneous events, so the layer's widget code and its error boundary run.
// Coordinates are the control's own pixels. The mouse buttons held are
// tracked together with QTest's own record, so QTest calls may be mixed in.
// Presses are never turned into double-clicks (see dblclick for that).
//
// The clock is not calibrated in the test binary (ticksperusec keeps its
// default); a test that needs it calls clock_unit::calibrateclock() itself.
//
// A handler that loops while pumping messages (the offset buttons' hold
// loop) needs its release delivered from inside that loop:
//     postrelease(Form1->SpeedButton2, 27, 27);   // queued now, delivered by the loop's pumping
//     press(Form1->SpeedButton2, 27, 27);         // returns when the loop has ended
// or from a timer:
//     after(200, [&] { release(Form1->SpeedButton2, 27, 27); });
//     press(Form1->SpeedButton2, 27, 27);
#pragma once

#include <gtest/gtest.h>

#include <Qt>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/graphics.h"
#include "tests/window/polygon.h"
#include "window/Unit1.h"

// A pixel of the drawing area, (x, y).
using Pixel = std::pair<int, int>;

// Both polygons hold the same singles, vertex by vertex.
void expect_same(const testpolygon::Polygon& got, const testpolygon::Polygon& want);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Texts of the errors that reached Application->HandleException, in order.
  std::vector<std::string> errors;

  // Application->ProcessMessages(): dispatches what is queued, no waiting.
  void pump();
  // Pumps until cond() holds or timeoutms have passed; returns cond().
  bool waitfor(const std::function<bool()>& cond, int timeoutms = 2000);

  // Pointer input in the control's own pixels. move carries the buttons
  // held at the time; press and release change them.
  void move(forms::TControl* c, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier);
  void press(forms::TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton,
             Qt::KeyboardModifiers m = {});
  void release(forms::TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers m = {});
  // Left press and release; at the control's centre when x, y are -1.
  void click(forms::TControl* c, int x = -1, int y = -1);
  // What a quick second click delivers: press, release, double-click, release.
  void dblclick(forms::TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton);
  // Gives c the keyboard focus, then presses and releases k on it.
  void key(forms::TControl* c, Qt::Key k);

  // Queues a release: delivered by the next message pumping (for instance
  // inside a hold loop started by a press sent after this call).
  void postrelease(forms::TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton);
  // Runs f after ms milliseconds, from the message pumping (QTimer::singleShot).
  void after(int ms, std::function<void()> f);

  // A pixel of a bitmap as TColor ($00BBGGRR); -1 outside it.
  static graphics::TColor pixel(const graphics::TBitmap& b, int x, int y);
  // A pixel as it is on the screen now (read back from the window system),
  // in the control's own pixels, as TColor.
  static graphics::TColor screenpixelof(forms::TControl* c, int x, int y);

  // What the window shows: a cell of the table, the message line, and
  // pixels of the base layer, the view layer and PaintBox1's screen surface.
  static std::string cell(int col, int row) { return Form1->pointsgrid->Cells(col, row); }
  static std::string message() { return Form1->msgtext->Caption(); }
  static graphics::TColor base(int x, int y) { return pixel(*Unit1::basebmp, x, y); }
  static graphics::TColor view(int x, int y) { return pixel(*Unit1::viewbmp, x, y); }
  static graphics::TColor screen(int x, int y) { return pixel(Form1->PaintBox1->Surface(), x, y); }
  static graphics::TColor base(Pixel p) { return base(p.first, p.second); }
  static graphics::TColor view(Pixel p) { return view(p.first, p.second); }
  // The table lists shown row by row (the coordinates' texts) and nothing
  // below it.
  static void expect_table(const testpolygon::Polygon& shown);
};

// Tests of PaintBox1: gestures with the pointer, polygons given by pixel
// positions, and reading the layers, the screen surface and the table.
//   to(100, 100); down(); to(200, 100); up();   // a drag, each step a real event
//   gesture({100, 100}, {{200, 100}});            // the same in one call
class DrawingAreaTest : public WindowTest {
 public:
  static forms::TPaintBox* box() { return Form1->PaintBox1; }
  // Moves the pointer over the box; down and up press and release the
  // left button where the last move left it.
  void to(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier);
  void to(Pixel p) { to(p.first, p.second); }
  void down();
  void up();
  // Press at a, drag over the path, release at its last point.
  void gesture(Pixel a, const std::vector<Pixel>& path);

  // The vertex whose pixel position is (x, y) at the current origin.
  static poly_unit::fpoint at(int x, int y);
  static poly_unit::fpoint at(Pixel p) { return at(p.first, p.second); }
  // A polygon put straight into the list, drawn and tabled.
  static void load(const std::vector<Pixel>& pixels);

  int lastx = 0;
  int lasty = 0;
};
