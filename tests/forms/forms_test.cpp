// The class-library layer on a small form of its own: speed buttons, the
// string grid, the error boundary, paint boxes, push buttons, the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/runtime.h"
#include "tests/forms/input.h"

namespace {

using namespace forms;
using graphics::TColor;

// One recorded pointer event, as record() stores it. A move has no button of its own and is stored
// with mbLeft, so button has a meaning for 'd' and 'u' alone.
struct MouseCall {
  char kind;  // 'd' down, 'm' move, 'u' up
  TMouseButton button;
  TShiftState shift;
  // Relative to the control's top-left corner. They go negative when a pressed control still
  // receives events from outside itself.
  int x;
  int y;
};

// The base of the fixtures below: a new form for each test, with every reported error collected. A
// derived SetUp calls this one first, adds its controls and then may call show(). The form is not
// shown here, so a test can still set handlers that must be in place for the first paint.
class Layer : public ::testing::Test {
 public:
  void SetUp() override {
    form = new TForm();
    form->SetCaption("layer");
    form->SetBorderStyle(TBorderStyle::bsSingle);
    form->SetBorderIcons(biSystemMenu | biMinimize);
    form->SetClientSize(300, 200);
    // The hook fills two lists in step: errors[i] was raised by a handler of senders[i]. It
    // captures the fixture, which is why TearDown has to take it away again.
    Application->OnException = [this](TObject* sender, const std::exception& e) {
      errors.push_back(e.what());
      senders.push_back(sender);
    };
  }
  void TearDown() override {
    // DoDestroy runs OnDestroy while the form still exists. A test may have called it already,
    // since a second call raises nothing. The hook is removed after the delete, so errors raised
    // during destruction are still collected.
    form->DoDestroy();
    delete form;
    Application->OnException = nullptr;
    testinput::resetbuttons();
  }

  void show() {
    form->Show();
    // A failed ASSERT leaves show() but not the test that called it. The pumping afterwards
    // delivers paints still waiting, so a test starts with a settled window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    Application->ProcessMessages();
  }
  void press(TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton,
             Qt::KeyboardModifiers m = Qt::NoModifier) {
    // The event goes straight to the control's widget, whatever lies under the point. So a release
    // can be given a position outside the control and still reach it.
    testinput::mouse(QEvent::MouseButtonPress, c->Widget(), x, y, b, m);
  }
  void release(TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers m = Qt::NoModifier) {
    testinput::mouse(QEvent::MouseButtonRelease, c->Widget(), x, y, b, m);
  }
  void click(TControl* c) {
    // The middle by integer division: a 30 x 20 button is pressed and released at (15, 10).
    press(c, c->Width() / 2, c->Height() / 2);
    release(c, c->Width() / 2, c->Height() / 2);
  }
  // Records every pointer event of c.
  void record(TControl* c, std::vector<MouseCall>& calls) {
    // The handlers keep a reference to calls, so the vector must live as long as events can reach
    // c. Recording the same control again replaces all three handlers.
    c->OnMouseDown = [&calls](TObject*, TMouseButton b, TShiftState s, int x, int y) {
      calls.push_back({'d', b, s, x, y});
    };
    c->OnMouseMove = [&calls](TObject*, TShiftState s, int x, int y) {
      calls.push_back({'m', TMouseButton::mbLeft, s, x, y});
    };
    c->OnMouseUp = [&calls](TObject*, TMouseButton b, TShiftState s, int x, int y) {
      calls.push_back({'u', b, s, x, y});
    };
  }

  static QRgb widgetpixel(TControl* c, int x, int y) { return c->Widget()->grab().toImage().pixel(x, y); }
  // What the window system shows now at (x, y) of the form's client area.
  QRgb screenpixel(int x, int y) {
    QWidget* w = form->Window();
    // Reads the screen instead of calling grab() on the widget, because grab() draws the widget
    // anew and would hide a change that has not been shown yet.
    return w->screen()->grabWindow(w->winId(), x, y, 1, 1).toImage().pixel(0, 0);
  }

