// The main window: built from its layout description, its creation,
// destruction and paint handlers, the frames around the drawing area and
// the rulers, the two mode buttons and the message line.
#include "window/Unit1.h"

#include <stdexcept>
#include <string>

#include "window/caselist.h"
#include "window/filemodel.h"
#include "window/history.h"
#include "window/intoview.h"
#include "window/keys.h"
#include "window/layout.h"
#include "window/marks.h"
#include "window/message.h"

namespace {
using forms::TBitBtn;
using forms::TImage;
using forms::TLabel;
using forms::TMouseButton;
using forms::TObject;
using forms::TPaintBox;
using forms::TShiftState;
using forms::TSpeedButton;
using forms::TStaticText;
using forms::TStringGrid;
using graphics::TBitmap;
using graphics::TColor;
}  // namespace

TForm1* Form1 = nullptr;

namespace Unit1 {

namespace {

// The table lists every vertex the list can hold under a header row.
constexpr int tablerows = poly_unit::maxpoints + 1;
// Corner coordinates of a frame are tested against the 16-bit unsigned
// range the original's coordinates had.
constexpr int maxcoordinate = 65535;

}  // namespace

// n rings into the n pixels just outside the control, on its window's
// canvas: colour a on the top side and down the left, colour b along the
// bottom and up the right. Every line covers its start pixel, not its end.
void drawframe(forms::TControl* control, TColor a, TColor b, std::uint8_t n) {
  // Plain RGB values only: a system colour's code is negative.
  const TColor topleft = static_cast<TColor>(platform::narrow<std::uint32_t>(a));
  const TColor bottomright = static_cast<TColor>(platform::narrow<std::uint32_t>(b));
  const int l = platform::rangecheck(control->Left() - n, 0, maxcoordinate);
  const int t = platform::rangecheck(control->Top() - n, 0, maxcoordinate);
  const int r = platform::rangecheck(control->Left() + control->Width() + n - 1, 0, maxcoordinate);
  const int bt = platform::rangecheck(control->Top() + control->Height() + n - 1, 0, maxcoordinate);
  // The index of the innermost ring: n = 0 has none and fails here.
  const std::uint8_t last = platform::narrow<std::uint8_t>(static_cast<int>(n) - 1);
  forms::TCanvas* canvas = control->Owner()->Canvas();
  canvas->Pen.Width = 1;
  for (int i = 0; i <= last; ++i) {
    canvas->Pen.Color = topleft;
    canvas->MoveTo(r - i, t + i);
    canvas->LineTo(l + i, t + i);
    canvas->LineTo(l + i, bt - i);
    canvas->Pen.Color = bottomright;
    canvas->LineTo(r - i, bt - i);
    canvas->LineTo(r - i, t + i);
  }
}

namespace {

// The window carries out the model's effects.
class formeffects : public model::effects {
 public:
  void message(const std::string& text) override { setmsg(text); }
  void redraw() override { redrawall(); }
  void table() override { filltable(); }
  void title() override {
    if (Form1) Form1->SetCaption(windowtitle());
  }
  void originmoved(origin from) override { showorigin(from, true, true); }
  void tablecleared() override { cleartable(); }
  void background() override {
    drawbackground();
    flushbase();
    flushview();
  }
};

// The message line's control shows the line's text.
void showmessage(const messageline& line, messageline::kind) {
  if (Form1 && Form1->msgtext) Form1->msgtext->SetCaption(line.text());
}

}  // namespace

model::effects& windoweffects() {
  static formeffects fx;
  return fx;
}

void setmsg(const std::string& text) {
  if (!Form1 || !Form1->msgtext) return;
  msgline().set(text);
}

void stepmsg(const std::string& text) {
  if (!Form1 || !Form1->msgtext) return;
  msgline().setstep(text, poly_unit::polystatus == poly_unit::status_ok ? std::string()
                                                                          : poly_unit::refusalwhere());
}

void resetstate() {
  model::reset();
  forgetplots();
  marksreset();
  exportreset();
}

}  // namespace Unit1

