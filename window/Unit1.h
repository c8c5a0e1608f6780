// Module Unit1, the view: the main window TForm1 and everything the user
// sees and touches: drawing layers, point list editing, draw and modify
// modes, origin rulers, offset buttons and command buttons. The working
// state and its commands are the window model's (window/model.h, history.h,
// caselist.h, filemodel.h, message.h, mapping.h, state.h): the handlers call
// a command with windoweffects() and the window carries its effects out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/runtime.h"
#include "window/mapping.h"
#include "window/model.h"
#include "window/state.h"

class TForm1 : public forms::TForm {
 public:
  // Builds every control from the layout description and binds the handlers.
  TForm1();

  // Controls, in declaration order; the form owns them.
  forms::TPaintBox* PaintBox1 = nullptr;
  forms::TStaticText* msgtext = nullptr;
  forms::TBitBtn* clearbtn = nullptr;
  forms::TLabel* Label2 = nullptr;
  forms::TSpeedButton* drawbtn = nullptr;
  forms::TSpeedButton* modifyBtn = nullptr;
  forms::TLabel* Label6 = nullptr;
  forms::TLabel* xposlabel = nullptr;
  forms::TLabel* Label8 = nullptr;
  forms::TLabel* yposlabel = nullptr;
  forms::TStringGrid* pointsgrid = nullptr;
  forms::TImage* crsr1 = nullptr;
  forms::TImage* crsr2 = nullptr;
  forms::TBitBtn* undoBtn = nullptr;
  forms::TBitBtn* repaintBtn = nullptr;
  forms::TPaintBox* Vbox = nullptr;
  forms::TPaintBox* Hbox = nullptr;
  forms::TSpeedButton* SpeedButton1 = nullptr;
  forms::TSpeedButton* SpeedButton2 = nullptr;
  forms::TBitBtn* saveBtn = nullptr;
  forms::TBitBtn* BitBtn1 = nullptr;