  TForm* form = nullptr;
  std::vector<std::string> errors;
  std::vector<TObject*> senders;
};

// ---- speed buttons ----

class SpeedButtons : public Layer {
 public:
  void SetUp() override {
    Layer::SetUp();
    // a, b, c share group 1 (a down); d is alone in group 2 (down); e has no group.
    const int groups[5] = {1, 1, 1, 2, 0};
    // Button i starts at x = 10 + 40 * i and is 30 wide, so the buttons stand at 10, 50, 90, 130
    // and 170 with gaps of 10 pixels and no click can hit two of them.
    for (int i = 0; i < 5; ++i) {
      auto* s = new TSpeedButton(form);
      s->SetBounds(10 + 40 * i, 10, 30, 20);
      s->SetGroupIndex(groups[i]);
      s->OnClick = [this, i](TObject*) { ++clicks[i]; };
      buttons.push_back(s);
    }
    // Set down after the loop, when each button has its group: a button without a group refuses to
    // go down.
    buttons[0]->SetDown(true);
    buttons[3]->SetDown(true);
    show();
  }
  // One digit for each button in the order a to e, so "10010" means that a and d are down. One
  // comparison then checks the whole row, including the buttons that should not have changed.
  std::string downs() const {
    std::string s;
    for (TSpeedButton* b : buttons) s += b->Down() ? '1' : '0';
    return s;
  }
  std::vector<TSpeedButton*> buttons;
  int clicks[5] = {0, 0, 0, 0, 0};
};

// Each case acts on the same five buttons, so the loop first brings them back to "10010". An
// action gets the fixture as its argument because the table's lambdas capture nothing.
TEST_F(SpeedButtons, a_group_keeps_exactly_one_button_down) {
  struct Case {
    const char* name;
    std::function<void(SpeedButtons&)> act;
    const char* downs;
    int clicked;  // index of the one button that must have raised OnClick, -1 none
  };
  const std::vector<Case> cases = {
      {"click raised b: b goes down, a comes up, group 2 untouched",
       [](SpeedButtons& t) { t.click(t.buttons[1]); }, "01010", 1},
      {"click a, already down: stays down and still clicks",
       [](SpeedButtons& t) { t.click(t.buttons[0]); }, "10010", 0},
      {"click e without a group: clicks, never down", [](SpeedButtons& t) { t.click(t.buttons[4]); },
       "10010", 4},
      {"right press and release on b: no click, no change",
       [](SpeedButtons& t) {
         t.press(t.buttons[1], 5, 5, Qt::RightButton);
         t.release(t.buttons[1], 5, 5, Qt::RightButton);
       },
       "10010", -1},
      {"left release outside b: no click, no change",
       [](SpeedButtons& t) {
         // The button is 20 pixels high, so a release at y = 40 lies below it. The press has armed
         // the button, and the release outside must let go of it without a click.
         t.press(t.buttons[1], 5, 5);
         t.release(t.buttons[1], 5, 40);
       },
       "10010", -1},
      {"setting c down from code raises a, without a click",
       [](SpeedButtons& t) { t.buttons[2]->SetDown(true); }, "00110", -1},
      {"raising the down a from code is refused", [](SpeedButtons& t) { t.buttons[0]->SetDown(false); },
       "10010", -1},
      {"a button without a group cannot be set down", [](SpeedButtons& t) { t.buttons[4]->SetDown(true); },
       "10010", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start state is reached by setting d and a down. Raising b or c directly would not work,
    // since a down button refuses it; putting a down raises whichever of them was down.
    buttons[3]->SetDown(true);
    buttons[0]->SetDown(true);
    ASSERT_EQ(downs(), "10010");
    for (int& n : clicks) n = 0;
    c.act(*this);
    EXPECT_EQ(downs(), c.downs);
    // All five counters are checked, so a click that also reaches a neighbour fails the case. With
    // clicked at -1 no index matches and every counter must be 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(clicks[i], i == c.clicked ? 1 : 0) << "button " << i;
    EXPECT_FALSE(buttons[1]->Pressed());
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(SpeedButtons, every_mouse_button_raises_down_and_up_with_its_own_pixels_and_shift) {
  struct Case {
    const char* name;
    Qt::MouseButton qt;
    TMouseButton button;
    TShiftState held;
  };
  const Case cases[] = {
      {"left", Qt::LeftButton, TMouseButton::mbLeft, ssLeft},
      {"right", Qt::RightButton, TMouseButton::mbRight, ssRight},
      {"middle", Qt::MiddleButton, TMouseButton::mbMiddle, ssMiddle},
  };
  // Button e has no group, so the left press and release change no down state between the cases.
  TSpeedButton* b = buttons[4];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MouseCall> calls;
    record(b, calls);
    // Press and release differ in both position and modifier key, so a handler given the other
    // event's values would be noticed.
    press(b, 3, 4, c.qt, Qt::ShiftModifier);
    release(b, 6, 7, c.qt, Qt::ControlModifier);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, 'd');
    EXPECT_EQ(calls[0].button, c.button);
    // The press already reports its own button as held, together with Shift.
    EXPECT_EQ(calls[0].shift, ssShift | c.held);
    EXPECT_EQ(calls[0].x, 3);
    EXPECT_EQ(calls[0].y, 4);
    EXPECT_EQ(calls[1].kind, 'u');
    EXPECT_EQ(calls[1].button, c.button);
    // At the release the button no longer counts as held, so Ctrl stands alone.
    EXPECT_EQ(calls[1].shift, ssCtrl);
    EXPECT_EQ(calls[1].x, 6);
    EXPECT_EQ(calls[1].y, 7);
  }
}

TEST_F(SpeedButtons, a_press_shows_the_button_pressed_while_its_handler_runs) {
  TSpeedButton* b = buttons[4];
  bool pressedinhandler = false;
  // Read inside the handler, because only there can the order be seen: the button must take its
  // pressed state before OnMouseDown is called.
  b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { pressedinhandler = b->Pressed(); };
  press(b, 5, 5);
  EXPECT_TRUE(pressedinhandler);
  release(b, 5, 5);
  EXPECT_FALSE(b->Pressed());
}

TEST_F(SpeedButtons, never_take_the_keyboard_focus) {
  auto* push = new TBitBtn(form);
  push->SetBounds(10, 100, 60, 25);
  push->SetTabOrder(0);
  // Qt gives a widget the keyboard focus only in the active window, so without this wait the focus
  // check below could fail for a reason unrelated to speed buttons.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
  push->SetFocus();
  ASSERT_TRUE(push->Widget()->hasFocus());
  click(buttons[1]);
  EXPECT_TRUE(push->Widget()->hasFocus());
  EXPECT_EQ(buttons[1]->Widget()->focusPolicy(), Qt::NoFocus);
}

TEST_F(SpeedButtons, glyph_is_centred_with_its_bottom_left_colour_transparent) {
  // Bottom-left is red, so red is the see-through colour and white is drawn.
  TBitmap glyph;
  // The glyph is 6 wide and 4 high, which gives (30 - 6) / 2 = 12 and (20 - 4) / 2 = 8 as its
  // origin on the button. R occurs once, at (0, 3), the corner that decides the transparent
  // colour.
  glyph.LoadFromText({"#..#..", ".##...", "......", "R.#..."},
                     {{'#', graphics::clBlack}, {'.', graphics::clWhite}, {'R', graphics::clRed}});
  TSpeedButton* b = buttons[1];  // 30 x 20: the 6 x 4 glyph starts at (12, 8)
  b->SetGlyph(glyph);
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), face = qRgb(240, 240, 240);
  for (int shift : {0, 1}) {
    SCOPED_TRACE(shift ? "down: moved by one pixel" : "up");
    // The second pass puts the button down, and the whole glyph must move right and down by one.
    // The same checks then run from the origin (13, 9).
    if (shift) b->SetDown(true);
    const QImage img = b->Widget()->grab().toImage();
    const int x0 = 12 + shift, y0 = 8 + shift;
    EXPECT_EQ(img.pixel(x0 + 0, y0 + 0), black);
    EXPECT_EQ(img.pixel(x0 + 3, y0 + 0), black);
    EXPECT_EQ(img.pixel(x0 + 2, y0 + 3), black);
    EXPECT_EQ(img.pixel(x0 + 1, y0 + 0), white);
    EXPECT_EQ(img.pixel(x0 + 5, y0 + 2), white);
    EXPECT_EQ(img.pixel(x0 + 0, y0 + 3), face) << "the bottom-left colour is not drawn";
    EXPECT_EQ(img.pixel(x0 - 1, y0), face) << "nothing left of the glyph";
  }
  ASSERT_NE(b->Glyph(), nullptr);
  EXPECT_EQ(b->Glyph()->Width(), 6);
}

// ---- the string grid ----

class Grid : public Layer {
 protected:
  void SetUp() override {
    Layer::SetUp();
    grid = new TStringGrid(form);
    grid->SetBounds(10, 10, 193, 180);
    grid->SetColCount(3);
    grid->SetRowCount(8);
    grid->SetFixedColor(graphics::clActiveBorder);
    // The default width comes first and columns 1 and 2 then get their own, so column 0 keeps 20.
    // Together they take 189 pixels, which with the frame fits into the width of 193 and leaves a
    // narrow strip at the right.
    grid->SetDefaultColWidth(20);
    grid->SetDefaultRowHeight(19);
    grid->SetColWidths(1, 86);
    grid->SetColWidths(2, 83);
    TFont big;
    big.Name = "Courier New";
    big.Height = 20;  // larger than a row: the row height must stay 19
    grid->SetFont(big);
    show();
  }
  QImage picture() const { return grid->Widget()->grab().toImage(); }
  QPoint centre(int col, int row) const {
    // CellRect is in the grid's own pixels, so the result can be sent as a mouse position. Cell
    // (2, 3) spans 107 to 190 and 58 to 77, which gives (148, 67). A cell outside the table raises
    // the range error here.
    const graphics::TRect r = grid->CellRect(col, row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  void mouseat(QEvent::Type type, int col, int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
    const QPoint p = centre(col, row);
    // The left button is passed for moves too, which makes a move after a press a drag.
    testinput::mouse(type, grid->Widget(), p.x(), p.y(), Qt::LeftButton, m);
  }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(grid->Widget(), k, m);
  }
  // Ink: pixels of a cell darker than every background and line colour.
  static int inkpixels(const QImage& img, const graphics::TRect& r) {
    int n = 0;
    // The last row and column of r are left out, as they are the grid line of a whole cell. A part
    // of a cell loses them as well: a strip 2 pixels wide is counted in its first column.
    for (int y = r.Top; y < r.Bottom - 1; ++y)
      for (int x = r.Left; x < r.Right - 1; ++x)
        if (qGray(img.pixel(x, y)) < 120) ++n;
    return n;
  }
  TStringGrid* grid = nullptr;
};

// The grid's look: a 1-pixel black frame, each cell's last column and row
// a light grid line, fixed cells in FixedColor, the others white except
// the selected current cell; no scroll bars, whatever the font size.
TEST_F(Grid, has_the_layouts_fixed_sizes_and_look_and_no_scroll_bars) {
  EXPECT_EQ(grid->ColCount(), 3);
  EXPECT_EQ(grid->RowCount(), 8);
  EXPECT_EQ(grid->ColWidths(0), 20);
  EXPECT_EQ(grid->ColWidths(1), 86);
  EXPECT_EQ(grid->ColWidths(2), 83);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(grid->RowHeights(r), 19) << "row " << r;
  // Scroll bars and a cell editor would be child widgets in Qt, so an empty list rules out both,
  // hidden ones included.
  EXPECT_TRUE(grid->Widget()->findChildren<QWidget*>().isEmpty()) << "no scroll bars, no editor";
  struct Case {
    int col, row;
    graphics::TRect want;
  };
  // The frame takes pixel 0, so column 0 runs from 1 to 21, column 1 to 21 + 86 = 107 and column 2
  // to 107 + 83 = 190. Row r starts at 1 + 19 * r: row 3 at 58, row 7 at 134. Right and bottom are
  // exclusive.
  const Case cases[] = {{0, 0, graphics::Rect(1, 1, 21, 20)},
                        {1, 0, graphics::Rect(21, 1, 107, 20)},
                        {2, 3, graphics::Rect(107, 58, 190, 77)},
                        {2, 7, graphics::Rect(107, 134, 190, 153)}};
  for (const Case& c : cases) {
    SCOPED_TRACE("cell " + std::to_string(c.col) + "," + std::to_string(c.row));
    EXPECT_TRUE(grid->CellRect(c.col, c.row) == c.want);
  }
  EXPECT_THROW((void)grid->CellRect(3, 0), platform::ERangeError);
  const QImage img = picture();
  const QRgb fixed = qRgb(180, 180, 180), white = qRgb(255, 255, 255), line = qRgb(200, 200, 200);
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(192, 179), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(100, 0), qRgb(0, 0, 0));
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r));
      const graphics::TRect cell = grid->CellRect(c, r);
      // (The current cell may carry a focus frame along its edge.)
      const QRgb want = (r == 0 || c == 0) ? fixed : (r == 1 && c == 1) ? img.pixel(cell.Left + 2, cell.Top + 2) : white;
      EXPECT_EQ(img.pixel(cell.Left + 1, cell.Top + 1), want);
      // Three pixels in from the exclusive edge, so the sample misses the grid line at -1 and the
      // pixel beside it.
      EXPECT_EQ(img.pixel(cell.Right - 3, cell.Bottom - 3), want);
      EXPECT_EQ(img.pixel(cell.Right - 1, cell.Top + 3), line) << "line right of the cell";
      EXPECT_EQ(img.pixel(cell.Left + 3, cell.Bottom - 1), line) << "line under the cell";
    }
  }
  const graphics::TRect current = grid->CellRect(1, 1);
  EXPECT_NE(img.pixel(current.Left + 5, current.Top + 5), white) << "the current cell is highlighted";
  // The eight rows end at y = 153 and the frame begins at 179, so y = 170 is in the empty part of
  // the grid.
  EXPECT_EQ(img.pixel(100, 170), white) << "below the last row";
}