namespace {

forms::TFont fontof(const layout::Font& f) {
  forms::TFont font;
  font.Name = f.name;
  font.Height = f.height;
  font.Bold = f.bold;
  font.Color = f.color;
  return font;
}

void loadpicture(TBitmap& bitmap, const layout::Picture& p) {
  bitmap.LoadFromText(p.rows, p.palette);
  bitmap.PixelFormat = p.format;
}

// A control whose only setting here is its caption.
template <typename T>
T* captioned(forms::TForm* form, const std::string& text) {
  auto* c = new T(form);
  c->SetCaption(text);
  return c;
}

// One control of the layout, made on form with every setting of its entry.
void buildcontrol(forms::TForm* form, const layout::Control& e) {
  forms::TControl* c = nullptr;
  const std::string text = e.text ? e.text : "";
  switch (e.kind) {
    case layout::Kind::PaintBox:
      c = new TPaintBox(form);
      break;
    case layout::Kind::Label:
      c = captioned<TLabel>(form, text);
      break;
    case layout::Kind::SpeedButton: {
      auto* b = captioned<TSpeedButton>(form, text);
      b->SetGroupIndex(e.groupindex);
      b->SetDown(e.down);
      if (e.picture) {
        TBitmap glyph;
        loadpicture(glyph, *e.picture);
        b->SetGlyph(glyph);
      }
      c = b;
      break;
    }
    case layout::Kind::Image: {
      auto* i = new TImage(form);
      i->SetTransparent(e.transparent);
      c = i;
      break;
    }
    case layout::Kind::StaticText:
      c = captioned<TStaticText>(form, text);
      break;
    case layout::Kind::BitBtn:
      c = captioned<TBitBtn>(form, text);
      break;
    case layout::Kind::StringGrid: {
      auto* g = new TStringGrid(form);
      if (e.grid) {
        const layout::Grid& s = *e.grid;
        g->SetColCount(s.colcount);
        g->SetRowCount(s.rowcount);
        g->SetFixedCols(s.fixedcols);
        g->SetFixedRows(s.fixedrows);
        g->SetFixedColor(s.fixedcolor);
        g->SetDefaultColWidth(s.defaultcolwidth);
        g->SetDefaultRowHeight(s.defaultrowheight);
        for (std::size_t col = 0; col < s.colwidths.size(); ++col)
          g->SetColWidths(static_cast<int>(col), s.colwidths[col]);
      }
      c = g;
      break;
    }
  }
  c->Name = e.name;
  c->SetBounds(e.left, e.top, e.width, e.height);
  c->Tag = e.tag;
  if (e.font) c->SetFont(fontof(*e.font));
  if (e.hint) {
    c->SetHint(e.hint);
    c->SetShowHint(true);
  }
  if (e.taborder >= 0) c->SetTabOrder(e.taborder);
  if (e.kind == layout::Kind::Image && e.picture) {
    // An image takes the size of its picture.
    auto* i = static_cast<TImage*>(c);
    i->SetPicture(e.picture->rows, e.picture->palette);
    i->Picture()->PixelFormat = e.picture->format;
  }
  c->SetVisible(e.visible);
}

// The control the layout names, of the class the window declares for it.
template <typename T>
T* control(forms::TForm* form, const char* name) {
  T* c = dynamic_cast<T*>(form->FindControl(name));
  if (!c) throw std::logic_error(std::string("the layout has no control ") + name);
  return c;
}

// Handlers are member functions; the controls' events take these lambdas.
forms::TNotifyEvent notify(TForm1* f, void (TForm1::*m)(TObject*)) {
  return [f, m](TObject* s) { (f->*m)(s); };
}
forms::TMouseEvent mouse(TForm1* f,
                         void (TForm1::*m)(TObject*, TMouseButton, TShiftState, int, int)) {
  return [f, m](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { (f->*m)(s, b, sh, x, y); };
}
forms::TMouseMoveEvent mousemove(TForm1* f, void (TForm1::*m)(TObject*, TShiftState, int, int)) {
  return [f, m](TObject* s, TShiftState sh, int x, int y) { (f->*m)(s, sh, x, y); };
}

}  // namespace

TForm1::TForm1() {
  const layout::Window& w = layout::window;
  SetCaption(w.caption);
  SetBorderStyle(w.borderstyle);
  SetBorderIcons(w.bordericons);
  SetPosition(w.position);
  SetClientSize(w.clientwidth, w.clientheight);
  SetColor(w.color);
  SetFont(fontof(w.font));

  for (const layout::Control& e : layout::controls) buildcontrol(this, e);
  PaintBox1 = control<TPaintBox>(this, "PaintBox1");
  msgtext = control<TStaticText>(this, "msgtext");
  clearbtn = control<TBitBtn>(this, "clearbtn");
  Label2 = control<TLabel>(this, "Label2");
  drawbtn = control<TSpeedButton>(this, "drawbtn");
  modifyBtn = control<TSpeedButton>(this, "modifyBtn");
  Label6 = control<TLabel>(this, "Label6");
  xposlabel = control<TLabel>(this, "xposlabel");
  Label8 = control<TLabel>(this, "Label8");
  yposlabel = control<TLabel>(this, "yposlabel");
  pointsgrid = control<TStringGrid>(this, "pointsgrid");
  crsr1 = control<TImage>(this, "crsr1");
  crsr2 = control<TImage>(this, "crsr2");
  undoBtn = control<TBitBtn>(this, "undoBtn");
  repaintBtn = control<TBitBtn>(this, "repaintBtn");
  Vbox = control<TPaintBox>(this, "Vbox");
  Hbox = control<TPaintBox>(this, "Hbox");
  SpeedButton1 = control<TSpeedButton>(this, "SpeedButton1");
  SpeedButton2 = control<TSpeedButton>(this, "SpeedButton2");
  saveBtn = control<TBitBtn>(this, "saveBtn");
  BitBtn1 = control<TBitBtn>(this, "BitBtn1");

  // Event bindings.
  OnCreate = notify(this, &TForm1::FormCreate);
  OnPaint = notify(this, &TForm1::FormPaint);
  // Once the window is gone the engine's step reaches it no more.
  OnDestroy = [this](TObject* s) {
    FormDestroy(s);
    poly_unit::setwindowhooks(nullptr, nullptr);
  };
  PaintBox1->OnMouseDown = mouse(this, &TForm1::PaintBox1MouseDown);
  PaintBox1->OnMouseMove = mousemove(this, &TForm1::PaintBox1MouseMove);
  PaintBox1->OnMouseUp = mouse(this, &TForm1::PaintBox1MouseUp);
  PaintBox1->OnPaint = notify(this, &TForm1::PaintBox1Paint);
  for (TPaintBox* ruler : {Hbox, Vbox}) {
    ruler->OnMouseDown = mouse(this, &TForm1::HboxMouseDown);
    ruler->OnMouseMove = mousemove(this, &TForm1::HboxMouseMove);
    ruler->OnMouseUp = mouse(this, &TForm1::HboxMouseUp);
    ruler->OnPaint = notify(this, &TForm1::HboxPaint);
  }
  for (TSpeedButton* offset : {SpeedButton1, SpeedButton2}) {
    offset->OnMouseDown = mouse(this, &TForm1::SpeedButton1MouseDown);
    offset->OnMouseUp = mouse(this, &TForm1::SpeedButton1MouseUp);
  }
  drawbtn->OnClick = notify(this, &TForm1::drawbtnClick);
  modifyBtn->OnClick = notify(this, &TForm1::modifyBtnClick);
  clearbtn->OnClick = notify(this, &TForm1::clearbtnClick);
  undoBtn->OnClick = notify(this, &TForm1::undoBtnClick);
  repaintBtn->OnClick = notify(this, &TForm1::repaintBtnClick);
  saveBtn->OnClick = notify(this, &TForm1::saveBtnClick);
  BitBtn1->OnClick = notify(this, &TForm1::BitBtn1Click);

  // The engine's step ends with a full redraw and its text on the message line.
  poly_unit::setwindowhooks(&Unit1::redrawall, &Unit1::stepmsg);
  Unit1::bindkeys(this);

  // The message line's one owner tells the control and the marks of every
  // change, and makes the tooltip: the whole text when it does not fit, then
  // what the marks add. The window is made once; the subscriptions stay.
  static bool subscribed = false;
  if (!subscribed) {
    subscribed = true;
    Unit1::msgline().subscribe(&Unit1::showmessage);
  }
  Unit1::bindmarks(this);
  msgtext->OnHintText = [this](forms::TStaticText*) {
    return Unit1::msgline().tooltip(msgtext->CaptionFits());
  };
  OnCloseQuery = [this](TObject* s, bool& CanClose) { FormCloseQuery(s, CanClose); };
}

void TForm1::FormCreate(TObject*) {
  using namespace Unit1;
  PaintBox1->SetWidth(layout::areawidth);
  PaintBox1->SetHeight(layout::areaheight);
  poly_unit::pointcount = 0;
  pointsgrid->SetRowCount(tablerows);
  basebmp = new TBitmap();
  basebmp->PixelFormat = graphics::TPixelFormat::pf32bit;
  basebmp->SetWidth(layout::areawidth);
  basebmp->SetHeight(layout::areaheight);
  viewbmp = new TBitmap();
  viewbmp->PixelFormat = graphics::TPixelFormat::pf32bit;
  viewbmp->SetWidth(layout::areawidth);
  viewbmp->SetHeight(layout::areaheight);
  basedirtyset = false;
  viewdirtyset = false;
  drawbackground();
  flushbase();
  setmsg("welcome at the Marendo");
  hotpoint = 0;
  editmode = drawmode;
  platform::DecimalSeparator = '.';
  pointsgrid->SetCells(1, 0, "X");
  pointsgrid->SetCells(2, 0, "Y");
  pointsgrid->SetColWidths(0, 20);
  pointsgrid->SetColWidths(1, 80);
  pointsgrid->SetColWidths(2, 80);
  for (int r = 1; r <= poly_unit::maxpoints; ++r)
    pointsgrid->SetCells(0, r, (r < 10 ? " " : "") + std::to_string(r));
}

void TForm1::FormDestroy(TObject*) {
  delete Unit1::basebmp;
  delete Unit1::viewbmp;
  Unit1::basebmp = nullptr;
  Unit1::viewbmp = nullptr;
}

void TForm1::FormPaint(TObject*) {
  Unit1::drawframe(PaintBox1, graphics::clBlack, graphics::clSilver, 2);
  Unit1::drawframe(Hbox, graphics::clBlack, graphics::clBlack, 1);
  Unit1::drawframe(Vbox, graphics::clBlack, graphics::clBlack, 1);
}

// The mode buttons drop the snapshot; the grey outline stays until the next
// full redraw. Each is a change of the history of its own.
void TForm1::drawbtnClick(TObject*) { model::modebutton(Unit1::drawmode, Unit1::windoweffects()); }

void TForm1::modifyBtnClick(TObject*) { model::modebutton(Unit1::modifymode, Unit1::windoweffects()); }

// Closing the window with an open file whose working copy differs from it
// (any case of a list, or the one polygon) asks first: save all, discard,
// or cancel. A hold or a drag has been ended before this is asked. A save
// that fails keeps the window open, its reason on the message line.
void TForm1::FormCloseQuery(TObject*, bool& CanClose) { CanClose = Unit1::mayleavefile("close Marendo"); }