  // Event handlers, in declaration order.
  void FormPaint(forms::TObject* Sender);
  void FormCreate(forms::TObject* Sender);
  void clearbtnClick(forms::TObject* Sender);
  void FormDestroy(forms::TObject* Sender);
  void PaintBox1Paint(forms::TObject* Sender);
  void PaintBox1MouseMove(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
  void PaintBox1MouseDown(forms::TObject* Sender, forms::TMouseButton Button,
                          forms::TShiftState Shift, int X, int Y);
  void PaintBox1MouseUp(forms::TObject* Sender, forms::TMouseButton Button,
                        forms::TShiftState Shift, int X, int Y);
  void drawbtnClick(forms::TObject* Sender);
  void modifyBtnClick(forms::TObject* Sender);
  void undoBtnClick(forms::TObject* Sender);
  void repaintBtnClick(forms::TObject* Sender);
  void HboxPaint(forms::TObject* Sender);
  void HboxMouseDown(forms::TObject* Sender, forms::TMouseButton Button, forms::TShiftState Shift,
                     int X, int Y);
  void HboxMouseMove(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
  void HboxMouseUp(forms::TObject* Sender, forms::TMouseButton Button, forms::TShiftState Shift,
                   int X, int Y);
  void SpeedButton1MouseDown(forms::TObject* Sender, forms::TMouseButton Button,
                             forms::TShiftState Shift, int X, int Y);
  void SpeedButton1MouseUp(forms::TObject* Sender, forms::TMouseButton Button,
                           forms::TShiftState Shift, int X, int Y);
  void saveBtnClick(forms::TObject* Sender);
  void BitBtn1Click(forms::TObject* Sender);
  void FormCloseQuery(forms::TObject* Sender, bool& CanClose);
};

// The one window, set when the application creates it.
extern TForm1* Form1;

namespace Unit1 {

// ---- main window (window/Unit1.cpp) ----
// (The module variables are the members of the state: window/state.h.)
// The window as the model's sink: each effect a command gives is carried
// out on the window (the message line, a full redraw, the table, the
// title, the rulers' markers).
model::effects& windoweffects();
void drawframe(forms::TControl* control, graphics::TColor a, graphics::TColor b, std::uint8_t n);
// The message line's text, through its one owner (window/message.h).
void setmsg(const std::string& text);
// The engine's message hook: the step's text, with its result.
void stepmsg(const std::string& text);

// ---- screen mapping and number text: window/mapping.h ----

// ---- drawing layers and plot (window/layers.cpp) ----
extern graphics::TBitmap* basebmp;
extern graphics::TBitmap* viewbmp;
graphics::TRect spanrect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
graphics::TRect unionrect(const graphics::TRect& a, const graphics::TRect& b);
void markbase(const graphics::TRect& r);
void markview(const graphics::TRect& r);
void markboth(const graphics::TRect& r);
void flushbase();
void flushview();
void drawbackground();
void drawsegment(graphics::TBitmap* layer, graphics::TPoint a, graphics::TPoint b,
                 graphics::TColor colour);
void drawmarker(graphics::TBitmap* layer, graphics::TPoint p);
void plotpolygon();
// Drops what full redraws keep from one to the next (the ruling's picture,
// the last plot); the next redraw draws everything anew.
void forgetplots();
void redrawall();
void drawpointer();

// ---- point list editing and table (window/pointedit.cpp) ----
void insertpoint(std::uint16_t index);
void deletepoint();
void pickendpoint();
void pickpoint();
// true iff the picked vertex is still in the list. A button worked from
// the keyboard while the pointer rests on a vertex, or in the middle of a
// gesture (clear, undo, reload), can shrink the list under the pick.
bool pickinlist();
bool lastisfirst();
void cleartable();
void filltable();

// ---- draw mode (window/drawmode.cpp) ----
void drawmodeevent();

// ---- modify mode (window/modifymode.cpp) ----
void modifymodeevent();
void drawrubberband(graphics::TBitmap* bitmap, graphics::TColor colour);

// ---- origin rulers (window/rulers.cpp) ----
void clearruler(forms::TPaintBox* strip);
// The origin along one axis to v, clamped to the rulers' limits and
// snapped; the marker follows.
void movexmarker(std::int16_t v);
void moveymarker(std::int16_t v);
// The markers of the axes chosen, wiped at from and drawn at the origin now.
// Drawing only: the origin stays.
void showorigin(origin from, bool x, bool y);

// ---- press-and-hold offset buttons (window/offsetbuttons.cpp) ----
void repeatoffset(bool expand);

// ---- clipboard and file commands (window/filecommands.cpp) ----
void copycommand();    // Ctrl+C: the point list as WKT text to the clipboard
void pastecommand();   // Ctrl+V: the clipboard's WKT text becomes the point list
void opencommand();    // Ctrl+O: asks for a file, then openfile
void savecommand();    // Ctrl+S: the shown case into its line of the open list, else
                       // savefile to currentfile (asks the first time)
void saveascommand();  // Ctrl+Shift+S: asks for a file, then savefile
// Before the open file's working copy is given up (the window closes,
// another file is opened): when it holds changes the file does not, asks
// save all, discard or cancel under title. true when the window may go on:
// nothing to lose, saved, or discarded; false on cancel or a failed save.
bool mayleavefile(const std::string& title);
// The point list from the WKT file at path (a file of one geometry per line
// opens as a list of cases), or the reason on the message line and nothing
// changed; true when it was opened.
bool openfile(const std::string& path);
// The point list into the file at path, atomically; the outcome on the
// message line; true when it was saved.
bool savefile(const std::string& path);
// Why the drawing and the table cannot show pts as the point list at the
// current origin (a corner beyond the 16-bit pixel range, a coordinate the
// table cannot format), naming the corner; "" when they can.
std::string unshowable(const std::vector<poly_unit::fpoint>& pts);

// Puts every module variable of the window back to its start value and
// drops what full redraws keep (for tests that build a fresh window). The
// layers are left to the window that owns them.
void resetstate();

}  // namespace Unit1