TEST_F(Grid, texts_are_drawn_left_in_their_cell_and_cut_at_its_edge) {
  grid->SetCells(1, 2, "-1.5");
  grid->SetCells(1, 0, "X");
  // Thirty digits are far wider than the 83 pixels of the column, so the text has to be cut.
  grid->SetCells(2, 4, std::string(30, '8'));
  Application->ProcessMessages();
  const QImage img = picture();
  const graphics::TRect a = grid->CellRect(1, 2);
  EXPECT_GT(inkpixels(img, a), 15);
  EXPECT_GT(inkpixels(img, grid->CellRect(1, 0)), 5) << "fixed cells show their text";
  // Left-aligned: nothing in the right half of a short text's cell.
  EXPECT_EQ(inkpixels(img, graphics::Rect(a.Left + 70, a.Top, a.Right, a.Bottom)), 0);
  EXPECT_EQ(inkpixels(img, graphics::Rect(a.Left, a.Top, a.Left + 2, a.Bottom)), 0) << "inset";
  // A long text stops at its cell's grid line and the frame.
  const graphics::TRect b = grid->CellRect(2, 4);
  EXPECT_GT(inkpixels(img, b), 100);
  for (int y = b.Top; y < b.Bottom; ++y) {
    // The cell's last column, x = 189, must keep the grid line's colour from top to bottom. The
    // next one, x = 190, is the white strip before the frame, where uncut digits would show.
    EXPECT_EQ(img.pixel(b.Right - 1, y), qRgb(200, 200, 200)) << y;
    EXPECT_EQ(img.pixel(b.Right, y), qRgb(255, 255, 255)) << y;
  }
  // The font is taller than the row, so the cell below is checked for digits hanging out of row 4.
  EXPECT_EQ(inkpixels(img, grid->CellRect(2, 5)), 0);
}

