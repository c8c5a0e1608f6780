// The main window on the screen: layout, fonts, pictures, the table, the
// frames, the mode buttons, the error boundary and the frame's range tests.
#include <QFontInfo>
#include <QHeaderView>
#include <QScreen>
#include <QtTest/QTest>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/window/fixture.h"
#include "window/layout.h"

namespace {

using forms::TBitBtn;
using forms::TControl;
using forms::TImage;
using forms::TLabel;
using forms::TSpeedButton;
using forms::TStaticText;
using forms::TStringGrid;
using graphics::TColor;
using graphics::clBlack;
using graphics::clSilver;

// Adds nothing to the fixture; it gives these tests their own suite name, while the form, the
// errors list and the event helpers come with WindowTest.
class MainWindow : public WindowTest {};

// The text a control shows, whatever its kind.
std::string textof(TControl* c) {
  // The casts are tried in turn and the first that fits answers. A control of another kind, such
  // as an image or the grid, gives "", which is also what the layout test expects for an entry
  // without text.
  if (auto* l = dynamic_cast<TLabel*>(c)) return l->Caption();
  if (auto* s = dynamic_cast<TSpeedButton*>(c)) return s->Caption();
  if (auto* t = dynamic_cast<TStaticText*>(c)) return t->Caption();
  if (auto* b = dynamic_cast<TBitBtn*>(c)) return b->Caption();
  return "";
}

TEST_F(MainWindow, starts_in_draw_mode_with_the_welcome_text) {
  EXPECT_EQ(Form1->msgtext->Caption(), "welcome at the Marendo");
  EXPECT_EQ(Unit1::editmode, 0);
  EXPECT_TRUE(Form1->drawbtn->Down());
  EXPECT_FALSE(Form1->modifyBtn->Down());
  EXPECT_EQ(Unit1::hotpoint, 0);
  EXPECT_EQ(poly_unit::pointcount, 0);
  EXPECT_EQ(Form1->xposlabel->Caption(), "");
  EXPECT_EQ(Form1->yposlabel->Caption(), "");
  // Both layers must exist before the loop below reads through them, so a null one ends the test
  // here.
  ASSERT_NE(Unit1::basebmp, nullptr);
  ASSERT_NE(Unit1::viewbmp, nullptr);
  // The layers are one pixel larger than 960 x 800, because the ruled lines at column 960 and row
  // 800 belong to the drawing too.
  for (graphics::TBitmap* b : {Unit1::basebmp, Unit1::viewbmp}) {
    EXPECT_EQ(b->Width(), 961);
    EXPECT_EQ(b->Height(), 801);
    EXPECT_EQ(b->PixelFormat, graphics::TPixelFormat::pf32bit);
  }
  EXPECT_EQ(platform::DecimalSeparator, '.');
  EXPECT_TRUE(errors.empty());
}

// The control of a layout entry's kind, or nullptr.
bool haskind(TControl* c, layout::Kind k) {
  // Answers whether c is of the class that belongs to k. A null c gives false, since a
  // dynamic_cast of null is null. There is no default branch: a kind not listed here drops out of
  // the switch to the final false, and the layout test then fails for its entry.
  switch (k) {
    case layout::Kind::PaintBox: return dynamic_cast<forms::TPaintBox*>(c) != nullptr;
    case layout::Kind::Label: return dynamic_cast<TLabel*>(c) != nullptr;
    case layout::Kind::SpeedButton: return dynamic_cast<TSpeedButton*>(c) != nullptr;
    case layout::Kind::Image: return dynamic_cast<TImage*>(c) != nullptr;
    case layout::Kind::StaticText: return dynamic_cast<TStaticText*>(c) != nullptr;
    case layout::Kind::BitBtn: return dynamic_cast<TBitBtn*>(c) != nullptr;
    case layout::Kind::StringGrid: return dynamic_cast<TStringGrid*>(c) != nullptr;
  }
  return false;
}

// System colours such as clBtnFace carry no channels of their own, so the colour is resolved to
// plain RGB before it is split. Taking the channels by name keeps the comparison independent of
// the byte order inside a TColor.
QColor qcolorof(TColor c) {
  const TColor p = graphics::ColorToRGB(c);
  return QColor(graphics::GetRValue(p), graphics::GetGValue(p), graphics::GetBValue(p));
}

// Every control is made from its entry of the layout table, in its order,
// and the form's member of that name is that control.
TEST_F(MainWindow, every_control_has_its_layout_position_size_text_hint_and_font) {
  // The map is written out by hand and joins each layout name to the member that must hold it. A
  // new control therefore needs an entry here, and the count below has to change with it.
  const std::map<std::string, TControl*> members = {
      {"PaintBox1", Form1->PaintBox1}, {"Label2", Form1->Label2},
      {"drawbtn", Form1->drawbtn},     {"modifyBtn", Form1->modifyBtn},
      {"Label6", Form1->Label6},       {"xposlabel", Form1->xposlabel},
      {"Label8", Form1->Label8},       {"yposlabel", Form1->yposlabel},
      {"crsr1", Form1->crsr1},         {"crsr2", Form1->crsr2},
      {"Vbox", Form1->Vbox},           {"Hbox", Form1->Hbox},
      {"SpeedButton1", Form1->SpeedButton1}, {"SpeedButton2", Form1->SpeedButton2},
      {"msgtext", Form1->msgtext},     {"clearbtn", Form1->clearbtn},
      {"pointsgrid", Form1->pointsgrid}, {"undoBtn", Form1->undoBtn},
      {"repaintBtn", Form1->repaintBtn}, {"saveBtn", Form1->saveBtn},
      {"BitBtn1", Form1->BitBtn1},
  };
  // The fonts the layout names resolve to their metric-compatible ones.
  const std::map<std::string, std::string> families = {{"Arial", "Liberation Sans"},
                                                       {"Courier New", "Liberation Mono"}};
  // The two size tests are assertions because the loop uses one index for both lists; with unequal
  // sizes it could run past the end of Controls().
  ASSERT_EQ(layout::controls.size(), 21u);
  ASSERT_EQ(Form1->Controls().size(), layout::controls.size()) << "one control per entry, no more";
  for (std::size_t i = 0; i < layout::controls.size(); ++i) {
    const layout::Control& e = layout::controls[i];
    SCOPED_TRACE(e.name);
    TControl* c = Form1->Controls()[i];
    ASSERT_NE(c, nullptr);
    // Stops the test for a name missing from the map, as members.at would otherwise throw on the
    // next line.
    ASSERT_EQ(members.count(e.name), 1u);
    EXPECT_EQ(members.at(e.name), c) << "created in layout order";
    EXPECT_EQ(c->Name, e.name);
    EXPECT_TRUE(haskind(c, e.kind));
    EXPECT_EQ(c->Left(), e.left);
    EXPECT_EQ(c->Top(), e.top);
    EXPECT_EQ(c->Width(), e.width);
    EXPECT_EQ(c->Height(), e.height);
    // The message line's text is FormCreate's welcome (checked above).
    if (c != Form1->msgtext) {
      EXPECT_EQ(textof(c), e.text ? e.text : "");
    }
    // A missing hint and an empty one count as the same: the control must then have ShowHint off
    // and an empty tool tip.
    const std::string hint = e.hint ? e.hint : "";
    EXPECT_EQ(c->ShowHint(), !hint.empty());
    EXPECT_EQ(c->Widget()->toolTip().toStdString(), hint);
    // An entry without a font of its own is measured against the window's font.
    const layout::Font& f = e.font ? *e.font : layout::window.font;
    ASSERT_EQ(families.count(f.name), 1u) << f.name;
    // QFontInfo describes the font that was really matched, while the widget's QFont only repeats
    // what was asked for. The family test therefore needs the Liberation fonts on the machine: an
    // entry in Arial has to report Liberation Sans.
    const QFontInfo font(c->Widget()->font());
    EXPECT_EQ(font.family().toStdString(), families.at(f.name));
    EXPECT_EQ(font.pixelSize(), f.height);
    EXPECT_EQ(font.bold(), f.bold);
    // Qt paints button captions with the ButtonText role and other text with WindowText, so the
    // colour has to be looked up under the role for the control's class.
    const QPalette::ColorRole role = dynamic_cast<TBitBtn*>(c) || dynamic_cast<TSpeedButton*>(c)
                                         ? QPalette::ButtonText
                                         : QPalette::WindowText;
    EXPECT_EQ(c->Widget()->palette().color(role), qcolorof(f.color));
    EXPECT_EQ(c->Tag, e.tag);
    EXPECT_EQ(c->Visible(), e.visible);
    if (auto* s = dynamic_cast<TSpeedButton*>(c)) {
      EXPECT_EQ(s->GroupIndex(), e.groupindex);
      EXPECT_EQ(s->Down(), e.down);
    }
    if (auto* im = dynamic_cast<TImage*>(c)) {
      EXPECT_EQ(im->Transparent(), e.transparent);
    }
  }
  EXPECT_EQ(Form1->Widget()->toolTip().toStdString(), "") << "the window shows no hint";
}

TEST_F(MainWindow, tags_groups_and_visibility_follow_the_layout) {
  // These values are literals on purpose of the comparison: the layout test measures the form
  // against the table, so it would still pass if a tag or group were changed in the table itself.
  EXPECT_EQ(Form1->Hbox->Tag, 1);
  EXPECT_EQ(Form1->Vbox->Tag, 2);
  EXPECT_EQ(Form1->SpeedButton1->Tag, 1);
  EXPECT_EQ(Form1->SpeedButton2->Tag, 2);
  // The two mode buttons share group 1, so pressing one releases the other. Group 0 means no
  // group: the two offset buttons do not stay down and do not affect the mode buttons.
  EXPECT_EQ(Form1->drawbtn->GroupIndex(), 1);
  EXPECT_EQ(Form1->modifyBtn->GroupIndex(), 1);
  EXPECT_EQ(Form1->SpeedButton1->GroupIndex(), 0);
  EXPECT_EQ(Form1->SpeedButton2->GroupIndex(), 0);
  for (TImage* i : {Form1->crsr1, Form1->crsr2}) {
    EXPECT_FALSE(i->Visible());
    EXPECT_TRUE(i->Transparent());
    EXPECT_TRUE(i->Picture()->Transparent);
  }
  // Without a focus policy a click on a speed button leaves the keyboard focus where it was, and
  // the Tab key passes these buttons by.
  for (TSpeedButton* s : {Form1->drawbtn, Form1->modifyBtn, Form1->SpeedButton1, Form1->SpeedButton2})
    EXPECT_EQ(s->Widget()->focusPolicy(), Qt::NoFocus) << s->Name;
}

TEST_F(MainWindow, the_window_is_fixed_size_without_maximise_and_centred) {
  QWidget* client = Form1->Widget();
  QWidget* w = Form1->Window();
  EXPECT_EQ(Form1->Caption(), "Marendo");
  EXPECT_EQ(w->windowTitle().toStdString(), "Marendo");
  EXPECT_EQ(Form1->ClientWidth(), 1219);
  EXPECT_EQ(Form1->ClientHeight(), 947);
  EXPECT_EQ(client->minimumSize(), QSize(1219, 947));
  EXPECT_EQ(client->maximumSize(), QSize(1219, 947));
  EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
  const Qt::WindowFlags f = w->windowFlags();
  EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(f & Qt::WindowSystemMenuHint);
  // Both calls try to change the size from the program's side. With equal minimum and maximum
  // sizes neither may succeed, and pump lets the window system's answer arrive before the size is
  // read.
  w->resize(800, 600);
  w->showMaximized();
  pump();
  EXPECT_EQ(w->size(), QSize(1219, 947));
  w->showNormal();
  pump();
  // Centred on the screen the first time it is shown.
  const QRect screen = w->screen()->availableGeometry();
  // geometry() leaves out the window frame, so a title bar can push this centre away from the
  // middle of the screen. The test allows 16 pixels across and 32 down for that.
  const QPoint centre = w->geometry().center();
  EXPECT_LE(std::abs(centre.x() - screen.center().x()), 16);
  EXPECT_LE(std::abs(centre.y() - screen.center().y()), 32);
  EXPECT_EQ(Form1->Color(), graphics::clBtnFace);
}

TEST_F(MainWindow, the_table_has_its_header_row_numbers_and_sizes) {
  TStringGrid* g = Form1->pointsgrid;
  EXPECT_EQ(g->ColCount(), 3);
  EXPECT_EQ(g->RowCount(), 41);
  EXPECT_EQ(g->FixedCols(), 1);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->FixedColor(), graphics::clActiveBorder);
  EXPECT_EQ(g->DefaultColWidth(), 20);
  EXPECT_EQ(g->DefaultRowHeight(), 19);
  // Not the layout's 20, 86 and 83: creation narrows them.
  EXPECT_EQ(g->ColWidths(0), 20);
  EXPECT_EQ(g->ColWidths(1), 80);
  EXPECT_EQ(g->ColWidths(2), 80);
  // Every row is asked for its own height, since a single row could differ from the default height
  // tested above.
  for (int r = 0; r < 41; ++r) EXPECT_EQ(g->RowHeights(r), 19) << "row " << r;
  EXPECT_EQ(g->Cells(0, 0), "");
  EXPECT_EQ(g->Cells(1, 0), "X");
  EXPECT_EQ(g->Cells(2, 0), "Y");
  for (int r = 1; r <= 40; ++r) {
    // One-digit numbers are padded with a space to two characters, so 9 becomes " 9" and 10 stays
    // "10".
    const std::string want = r < 10 ? " " + std::to_string(r) : std::to_string(r);
    EXPECT_EQ(g->Cells(0, r), want) << "row " << r;
    EXPECT_EQ(g->Cells(1, r), "") << "row " << r;
    EXPECT_EQ(g->Cells(2, r), "") << "row " << r;
  }
  EXPECT_EQ(g->Cells(0, 9), " 9");
  EXPECT_EQ(g->Cells(0, 10), "10");
  // No scroll bars and no editor; all 41 rows fit inside the frame.
  EXPECT_TRUE(g->Widget()->findChildren<QWidget*>().isEmpty());
  // Cell (2, 40) is the last one, so its rectangle gives the extent of the whole table. Its edges
  // are exclusive and start after a one-pixel frame: 1 + 41 * 19 = 780 down and 1 + 20 + 80 + 80 =
  // 181 across, with no gaps between cells. The two limits below keep one pixel free for the frame
  // on the far sides.
  const graphics::TRect last = g->CellRect(2, 40);
  EXPECT_EQ(last.Bottom, 1 + 41 * 19);
  EXPECT_EQ(last.Right, 1 + 20 + 80 + 80);
  EXPECT_LE(last.Bottom, g->Height() - 1);
  EXPECT_LE(last.Right, g->Width() - 1);
}

