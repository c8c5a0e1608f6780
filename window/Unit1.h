// Module Unit1: the main window TForm1 and everything the user sees and
// touches: screen mapping, drawing layers, point list editing, draw and
// modify modes, origin rulers, offset buttons and command buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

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
using graphics::TPoint;
using graphics::TRect;

class TForm1 : public forms::TForm {
 public:
  // Builds every control from the layout description and binds the handlers.
  TForm1();

  // Controls, in declaration order; the form owns them.
  TPaintBox* PaintBox1 = nullptr;
  TStaticText* msgtext = nullptr;
  TBitBtn* clearbtn = nullptr;
  TLabel* Label2 = nullptr;
  TSpeedButton* drawbtn = nullptr;
  TSpeedButton* modifyBtn = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* xposlabel = nullptr;
  TLabel* Label8 = nullptr;
  TLabel* yposlabel = nullptr;
  TStringGrid* pointsgrid = nullptr;
  TImage* crsr1 = nullptr;
  TImage* crsr2 = nullptr;
  TBitBtn* undoBtn = nullptr;
  TBitBtn* repaintBtn = nullptr;
  TPaintBox* Vbox = nullptr;
  TPaintBox* Hbox = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;
  TSpeedButton* SpeedButton2 = nullptr;
  TBitBtn* saveBtn = nullptr;
  TBitBtn* BitBtn1 = nullptr;

  // Event handlers, in declaration order.
  void FormPaint(TObject* Sender);
  void FormCreate(TObject* Sender);
  void clearbtnClick(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void PaintBox1Paint(TObject* Sender);
  void PaintBox1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void PaintBox1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PaintBox1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void drawbtnClick(TObject* Sender);
  void modifyBtnClick(TObject* Sender);
  void undoBtnClick(TObject* Sender);
  void repaintBtnClick(TObject* Sender);
  void HboxPaint(TObject* Sender);
  void HboxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void HboxMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void HboxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void SpeedButton1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                             int Y);
  void SpeedButton1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void saveBtnClick(TObject* Sender);
  void BitBtn1Click(TObject* Sender);
};

// The one window, set when the application creates it.
extern TForm1* Form1;

namespace Unit1 {

using poly_unit::fpoint;

// ---- main window (window/Unit1.cpp) ----
extern std::uint8_t editmode;  // 0 draw mode, 1 modify mode
void drawframe(forms::TControl* control, TColor a, TColor b, std::uint8_t n);
// The message line's text: its one writer. It also ends the tooltip a
// refused step left on the message line.
void setmsg(const std::string& text);
// The engine's message hook: the step's text, and after a refused step
// where it was refused as the message line's tooltip.
void stepmsg(const std::string& text);

// ---- screen mapping and number text (window/mapping.cpp) ----
extern std::int16_t originx;
extern std::int16_t originy;
float pixeltoworldx(std::int16_t px);
float pixeltoworldy(std::int16_t py);
std::int16_t worldtopixelx(float x);
std::int16_t worldtopixely(float y);
TPoint pointtopixel(const fpoint& p);
std::int16_t snap40(std::int16_t v);
std::string coordtext(float v);

// ---- drawing layers and plot (window/layers.cpp) ----
extern TBitmap* basebmp;
extern TBitmap* viewbmp;
extern TRect basedirty;
extern bool basedirtyset;
extern TRect viewdirty;
extern bool viewdirtyset;
extern TRect lastrect;
extern platform::Array1<fpoint, 40> savedpoints;
extern std::uint8_t savedcount;
TRect spanrect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
TRect unionrect(const TRect& a, const TRect& b);
void markbase(const TRect& r);
void markview(const TRect& r);
void markboth(const TRect& r);
void flushbase();
void flushview();
void drawbackground();
void drawsegment(TBitmap* layer, TPoint a, TPoint b, TColor colour);
void drawmarker(TBitmap* layer, TPoint p);
void plotpolygon();
// Drops what full redraws keep from one to the next (the ruling's picture,
// the last plot); the next redraw draws everything anew.
void forgetplots();
void redrawall();
void drawpointer();

// ---- point list editing and table (window/pointedit.cpp) ----
extern std::uint16_t hotpoint;
void insertpoint(std::uint16_t index);
void deletepoint();
void pickendpoint();
void pickpoint();
bool lastisfirst();
void cleartable();
void filltable();

// ---- draw mode (window/drawmode.cpp) ----
extern std::int32_t mousex;
extern std::int32_t mousey;
extern std::int32_t prevx;
extern std::int32_t prevy;
extern std::uint8_t mouseevent;  // 0 press, 1 move, 2 release
extern std::uint8_t dragstate;   // 0 idle, 1 pressed, 2 dragging
void drawmodeevent();

// ---- modify mode (window/modifymode.cpp) ----
void modifymodeevent();
void drawrubberband(TBitmap* bitmap, TColor colour);

// ---- origin rulers (window/rulers.cpp) ----
extern bool rulerdrag;
void clearruler(TPaintBox* strip);
void movexmarker(std::int16_t v);
void moveymarker(std::int16_t v);

// ---- press-and-hold offset buttons (window/offsetbuttons.cpp) ----
extern bool repeating;
void repeatoffset(bool expand);

// ---- clipboard and file commands (window/filecommands.cpp) ----
// The file last opened or saved, "" before the first and while a list of
// cases is open (window/caselist.h): Ctrl+S saves to it.
extern std::string currentfile;
// Binds Ctrl+C, Ctrl+V, Ctrl+O, Ctrl+S and Ctrl+Shift+S on the form.
void bindfilekeys(forms::TForm* form);
void copycommand();    // Ctrl+C: the point list as WKT text to the clipboard
void pastecommand();   // Ctrl+V: the clipboard's WKT text becomes the point list
void opencommand();    // Ctrl+O: asks for a file, then openfile
void savecommand();    // Ctrl+S: savefile to currentfile (asks the first time)
void saveascommand();  // Ctrl+Shift+S: asks for a file, then savefile
// The point list from the WKT file at path (a file of one geometry per line
// opens as a list of cases), or the reason on the message line and nothing
// changed; true when it was opened.
bool openfile(const std::string& path);
// The point list into the file at path, atomically; the outcome on the
// message line; true when it was saved.
bool savefile(const std::string& path);
// The point list becomes pts, as a reload puts the snapshot back (slots
// above the new count keep what they held); done goes on the message line,
// then the plot is redrawn and the table rewritten.
void replacepoints(const std::vector<fpoint>& pts, const std::string& done);
// Why the drawing and the table cannot show pts as the point list at the
// current origin (a corner beyond the 16-bit pixel range, a coordinate the
// table cannot format), naming the corner; "" when they can.
std::string unshowable(const std::vector<fpoint>& pts);

// Puts every module variable of the window back to its start value (for
// tests that build a fresh window).
void resetstate();

}  // namespace Unit1