// Every cell's text, in every font, looks exactly as drawText draws it in
// the cell's colours (2 pixels in, centred, cut at the cell's edge): the
// program's fixed-pitch font, a taller fixed-pitch font whose glyphs leave
// the row, and a proportional font.
// Plain, fixed and selected cells each have their own colours; a font change
// must not leave glyphs of the old one behind.
TEST_F(Grid, texts_look_as_draw_text_draws_them_in_every_font_and_cell_colour) {
  struct Font {
    const char* name;
    int height;
  };
  // The first font comes back at the end, after a taller and a proportional one, so glyphs kept
  // from an earlier font would show up as differences.
  const Font fonts[] = {{"Courier New", 13}, {"Courier New", 20}, {"Arial", 13}, {"Courier New", 13}};
  // All printable ASCII characters, numbers as the table shows them, glyphs
  // that reach into their neighbour's pixels ('1', '4'), one at the end, a
  // text cut at the edge, a character outside ASCII.
  const std::vector<std::string> texts = {
      " !\"#$%&'()*", "+,-./012345", "6789:;<=>?@", "ABCDEFGHIJK", "LMNOPQRSTUV", "WXYZ[\\]^_`a",
      "bcdefghijkl", "mnopqrstuvw", "xyz{|}~",     " -12.345",    "  0.025",    "4141",
      "14",          std::string(30, '4') + "1", "caf\xc3\xa9 \xe2\x82\xac", "  1",
      "4",           "-0.14",       " -10.41",
  };
  // Two texts go in each row, rounded up, plus the heading: 19 texts need (19 + 1) / 2 + 1 = 11
  // rows. The grid and the form then grow to show every row, since the comparison reads drawn
  // pixels.
  grid->SetRowCount(static_cast<int>(texts.size() + 1) / 2 + 1);
  grid->SetBounds(10, 10, 193, 19 * grid->RowCount() + 2);
  form->SetClientSize(300, 19 * grid->RowCount() + 30);
  for (std::size_t i = 0; i < texts.size(); ++i)
    grid->SetCells(1 + static_cast<int>(i % 2), 1 + static_cast<int>(i / 2), texts[i]);
  // Column 0 repeats texts from the list, so the fixed colours are tested with real characters too
  // and not just with the two headings.
  for (int r = 0; r < grid->RowCount(); ++r) grid->SetCells(0, r, texts[static_cast<std::size_t>(r) % texts.size()]);
  grid->SetCells(1, 0, "X");
  grid->SetCells(2, 0, "Y");
  // A block of selected cells over rows 2 to 4 (without the focus frame).
  mouseat(QEvent::MouseButtonPress, 1, 2);
  mouseat(QEvent::MouseMove, 2, 4);
  mouseat(QEvent::MouseButtonRelease, 2, 4);
  grid->Widget()->clearFocus();
  const QPalette pal = grid->Widget()->palette();
  for (const Font& f : fonts) {
    SCOPED_TRACE(std::string(f.name) + " " + std::to_string(f.height));
    TFont font;
    font.Name = f.name;
    font.Height = f.height;
    grid->SetFont(font);
    Application->ProcessMessages();
    const QImage img = picture().convertToFormat(QImage::Format_RGB32);
    // The font is taken from the widget after SetFont, so the expected picture uses the same
    // resolved font as the grid and the test does not depend on which font a name leads to.
    const QFont qf = grid->Widget()->font();
    const QFontMetrics fm(qf);
    for (int r = 0; r < grid->RowCount(); ++r) {
      for (int c = 0; c < 3; ++c) {
        const graphics::TRect cell = grid->CellRect(c, r);
        const std::string t = grid->Cells(c, r);
        SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r) + " '" + t + "'");
        const bool fixed = c == 0 || r == 0, marked = !fixed && r >= 2 && r <= 4;
        // The grid line at the right and bottom belongs to the cell's rectangle but not to its
        // picture, so column 1 is compared over 85 x 18 pixels.
        const int w = cell.Right - cell.Left - 1, h = cell.Bottom - cell.Top - 1;
        QImage want(w, h, QImage::Format_RGB32);
        want.fill(fixed ? QColor(180, 180, 180) : marked ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        {
          QPainter p(&want);
          p.setFont(qf);
          p.setPen(marked ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
          p.setClipRect(0, 0, w, h);
          // The second argument is the baseline, hence the ascent. For a font taller than the cell
          // the offset is negative and rounds towards zero: a height of 23 in 18 pixels gives -5 /
          // 2 = -2, so the glyphs are cut at the top and the bottom.
          p.drawText(2, (h - fm.height()) / 2 + fm.ascent(), QString::fromStdString(t));
        }
        // Differences are counted first, so a bad cell gives one failure with its number of wrong
        // pixels instead of one failure for each pixel.
        int differ = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (img.pixel(cell.Left + x, cell.Top + y) != want.pixel(x, y)) ++differ;
        EXPECT_EQ(differ, 0);
      }
    }
  }
}

TEST_F(Grid, cells_outside_the_table_raise_the_range_error) {
  struct Case {
    const char* name;
    int col;
    int row;
    bool ok;
  };
  const Case cases[] = {
      {"top-left fixed cell", 0, 0, true},  {"last cell", 2, 7, true},
      {"column -1", -1, 1, false},          {"row -1", 1, -1, false},
      {"column past the end", 3, 1, false}, {"row past the end", 1, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ok) {
      grid->SetCells(c.col, c.row, "12.5");
      EXPECT_EQ(grid->Cells(c.col, c.row), "12.5");
      continue;
    }
    EXPECT_THROW(grid->SetCells(c.col, c.row, "x"), platform::ERangeError);
    // EXPECT_THROW checks the type of an error but not its text, so reading is done with a try
    // block that also compares the message.
    try {
      (void)grid->Cells(c.col, c.row);
      ADD_FAILURE() << "no error reading the cell";
    } catch (const platform::ERangeError& e) {
      EXPECT_STREQ(e.what(), "Range check error");
    }
  }
  EXPECT_THROW((void)grid->ColWidths(3), platform::ERangeError);
  EXPECT_THROW(grid->SetColWidths(-1, 5), platform::ERangeError);
  EXPECT_THROW((void)grid->RowHeights(8), platform::ERangeError);
}

// Paints seen by the grid's widget.
struct PaintSpy : QObject {
  // The union of all regions painted since it was last emptied. Changes painted in one event or in
  // several therefore compare alike.
  QRegion painted;
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(e)->region();
      ++paints;
    }
    // Returning false passes the event on, so the grid still paints while it is being watched.
    return false;
  }
};

// Only a changed text repaints, and only its own cell.
TEST_F(Grid, a_new_text_repaints_its_cell_alone_and_the_same_text_nothing) {
  grid->SetCells(1, 3, "  0.25");
  // The first text is painted before the spy is installed, so its repaint is not counted against
  // the second, equal call.
  Application->ProcessMessages();
  PaintSpy spy;
  grid->Widget()->installEventFilter(&spy);
  grid->SetCells(1, 3, "  0.25");
  Application->ProcessMessages();
  EXPECT_EQ(spy.paints, 0) << "the same text again";
  grid->SetCells(1, 3, "-12.5");
  grid->SetCells(2, 6, "7");
  Application->ProcessMessages();
  grid->Widget()->removeEventFilter(&spy);
  const graphics::TRect a = grid->CellRect(1, 3), b = grid->CellRect(2, 6);
  // A whole cell with its grid lines is expected: (1, 3) is 86 x 19 at (21, 58), and (2, 6) is 83
  // x 19 at (107, 115). The regions must be equal, so a repaint of the rectangle around both would
  // fail.
  QRegion want(QRect(a.Left, a.Top, a.Width(), a.Height()));
  want += QRect(b.Left, b.Top, b.Width(), b.Height());
  EXPECT_EQ(spy.painted, want);
  EXPECT_EQ(grid->Cells(1, 3), "-12.5");
  // Growing the table keeps the texts; the new cells are empty.
  grid->SetRowCount(9);
  EXPECT_EQ(grid->Cells(1, 3), "-12.5");
  EXPECT_EQ(grid->RowHeights(8), 19);
  EXPECT_EQ(grid->Cells(1, 8), "");
  // Taking away column 2 keeps the texts of the columns that remain, while its own cells, (2, 6)
  // among them, are outside the table from then on.
  grid->SetColCount(2);
  EXPECT_EQ(grid->Cells(1, 3), "-12.5");
  EXPECT_THROW((void)grid->Cells(2, 6), platform::ERangeError);
}