TEST_F(MainWindow, tab_walks_the_push_buttons_and_the_table_in_tab_order) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  const std::vector<TControl*> order = {Form1->clearbtn,   Form1->pointsgrid, Form1->undoBtn,
                                        Form1->repaintBtn, Form1->saveBtn,    Form1->BitBtn1};
  Form1->clearbtn->SetFocus();
  QWidget* top = Form1->Widget();
  ASSERT_EQ(top->focusWidget(), Form1->clearbtn->Widget());
  // The loop runs one step past the last stop, and the modulo wraps it: with six stops the sixth
  // Tab expects order[0], clearbtn again. Each key goes to the widget that has the focus at that
  // moment, so one wrong stop also upsets the steps after it.
  for (std::size_t i = 1; i <= order.size(); ++i) {
    QTest::keyClick(top->focusWidget(), Qt::Key_Tab);
    TControl* want = order[i % order.size()];
    EXPECT_EQ(top->focusWidget(), want->Widget()) << "after " << i << " tabs: " << want->Name;
  }
}

// The frames as FormPaint draws them, read from the window's surface.
TEST_F(MainWindow, frames_make_the_drawing_area_look_sunken_and_box_the_rulers) {
  // Painting here makes sure the surface holds the frames when it is read, whatever the window
  // system has asked to be painted so far.
  Form1->Paint();
  const graphics::TBitmap& s = Form1->Surface();
  struct Line {
    const char* name;
    int x1, y1, x2, y2;  // inclusive; one of the axes is constant
    TColor colour;
  };
  // The rings lie just outside each control. The drawing area covers columns 16 to 976 and rows 64
  // to 864, so its inner ring runs at 15, 63, 977 and 865 and its outer ring one pixel further
  // out. The black left lines stop one row above the silver bottom line, and the silver right
  // lines start one row below the black top line, because each corner pixel has one owner.
  const Line lines[] = {
      {"drawing area outer top", 14, 62, 978, 62, clBlack},
      {"drawing area inner top", 15, 63, 977, 63, clBlack},
      {"drawing area outer left", 14, 62, 14, 865, clBlack},
      {"drawing area inner left", 15, 63, 15, 864, clBlack},
      {"drawing area outer bottom", 14, 866, 978, 866, clSilver},
      {"drawing area inner bottom", 15, 865, 977, 865, clSilver},
      {"drawing area outer right", 978, 63, 978, 866, clSilver},
      {"drawing area inner right", 977, 64, 977, 865, clSilver},
      {"Hbox top", 15, 871, 977, 871, clBlack},
      {"Hbox bottom", 15, 888, 977, 888, clBlack},
      {"Hbox left", 15, 871, 15, 888, clBlack},
      {"Hbox right", 977, 871, 977, 888, clBlack},
      {"Vbox top", 984, 63, 1001, 63, clBlack},
      {"Vbox bottom", 984, 865, 1001, 865, clBlack},
      {"Vbox left", 984, 63, 984, 865, clBlack},
      {"Vbox right", 1001, 63, 1001, 865, clBlack},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.name);
    // Wrong pixels are counted and tested once, so a missing line gives one failure and not
    // hundreds.
    int wrong = 0;
    for (int y = l.y1; y <= l.y2; ++y)
      for (int x = l.x1; x <= l.x2; ++x)
        if (pixel(s, x, y) != l.colour) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
  // Colour A owns the top corners, colour B the bottom ones.
  EXPECT_EQ(pixel(s, 978, 62), clBlack);
  EXPECT_EQ(pixel(s, 977, 63), clBlack);
  EXPECT_EQ(pixel(s, 14, 866), clSilver);
  EXPECT_EQ(pixel(s, 15, 865), clSilver);
  // Just outside the outer ring is the window's face colour.
  const TColor face = graphics::ColorToRGB(graphics::clBtnFace);
  EXPECT_EQ(pixel(s, 13, 62), face);
  EXPECT_EQ(pixel(s, 14, 61), face);
  EXPECT_EQ(pixel(s, 979, 866), face);
  EXPECT_EQ(pixel(s, 14, 867), face);
  // And on the screen itself.
  EXPECT_EQ(screenpixelof(Form1->PaintBox1, -2, -2), clBlack);
  // The coordinates are relative to the control and may lie outside it. Row 802 is the outer ring
  // below a drawing area 801 pixels high, and (961, 16) below is the corner just past a ruler of
  // 961 x 16.
  EXPECT_EQ(screenpixelof(Form1->PaintBox1, -2, 802), clSilver);
  EXPECT_EQ(screenpixelof(Form1->Hbox, 961, 16), clBlack);
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindow, the_first_paint_of_the_drawing_area_shows_the_empty_grid) {
  // The first two points are crossings of a unit line with a half line, and the row's colour wins:
  // row 40 is a unit line over half column 20, row 20 a half line over unit column 40. The next
  // two show that the axes cover the ruling.
  EXPECT_EQ(screenpixelof(Form1->PaintBox1, 20, 40), TColor(0xFFC0C0));
  EXPECT_EQ(screenpixelof(Form1->PaintBox1, 40, 20), TColor(0xFFE0E0));
  EXPECT_EQ(screenpixelof(Form1->PaintBox1, 100, 400), graphics::clBlue);
  EXPECT_EQ(screenpixelof(Form1->PaintBox1, 480, 100), graphics::clBlue);
  EXPECT_EQ(screenpixelof(Form1->PaintBox1, 5, 5), TColor(0xF0FFFF));
}