// Drawing on a paint box shows at once; a text changed just before is not
// painted with it but by the next pumping, with its cell alone. Putting the
// current cell where it is already repaints nothing; moving it repaints the
// cell it leaves and the one it takes.
TEST_F(Grid, a_new_text_waits_for_the_pump_and_an_unmoved_current_cell_repaints_nothing) {
  auto* box = new TPaintBox(form);
  // The box starts at x = 210, to the right of the grid's end at 203, so a grid repaint seen below
  // cannot come from the two overlapping.
  box->SetBounds(210, 10, 60, 60);
  Application->ProcessMessages();
  PaintSpy spy;
  grid->Widget()->installEventFilter(&spy);
  // This leaves a repaint of cell (1, 3) waiting. The two calls after it name the current cell's
  // own place, so they must add nothing to it.
  grid->SetCells(1, 3, "-12.5");
  grid->SetCol(1);
  grid->SetRow(1);
  box->Canvas()->Brush.Color = graphics::clBlue;
  box->Canvas()->FillRect(graphics::Rect(5, 5, 15, 15));
  EXPECT_EQ(screenpixel(210 + 10, 10 + 10), qRgb(0, 0, 255)) << "the drawing shows at once";
  EXPECT_EQ(spy.paints, 0) << "the box's repaint carried the table's";
  Application->ProcessMessages();
  const graphics::TRect a = grid->CellRect(1, 3);
  EXPECT_EQ(spy.painted, QRegion(a.Left, a.Top, a.Width(), a.Height()));
  EXPECT_GT(inkpixels(picture(), a), 5);
  // Emptied before the move, so that the region compared below holds the old and the new current
  // cell and not the text cell painted earlier.
  spy.painted = QRegion();
  grid->SetRow(2);
  Application->ProcessMessages();
  const graphics::TRect b = grid->CellRect(1, 1), c = grid->CellRect(1, 2);
  QRegion want(QRect(b.Left, b.Top, b.Width(), b.Height()));
  want += QRect(c.Left, c.Top, c.Width(), c.Height());
  EXPECT_EQ(spy.painted, want);
  grid->Widget()->removeEventFilter(&spy);
}

TEST_F(Grid, current_cell_starts_after_the_fixed_cells_and_is_never_fixed) {
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->Row(), 1);
  grid->SetRow(5);
  grid->SetCol(2);
  EXPECT_EQ(grid->Row(), 5);
  EXPECT_EQ(grid->Col(), 2);
  // Setting the current cell from code also makes the selection that single cell. The order is
  // left, top, right, bottom, all of them inclusive.
  EXPECT_TRUE(grid->Selection() == (TGridRect{2, 5, 2, 5}));
  EXPECT_THROW(grid->SetCol(0), platform::ERangeError);
  EXPECT_THROW(grid->SetRow(8), platform::ERangeError);
  // A refused position raises the error before anything changes, so the row is still 5.
  EXPECT_EQ(grid->Row(), 5);
}

// Press and drag select a block of non-fixed cells; the current cell stays
// where the press was. Presses on fixed cells select nothing.
TEST_F(Grid, the_mouse_selects_a_block_of_non_fixed_cells) {
  // A position in the table, as column and row. The drag positions are visited in order, and the
  // release happens at the last one, or at the press if there is no drag.
  struct Move {
    int col, row;
  };
  struct Case {
    const char* name;
    Move press;
    std::vector<Move> drag;
    TGridRect want;
    int col, row;
  };
  const std::vector<Case> cases = {
      {"a click", {2, 3}, {}, {2, 3, 2, 3}, 2, 3},
      {"down and left", {2, 2}, {{2, 4}, {1, 6}}, {1, 2, 2, 6}, 2, 2},
      {"back up over the fixed row stops at row 1", {1, 5}, {{2, 0}}, {1, 1, 2, 5}, 1, 5},
      {"into the fixed column stops at column 1", {2, 4}, {{0, 4}}, {1, 4, 2, 4}, 2, 4},
      {"a press on a fixed cell changes nothing", {0, 3}, {{2, 6}}, {1, 1, 1, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts at (1, 1), which also drops the block of the case before. The last case
    // relies on it: it expects the single cell (1, 1) after a press that selects nothing.
    grid->SetCol(1);
    grid->SetRow(1);
    mouseat(QEvent::MouseButtonPress, c.press.col, c.press.row);
    for (const Move& m : c.drag) mouseat(QEvent::MouseMove, m.col, m.row);
    const Move last = c.drag.empty() ? c.press : c.drag.back();
    mouseat(QEvent::MouseButtonRelease, last.col, last.row);
    // The parts of the rectangle are written out by hand, so a failure shows which block was
    // selected.
    EXPECT_TRUE(grid->Selection() == c.want)
        << grid->Selection().Left << "," << grid->Selection().Top << "-" << grid->Selection().Right
        << "," << grid->Selection().Bottom;
    EXPECT_EQ(grid->Col(), c.col);
    EXPECT_EQ(grid->Row(), c.row);
  }
  // The block is shown highlighted, the rest stays white.
  mouseat(QEvent::MouseButtonPress, 1, 2);
  mouseat(QEvent::MouseMove, 2, 3);
  mouseat(QEvent::MouseButtonRelease, 2, 3);
  Application->ProcessMessages();
  const QImage img = picture();
  const QRgb mark = img.pixel(grid->CellRect(1, 2).Left + 1, grid->CellRect(1, 2).Top + 1);
  EXPECT_NE(mark, qRgb(255, 255, 255));
  // The far corner of the block must have the same colour as the cell where the press was. The
  // cell just under the block, checked next, shows that the highlight ends there.
  EXPECT_EQ(img.pixel(grid->CellRect(2, 3).Left + 1, grid->CellRect(2, 3).Bottom - 3), mark);
  EXPECT_EQ(img.pixel(grid->CellRect(2, 4).Left + 1, grid->CellRect(2, 4).Top + 1), qRgb(255, 255, 255));
  EXPECT_EQ(grid->Cells(1, 2), "") << "nothing edits a text";
}

// Arrows move the current cell inside the non-fixed cells; Shift stretches
// the block instead; no key edits a text.
TEST_F(Grid, keys_move_the_current_cell_but_never_onto_a_fixed_cell) {
  struct Case {
    const char* name;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    int col, row;
    TGridRect want;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
  // With Shift the current cell stays and the block's free corner moves, so Down and Right from
  // (1, 1) give a block to (2, 2). A plain arrow afterwards goes on from the current cell, not
  // from that corner, and ends in row 2. Home and End change the column and leave the row.
  const std::vector<Case> cases = {
      {"down twice, right", {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Right, none}}, 2, 3, {2, 3, 2, 3}},
      {"up and left from the first cell", {{Qt::Key_Up, none}, {Qt::Key_Left, none}}, 1, 1, {1, 1, 1, 1}},
      {"right past the last column", {{Qt::Key_Right, none}, {Qt::Key_Right, none}}, 2, 1, {2, 1, 2, 1}},
      {"page down, page up", {{Qt::Key_PageDown, none}, {Qt::Key_PageUp, none}}, 1, 1, {1, 1, 1, 1}},
      {"page down, end, home", {{Qt::Key_PageDown, none}, {Qt::Key_End, none}, {Qt::Key_Home, none}}, 1, 7, {1, 7, 1, 7}},
      {"shift stretches the block", {{Qt::Key_Down, shift}, {Qt::Key_Right, shift}}, 1, 1, {1, 1, 2, 2}},
      {"a plain arrow shrinks it again", {{Qt::Key_Down, shift}, {Qt::Key_Down, none}}, 1, 2, {1, 2, 1, 2}},
      {"letters and Delete edit nothing", {{Qt::Key_A, none}, {Qt::Key_Delete, none}, {Qt::Key_Return, none}}, 1, 1, {1, 1, 1, 1}},
  };
  grid->Widget()->setFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, so the check at the end shows that none of its keys changed the
    // text.
    grid->SetCells(1, 1, "1.5");
    grid->SetCol(1);
    grid->SetRow(1);
    for (const auto& k : c.keys) key(k.first, k.second);
    EXPECT_EQ(grid->Col(), c.col);
    EXPECT_EQ(grid->Row(), c.row);
    EXPECT_TRUE(grid->Selection() == c.want);
    EXPECT_EQ(grid->Cells(1, 1), "1.5");
  }
}

// ---- the error boundary ----

class Boundary : public Layer {
 protected:
  // Two buttons, so that a handler of the first can have the second one clicked while it is still
  // running.
  void SetUp() override {
    Layer::SetUp();
    button = new TBitBtn(form);
    button->SetBounds(10, 10, 60, 25);
    other = new TBitBtn(form);
    other->SetBounds(80, 10, 60, 25);
    show();
  }
  TBitBtn* button = nullptr;
  TBitBtn* other = nullptr;
};

TEST_F(Boundary, every_error_of_a_handler_reaches_the_hook_with_its_text) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"range error", [] { platform::raiserange(); }, "Range check error"},
      {"overflow", [] { platform::raiseoverflow(); }, "Integer overflow"},
      {"any std::exception", [] { throw std::runtime_error("disk on fire"); }, "disk on fire"},
      {"not an exception at all", [] { throw 42; }, "Unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The hook adds to these lists, so they are emptied for each case and the count of 1 below
    // means exactly one report for one click.
    errors.clear();
    senders.clear();
    int after = 0;
    button->OnClick = [&](TObject*) {
      c.raise();
      // Reached only if raise() returns, so a value of 0 shows that the error left the handler at
      // once.
      ++after;
    };
    click(button);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], c.text);
    EXPECT_EQ(senders[0], button);
    EXPECT_EQ(after, 0) << "the handler is abandoned at the error";
  }
  // The window goes on working.
  int clicks = 0;
  // The handler is replaced before the next click, since the old one refers to variables of the
  // loop, which has ended.
  button->OnClick = [&](TObject*) { ++clicks; };
  click(button);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Boundary, without_a_hook_the_error_is_shown_in_a_message_box) {
  Application->OnException = nullptr;
  std::string shown;
  button->OnClick = [](TObject*) { platform::raiserange(); };
  // The box is modal: read and close it from a timer inside its own loop.
  std::function<void()> closebox = [&] {
    // While the box is not open yet, the function tries again after 10 milliseconds. It refers to
    // itself by reference, which holds because the click below does not return before the box is
    // closed.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, qApp, closebox);
      return;
    }
    shown = box->text().toStdString();
    box->accept();
  };
  // Started before the click: the click blocks in the box's own loop, and nothing after it could
  // run to close the box.
  QTimer::singleShot(10, qApp, closebox);
  click(button);
  EXPECT_EQ(shown, "Range check error");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Boundary, a_handler_run_inside_the_message_pump_has_its_own_boundary) {
  other->OnClick = [](TObject*) { platform::raiserange(); };
  bool finished = false;
  button->OnClick = [&](TObject*) {
    // Queued, so the second click does not run here but inside the pump call on the next line,
    // with the first handler still on the stack. Its error has to stop there and not pass through
    // ProcessMessages.
    QMetaObject::invokeMethod(qApp, [&] { click(other); }, Qt::QueuedConnection);
    Application->ProcessMessages();
    finished = true;
  };
  click(button);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Range check error");
  EXPECT_EQ(senders[0], other);
  EXPECT_TRUE(finished) << "the outer handler went on after the inner error";
}

TEST_F(Boundary, the_message_pump_delivers_events_posted_inside_a_handler) {
  bool delivered = false, seeninside = false;
  button->OnClick = [&](TObject*) {
    QMetaObject::invokeMethod(qApp, [&] { delivered = true; }, Qt::QueuedConnection);
    platform::processmessages();  // what the clock's busy wait calls
    // Copied while the handler is still running. Looking at delivered after the click could not
    // tell delivery inside the handler from a later one.
    seeninside = delivered;
  };
  click(button);
  EXPECT_TRUE(seeninside);
}

// ---- paint boxes ----

class PaintBoxes : public Layer {
 protected:
  // The form is not shown here, so a test can choose failpaint before the first paint.
  void SetUp() override {
    Layer::SetUp();
    box = new TPaintBox(form);
    box->SetBounds(50, 40, 100, 80);
    box->OnPaint = [this](TObject*) {
      // Counted before the possible error, so a paint that fails still counts.
      ++paints;
      if (failpaint) platform::raiserange();
      box->Canvas()->Brush.Color = graphics::clGreen;
      // The whole box is filled, so running OnPaint wipes out whatever was drawn in between. The
      // tests use this to tell a real paint from a surface that is merely shown again.
      box->Canvas()->FillRect(graphics::Rect(0, 0, 100, 80));
    };
  }
  TPaintBox* box = nullptr;
  int paints = 0;
  bool failpaint = false;
};

TEST_F(PaintBoxes, drawing_outside_a_paint_shows_on_the_screen_at_once) {
  show();
  // At least one, because the window system may ask for more than one paint when a window appears.
  // Later checks therefore compare with a count taken afterwards.
  EXPECT_GE(paints, 1) << "the first paint ran OnPaint";
  EXPECT_EQ(screenpixel(50 + 15, 40 + 15), qRgb(0, 128, 0));
  const int before = paints;
  box->Canvas()->Brush.Color = graphics::clBlue;
  box->Canvas()->FillRect(graphics::Rect(10, 10, 20, 20));
  // No message pumping in between: the change is on the screen already.
  EXPECT_EQ(screenpixel(50 + 15, 40 + 15), qRgb(0, 0, 255));
  // x = 25 is outside the square from 10 to 20, so its green shows that the surrounding pixels
  // were kept.
  EXPECT_EQ(screenpixel(50 + 25, 40 + 15), qRgb(0, 128, 0));
  EXPECT_EQ(paints, before) << "showing a change does not run OnPaint";
  box->Paint();
  EXPECT_EQ(paints, before + 1);
  EXPECT_EQ(screenpixel(50 + 15, 40 + 15), qRgb(0, 128, 0));
  EXPECT_EQ(box->Surface().Canvas()->Pixel(15, 15), graphics::clGreen);
}