TEST_F(MainWindow, mode_buttons_set_the_mode_text_and_discard_the_snapshot) {
  struct Case {
    const char* name;
    TSpeedButton* button;
    int mode;
    const char* text;
  };
  // The order matters, as each case starts from the mode the one before it left behind. The window
  // begins in draw mode, so the second and fourth cases click a button that is already down, and
  // its handler must still run.
  const Case cases[] = {
      {"modify from draw", Form1->modifyBtn, 1, "modify polygon"},
      {"modify again, already down", Form1->modifyBtn, 1, "modify polygon"},
      {"draw from modify", Form1->drawbtn, 0, "draw polygon"},
      {"draw again, already down", Form1->drawbtn, 0, "draw polygon"},
  };
  // A mark on the screen and in the base layer: switching modes redraws nothing.
  Form1->PaintBox1->Canvas()->SetPixel(300, 300, graphics::clRed);
  // The base pixel is only read here, and its value compared after every click. On the screen it
  // is the red mark that a copy from the view layer would wipe.
  const TColor base = pixel(*Unit1::basebmp, 300, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh values before every click show what the handler touches: savedcount must fall to 0,
    // while hotpoint and dragstate keep 2 and 1. The caption is blanked so that the expected text
    // can only come from this click.
    Unit1::savedcount = 3;
    Unit1::hotpoint = 2;
    Unit1::dragstate = 1;
    Form1->msgtext->SetCaption("");
    click(c.button);
    EXPECT_EQ(Unit1::editmode, c.mode);
    EXPECT_EQ(Form1->msgtext->Caption(), c.text);
    EXPECT_EQ(Unit1::savedcount, 0);
    EXPECT_TRUE(c.button->Down());
    // Two unequal flags mean that exactly one of the mode buttons is down.
    EXPECT_NE(Form1->drawbtn->Down(), Form1->modifyBtn->Down());
    EXPECT_EQ(Unit1::hotpoint, 2);
    EXPECT_EQ(Unit1::dragstate, 1);
    EXPECT_EQ(pixel(Form1->PaintBox1->Surface(), 300, 300), graphics::clRed);
    EXPECT_EQ(pixel(*Unit1::basebmp, 300, 300), base);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindow, an_error_in_a_handler_is_reported_and_the_window_stays_usable) {
  // A ruler press whose column does not fit 16 bits fails its range test.
  press(Form1->Hbox, 40000, 5);
  // The release must not add a second error; the one entry expected below belongs to the press.
  // 40000 lies above 32767, the largest signed 16-bit value.
  release(Form1->Hbox, 40000, 5);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Range check error");
  // The origin still has its starting column, so the failed press changed nothing before it gave
  // up.
  EXPECT_EQ(Unit1::originx, 480);
  EXPECT_TRUE(Form1->Widget()->isVisible());
  click(Form1->modifyBtn);
  EXPECT_EQ(Form1->msgtext->Caption(), "modify polygon");
  Form1->Paint();
  EXPECT_EQ(pixel(Form1->Surface(), 14, 62), clBlack) << "the window still paints";
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(MainWindow, drawframe_range_tests_its_corners_ring_count_and_colours) {
  auto* probe = new TLabel(Form1);  // owned and freed by the window
  struct Case {
    const char* name;
    int left, top;
    TColor a, b;
    std::uint8_t n;
    bool ok;
  };
  // Ring n lies n pixels outside the control. With two rings, left = 2 puts the outer one on
  // column 0, which is just allowed, while left = 1 would put it on column -1. The last three
  // cases have ample room, so only the ring count or the colour can make them fail.
  const Case cases[] = {
      {"two rings with two pixels to spare", 2, 2, clBlack, clSilver, 2, true},
      {"two rings, one pixel from the left edge", 1, 10, clBlack, clSilver, 2, false},
      {"two rings, one pixel from the top edge", 10, 1, clBlack, clSilver, 2, false},
      {"no rings at all", 10, 10, clBlack, clSilver, 0, false},
      {"a system colour on top", 10, 10, graphics::clBtnFace, clSilver, 1, false},
      {"a system colour below", 10, 10, clBlack, graphics::clWindowText, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    probe->SetBounds(c.left, c.top, 20, 10);
    // Clear the area first, so that a failed call is seen to draw nothing.
    forms::TCanvas* canvas = Form1->Canvas();
    canvas->Brush.Color = graphics::clWhite;
    // The white area holds every frame of the table: a 20 x 10 label at (10, 10) with two rings
    // would reach column 31 and row 21. Neither frame colour is white, so any other pixel counts
    // as drawn.
    canvas->FillRect(graphics::Rect(0, 0, 40, 30));
    // drawframe is called directly and not through an event, so its exception arrives here and not
    // in the errors list.
    try {
      Unit1::drawframe(probe, c.a, c.b, c.n);
      // Reached only when the call returned normally, which is wrong for the cases that must fail.
      EXPECT_TRUE(c.ok) << "no range error";
    } catch (const platform::ERangeError& e) {
      EXPECT_FALSE(c.ok) << "range error";
      EXPECT_STREQ(e.what(), "Range check error");
    }
    int drawn = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        if (pixel(Form1->Surface(), x, y) != graphics::clWhite) ++drawn;
    if (c.ok) {
      EXPECT_EQ(pixel(Form1->Surface(), c.left - 2, c.top - 2), clBlack);
      // The label is 10 pixels high, so the rings below it lie at top + 10 and top + 11; this is
      // the outer one's left corner, in the lower colour.
      EXPECT_EQ(pixel(Form1->Surface(), c.left - 2, c.top + 11), clSilver);
    } else {
      // All range tests have to come before the first line is drawn. With left = 1 the inner ring
      // alone would fit on column 0, and it must not appear either.
      EXPECT_EQ(drawn, 0) << "a failed frame draws nothing";
    }
  }
}

// The pictures, pixel by pixel.
std::vector<std::string> lettersof(const graphics::TBitmap& b,
                                   const std::vector<std::pair<TColor, char>>& names) {
  // Each row becomes a string, so that a failed comparison prints the picture. A colour missing
  // from names shows as '?' and cannot match an expected row by chance.
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      const TColor c = b.Canvas()->Pixel(x, y);
      char letter = '?';
      for (const auto& n : names)
        if (n.first == c) letter = n.second;
      row += letter;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(MainWindow, pointer_sprites_are_exactly_the_layouts_pictures) {
  const std::vector<std::pair<TColor, char>> names = {
      {clBlack, 'K'}, {clSilver, 'S'}, {graphics::clRed, 'R'}, {graphics::clWhite, 'W'}};
  // The picture proper is 9 x 9; the tenth row and column are white and therefore see-through.
  const std::vector<std::string> sprite1 = {
      "KKKKKKKKKW", "KWWSSSWWKW", "KWWSSSWWKW", "KSSSWSSSKW", "KSSWWWSSKW",
      "KSSSWSSSKW", "KWWSSSWWKW", "KWWSSSWWKW", "KKKKKKKKKW", "WWWWWWWWWW"};
  const std::vector<std::string> sprite2 = {
      "WRRRRRRRWW", "RRRRRRRRRW", "RRRRWRRRRW", "RRRRWRRRRW", "RRWWWWWRRW",
      "RRRRWRRRRW", "RRRRWRRRRW", "RRRRRRRRRW", "WRRRRRRRWW", "WWWWWWWWWW"};
  EXPECT_EQ(lettersof(*Form1->crsr1->Picture(), names), sprite1);
  EXPECT_EQ(lettersof(*Form1->crsr2->Picture(), names), sprite2);
  for (TImage* i : {Form1->crsr1, Form1->crsr2}) {
    EXPECT_EQ(i->Picture()->TransparentColor(), graphics::clWhite);
    // Column 4 of 0 to 8 is the middle. The sprite is drawn four pixels up and left of the
    // pointer, so this pixel falls on the pointer position and leaves the drawing visible there.
    EXPECT_EQ(i->Picture()->Canvas()->Pixel(4, 4), graphics::clWhite) << "see-through centre";
  }
}

TEST_F(MainWindow, offset_glyphs_have_their_outlines_and_arrows) {
  struct Case {
    const char* name;
    TSpeedButton* button;
    int rightside;       // column of the right side line
    int topfrom;         // first column of the top and bottom lines
    bool headsinward;
  };
  const Case cases[] = {
      {"shrink", Form1->SpeedButton1, 48, 0, true},
      {"expand", Form1->SpeedButton2, 49, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const graphics::TBitmap* g = c.button->Glyph();
    // These assertions come first because the loops below read every pixel from 0 to 49 in both
    // directions.
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Width(), 50);
    ASSERT_EQ(g->Height(), 50);
    EXPECT_EQ(g->PixelFormat, graphics::TPixelFormat::pf1bit);
    EXPECT_EQ(g->TransparentColor(), graphics::clWhite);
    auto at = [g](int x, int y) { return g->Canvas()->Pixel(x, y); };
    int stray = 0, inner = 0, outer = 0;
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 50; ++x) {
        const TColor p = at(x, y);
        EXPECT_TRUE(p == clBlack || p == graphics::clWhite) << "black and white only";
        // The top and bottom lines run from topfrom to the right edge, and the side lines fill
        // rows 2 to 47 between them. Outline pixels are tested and then skipped, so the counts
        // below see only the arrows.
        const bool outline = ((y == 1 || y == 48) && x >= c.topfrom) ||
                             ((x == 1 || x == c.rightside) && y >= 2 && y <= 47);
        if (outline) {
          EXPECT_EQ(p, clBlack) << x << "," << y;
          continue;
        }
        if (p != clBlack) continue;
        // The two spans mirror each other about the middle: 49 - 5 = 44 and 49 - 20 = 29. A black
        // pixel has to lie in a span both ways, which leaves four 16 x 16 corner blocks, one for
        // each arrow.
        const bool inspan = (x >= 5 && x <= 20) || (x >= 29 && x <= 44);
        const bool inspany = (y >= 5 && y <= 20) || (y >= 29 && y <= 44);
        if (!inspan || !inspany) ++stray;
        // The top-left arrow: its half nearer the centre, or nearer the corner.
        if (x <= 20 && y <= 20) (x >= 13 && y >= 13 ? inner : outer) += 1;
      }
    }
    EXPECT_EQ(stray, 0) << "arrows lie within 5..20 and 29..44";
    // In the top-left block a pixel is inner when both coordinates are at least 13. The shaft
    // along the diagonal adds about equally to both counts, so the arrow head decides which is
    // larger.
    if (c.headsinward) {
      EXPECT_GT(inner, outer) << "the head is at the inner end";
    } else {
      EXPECT_GT(outer, inner) << "the head is at the outer end";
    }
    // The four arrows are mirror images on the diagonals.
    int asymmetric = 0;
    // The top-left block is compared with its reflections to the right and below: (5, 5), for
    // instance, with (44, 5) and (5, 44).
    for (int y = 5; y <= 20; ++y)
      for (int x = 5; x <= 20; ++x)
        if (at(x, y) != at(49 - x, y) || at(x, y) != at(x, 49 - y)) ++asymmetric;
    EXPECT_EQ(asymmetric, 0);
  }
}

}  // namespace