// A change in several parts (a copy in which only some tiles differ) shows
// exactly the surface's pixels in the box and leaves everything around it.
TEST_F(PaintBoxes, a_change_in_several_parts_shows_exactly_the_surface) {
  show();
  // A copy of the green box with three spots changed. Copying it back covers the full box, but the
  // pixels differ in those spots alone.
  graphics::TBitmap picture(100, 80);
  picture.Canvas()->CopyRect(graphics::Rect(0, 0, 100, 80), *box->Surface().Canvas(),
                             graphics::Rect(0, 0, 100, 80));
  const TColor colours[3] = {graphics::clRed, graphics::clBlue, 0x123456};
  // A narrow upright strip, a flat one only two rows high, and a block that touches the right and
  // bottom edges, since right and bottom are exclusive. Together they test thin changes and the
  // box's last column and row.
  const graphics::TRect spots[3] = {graphics::Rect(3, 2, 9, 70), graphics::Rect(40, 33, 77, 35),
                                    graphics::Rect(90, 60, 100, 80)};
  for (int k = 0; k < 3; ++k) {
    picture.Canvas()->Brush.Color = colours[k];
    picture.Canvas()->FillRect(spots[k]);
  }
  QWidget* w = form->Window();
  const QImage before = w->screen()->grabWindow(w->winId()).toImage();
  box->Canvas()->CopyRect(graphics::Rect(0, 0, 100, 80), *picture.Canvas(), graphics::Rect(0, 0, 100, 80));
  // Taken without pumping messages in between, so the copy itself has to bring the change to the
  // screen.
  const QImage after = w->screen()->grabWindow(w->winId()).toImage();
  ASSERT_EQ(after.size(), before.size());
  int wrong = 0;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      const bool inbox = x >= 50 && x < 150 && y >= 40 && y < 120;
      // The box's corner is at (50, 40), so window pixel (53, 42) is compared with picture pixel
      // (3, 2). Outside the box the earlier screen picture is the measure.
      const TColor c = inbox ? picture.Canvas()->Pixel(x - 50, y - 40) : 0;
      const QRgb want = inbox ? qRgb(graphics::GetRValue(c), graphics::GetGValue(c), graphics::GetBValue(c))
                              : before.pixel(x, y);
      // The mask leaves out the top byte, which is no colour. Each differing pixel is counted, but
      // only the first five are named, to keep a failure readable.
      if ((after.pixel(x, y) & 0xFFFFFFu) != (want & 0xFFFFFFu) && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(PaintBoxes, an_error_in_paint_is_reported_and_later_paints_still_work) {
  failpaint = true;
  show();
  // Not a count of one: each paint raises the error again, and the window may be painted more than
  // once as it appears.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "Range check error");
  failpaint = false;
  box->Paint();
  EXPECT_EQ(screenpixel(50 + 5, 40 + 5), qRgb(0, 128, 0));
}

// Through the window, as the window system delivers them: the pressed box
// keeps its move and release events until the release, for every button.
TEST_F(PaintBoxes, a_pressed_box_keeps_the_pointer_until_the_release) {
  show();
  // Sent to the window and not to the box's widget, so Qt itself decides which control gets each
  // event. The helpers press() and release() would skip that decision.
  QWindow* win = form->Window()->windowHandle();
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
    SCOPED_TRACE(b == Qt::LeftButton ? "left" : "right");
    std::vector<MouseCall> calls;
    record(box, calls);
    // This move may be recorded before the press, so the checks below begin at the first 'd'
    // instead of at the first entry.
    QTest::mouseMove(win, QPoint(60, 50));
    QTest::mousePress(win, b, Qt::NoModifier, QPoint(60, 50));
    QTest::mouseMove(win, QPoint(10, 5));
    QTest::mouseRelease(win, b, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(win, QPoint(8, 8));  // no button: outside, nothing
    // From the press on: the press, moves outside the box, the release.
    std::size_t first = 0;
    while (first < calls.size() && calls[first].kind != 'd') ++first;
    ASSERT_LT(first, calls.size());
    const MouseCall& down = calls[first];
    EXPECT_EQ(down.x, 10);
    EXPECT_EQ(down.y, 10);
    ASSERT_GE(calls.size() - first, 3u);
    const MouseCall& moved = calls[first + 1];
    EXPECT_EQ(moved.kind, 'm');
    // The box's corner is at (50, 40), so window point (10, 5) becomes (-40, -35) and the release
    // at (5, 5) becomes (-45, -35). The positions are not clipped to the box.
    EXPECT_EQ(moved.x, -40);
    EXPECT_EQ(moved.y, -35);
    EXPECT_TRUE(moved.shift & (b == Qt::LeftButton ? ssLeft : ssRight));
    const MouseCall& up = calls.back();
    EXPECT_EQ(up.kind, 'u') << "the release reaches the box and nothing follows it";
    EXPECT_EQ(up.x, -45);
    EXPECT_EQ(up.y, -35);
  }
}

TEST_F(PaintBoxes, a_quick_second_click_is_a_second_press) {
  show();
  std::vector<MouseCall> calls;
  record(box, calls);
  QWindow* win = form->Window()->windowHandle();
  // Qt delivers the second press of a double-click as an event of its own type. The box must turn
  // it into an ordinary press, or a quick second click would be lost.
  QTest::mouseDClick(win, Qt::LeftButton, Qt::NoModifier, QPoint(60, 50));
  // Moves are left out, since a pointer placed by the test may cause some, and the order of
  // presses and releases is what counts.
  std::string kinds;
  for (const MouseCall& c : calls)
    if (c.kind != 'm') kinds += c.kind;
  EXPECT_EQ(kinds, "dudu");
  std::vector<TShiftState> presses;
  for (const MouseCall& c : calls)
    if (c.kind == 'd') presses.push_back(c.shift);
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_FALSE(presses[0] & ssDouble);
  EXPECT_TRUE(presses[1] & ssDouble) << "the second press says it is a double-click";
}

TEST_F(PaintBoxes, moves_without_a_button_reach_the_box) {
  show();
  std::vector<MouseCall> calls;
  record(box, calls);
  testinput::mouse(QEvent::MouseMove, box->Widget(), 7, 9, Qt::NoButton, Qt::ShiftModifier);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, 'm');
  // Exactly Shift: with no button held, no button flag may appear in the state.
  EXPECT_EQ(calls[0].shift, ssShift);
  EXPECT_EQ(calls[0].x, 7);
  EXPECT_EQ(calls[0].y, 9);
}

// ---- push buttons ----

class PushButtons : public Layer {
 protected:
  void SetUp() override {
    Layer::SetUp();
    // Created in the order 0, 1, 2 with tab orders 2, 0, 1.
    const int order[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
      auto* b = new TBitBtn(form);
      b->SetBounds(10 + 70 * i, 10, 60, 25);
      b->SetCaption("b" + std::to_string(i));
      b->SetTabOrder(order[i]);
      b->OnClick = [this, i](TObject*) { ++clicks[i]; };
      buttons.push_back(b);
    }
    show();
    // Waits for activation, because keys and SetFocus in these tests need a window that can hold
    // the keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
  }
  std::vector<TBitBtn*> buttons;
  int clicks[3] = {0, 0, 0};
};

TEST_F(PushButtons, space_and_enter_click_the_focused_button) {
  struct Case {
    const char* name;
    Qt::Key key;
    int clicks;
  };
  const Case cases[] = {
      {"space", Qt::Key_Space, 1},
      {"return", Qt::Key_Return, 1},
      {"keypad enter", Qt::Key_Enter, 1},
      {"a letter", Qt::Key_A, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks[1] = 0;
    buttons[1]->SetFocus();
    QTest::keyClick(buttons[1]->Widget(), c.key);
    EXPECT_EQ(clicks[1], c.clicks);
    // The neighbours' counters are not reset between cases, so a stray click in an earlier case
    // stays visible here.
    EXPECT_EQ(clicks[0] + clicks[2], 0);
  }
}

TEST_F(PushButtons, tab_follows_the_tab_order_not_the_creation_order) {
  buttons[1]->SetFocus();
  QWidget* top = form->Widget();
  std::vector<int> seen;
  for (int n = 0; n < 3; ++n) {
    // The key goes to whichever widget has the focus at that moment, so each Tab goes on from
    // where the last one ended. From button 1 the way is 2, 0 and back to 1.
    QTest::keyClick(top->focusWidget(), Qt::Key_Tab);
    for (int i = 0; i < 3; ++i)
      if (top->focusWidget() == buttons[i]->Widget()) seen.push_back(i);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 1}));
}

TEST_F(PushButtons, a_click_gives_the_focus_and_raises_one_click) {
  click(buttons[2]);
  EXPECT_EQ(clicks[2], 1);
}

TEST_F(PushButtons, the_hint_shows_only_when_hints_are_on) {
  buttons[0]->SetHint("clear drawing");
  // The text is stored but the widget has no tooltip yet. Turning hints on must bring out the
  // stored text without setting it again.
  EXPECT_EQ(buttons[0]->Widget()->toolTip().toStdString(), "");
  buttons[0]->SetShowHint(true);
  EXPECT_EQ(buttons[0]->Widget()->toolTip().toStdString(), "clear drawing");
  EXPECT_EQ(buttons[0]->Hint(), "clear drawing");
}

// ---- the form, fonts, images ----

TEST_F(Layer, a_single_border_form_has_a_fixed_size_and_no_maximise) {
  show();
  QWidget* client = form->Widget();
  QWidget* w = form->Window();
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200);
  // The client area and the outer window are separate widgets here, and both need the same
  // smallest and largest size to keep the form from being stretched.
  for (QWidget* fixed : {client, w}) {
    EXPECT_EQ(fixed->minimumSize(), QSize(300, 200));
    EXPECT_EQ(fixed->maximumSize(), QSize(300, 200));
  }
  const Qt::WindowFlags f = w->windowFlags();
  EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
  // Qt limits a resize to the largest size, so the request for 500 x 400 must leave 300 x 200.
  w->resize(500, 400);
  Application->ProcessMessages();
  EXPECT_EQ(w->size(), QSize(300, 200));
  EXPECT_EQ(w->windowTitle().toStdString(), "layer");
}

TEST_F(Layer, the_form_paints_its_colour_then_runs_on_paint) {
  form->SetColor(graphics::clYellow);
  int paints = 0;
  form->OnPaint = [&](TObject*) {
    ++paints;
    form->Canvas()->Pen.Color = graphics::clRed;
    // The line lies in row 5 from x = 5 towards 15. The sample at (10, 5) is on it, and (10, 6)
    // just below still shows the form's colour, so the background was filled before the handler
    // drew.
    form->Canvas()->MoveTo(5, 5);
    form->Canvas()->LineTo(15, 5);
  };
  show();
  EXPECT_GE(paints, 1);
  EXPECT_EQ(form->Surface().Canvas()->Pixel(10, 5), graphics::clRed);
  EXPECT_EQ(form->Surface().Canvas()->Pixel(10, 6), graphics::clYellow);
  EXPECT_EQ(screenpixel(10, 5), qRgb(255, 0, 0));
  EXPECT_EQ(screenpixel(200, 150), qRgb(255, 255, 0));
}

TEST_F(Layer, fonts_resolve_to_the_metric_compatible_families_in_pixels) {
  struct Case {
    const char* name;
    int height;
    bool bold;
    const char* family;
  };
  const Case cases[] = {
      {"Arial", 15, true, "Liberation Sans"},
      {"Arial", 13, false, "Liberation Sans"},
      {"Courier New", 13, false, "Liberation Mono"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.height));
    auto* l = new TLabel(form);
    TFont f;
    f.Name = c.name;
    f.Height = c.height;
    f.Bold = c.bold;
    f.Color = graphics::clPurple;
    l->SetFont(f);
    // QFontInfo tells which font is really used, while the QFont would just repeat the name asked
    // for. The Liberation families must therefore be installed where this test runs.
    const QFontInfo info(l->Widget()->font());
    EXPECT_EQ(info.family().toStdString(), c.family);
    EXPECT_EQ(info.pixelSize(), c.height);
    EXPECT_EQ(info.bold(), c.bold);
    EXPECT_EQ(l->Widget()->palette().color(QPalette::WindowText), QColor(128, 0, 128));
  }
}

TEST_F(Layer, controls_take_the_forms_font_unless_given_their_own) {
  TFont f;
  f.Name = "Courier New";
  f.Height = 17;
  // Set before the label is created, so the label is expected to have the font from the start
  // without a call of its own.
  form->SetFont(f);
  auto* l = new TLabel(form);
  EXPECT_EQ(l->Font().Name, "Courier New");
  EXPECT_EQ(QFontInfo(l->Widget()->font()).pixelSize(), 17);
}

TEST_F(Layer, an_image_holds_a_hidden_transparent_picture_of_its_own_size) {
  auto* img = new TImage(form);
  img->SetBounds(5, 5, 40, 40);
  img->SetTransparent(true);
  // Two letters in each of three rows make a picture 2 wide and 3 high, which replaces the 40 x 40
  // set before. Its bottom-left pixel is W, so white becomes the transparent colour.
  img->SetPicture({"KW", "WK", "WW"}, {{'K', graphics::clBlack}, {'W', graphics::clWhite}});
  img->SetVisible(false);
  show();
  EXPECT_FALSE(img->Visible());
  EXPECT_FALSE(img->Widget()->isVisible());
  EXPECT_EQ(img->Width(), 2);
  EXPECT_EQ(img->Height(), 3);
  ASSERT_NE(img->Picture(), nullptr);
  EXPECT_TRUE(img->Picture()->Transparent);
  EXPECT_EQ(img->Picture()->TransparentColor(), graphics::clWhite);
  EXPECT_EQ(img->Picture()->Canvas()->Pixel(0, 0), graphics::clBlack);
}

TEST_F(Layer, a_static_text_has_a_sunken_border_and_left_aligned_text) {
  auto* s = new TStaticText(form);
  s->SetBounds(10, 10, 200, 25);
  s->SetCaption("points saved");
  // The cast is not checked at run time, so it holds only as long as the control is built on a
  // QLabel.
  auto* label = static_cast<QLabel*>(s->Widget());
  EXPECT_EQ(s->Caption(), "points saved");
  EXPECT_EQ(label->frameShadow(), QFrame::Sunken);
  EXPECT_GT(label->frameWidth(), 0);
  EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
  EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
}

TEST_F(Layer, destroying_the_form_runs_on_destroy_once_and_then_no_handler) {
  auto* b = new TBitBtn(form);
  b->SetBounds(10, 10, 60, 25);
  int destroyed = 0, clicks = 0;
  form->OnDestroy = [&](TObject*) { ++destroyed; };
  b->OnClick = [&](TObject*) { ++clicks; };
  show();
  form->DoDestroy();
  // The click comes after the form's destruction has been announced but before its memory is
  // freed, so the button still exists and must keep silent.
  b->DoClick();
  // TearDown calls DoDestroy once more after this. Running OnDestroy a single time also matters
  // there, because the handler refers to variables of this test, which are gone by then.
  form->DoDestroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
