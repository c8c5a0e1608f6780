// The class library the window is written against, as thin classes over
// Qt 6 Widgets. Names and members follow what the program uses of the
// original library: Caption, Tag, Down, GroupIndex, Hint, Cells, ColWidths,
// OnMouseDown ... Properties are getter/setter pairs (Caption(), SetCaption()).
// Pixels are logical pixels: on a desktop scaled by a whole number n each
// one shows as an n x n block. Every call from the layer into a
// handler passes one error boundary (TApplication::HandleException).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"

class QWidget;

namespace forms {

using graphics::TBitmap;
using graphics::TCanvas;
using graphics::TColor;
using graphics::TRect;

class TObject {
 public:
  virtual ~TObject() = default;
};

// Modifier keys and buttons held during a pointer event.
using TShiftState = unsigned;
enum : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
};
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

// Runs f inside the error boundary: our Exception or any std::exception is
// caught and handed to Application->HandleException; nothing crosses into Qt.
void guarded(TObject* sender, const std::function<void()>& f);

// Character height in pixels (the em height), as the layout gives it.
struct TFont {
  std::string Name = "Arial";
  int Height = 13;
  bool Bold = false;
  TColor Color = graphics::clWindowText;
};

class TForm;
class FormWindow;

// Base of every control: position and size in the parent form's client
// pixels, Tag, hint, font, visibility and the pointer and click events.
class TControl : public TObject {
 public:
  ~TControl() override;
  // The name the layout gives the control ("PaintBox1", "msgtext" ...).
  std::string Name;
  int Tag = 0;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  virtual void SetBounds(int left, int top, int width, int height);
  void SetWidth(int w) { SetBounds(Left(), Top(), w, Height()); }
  void SetHeight(int h) { SetBounds(Left(), Top(), Width(), h); }

  bool Visible() const;
  void SetVisible(bool v);
  std::string Hint() const;
  void SetHint(const std::string& hint);
  bool ShowHint() const;
  void SetShowHint(bool show);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  // Position in the tab order of the form's focusable controls.
  int TabOrder() const { return taborder_; }
  void SetTabOrder(int order);

  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  QWidget* Widget() const { return widget_; }
  TForm* Owner() const { return owner_; }

  // Used by the layer's widgets: run the handlers inside the error boundary.
  // Nothing runs once the owning form has begun to be destroyed.
  void DoClick();
  void DoMouseDown(TMouseButton b, TShiftState s, int x, int y);
  void DoMouseMove(TShiftState s, int x, int y);
  void DoMouseUp(TMouseButton b, TShiftState s, int x, int y);

 protected:
  TControl(TForm* owner, QWidget* widget);
  QWidget* widget_;
  TForm* owner_;
  TFont font_;
  int taborder_ = -1;
  bool showhint_ = false;
  std::string hint_;
};

// A drawing surface with no picture of its own: it keeps its screen as a
// TBitmap; drawing on its canvas outside a paint event shows at once, and a
// paint event from the platform runs OnPaint.
class TPaintBox : public TControl {
 public:
  explicit TPaintBox(TForm* owner);
  void SetBounds(int left, int top, int width, int height) override;
  TCanvas* Canvas();
  TNotifyEvent OnPaint;
  // The screen as shown: what OnPaint and the canvas drew last.
  const TBitmap& Surface() const;
  // Runs OnPaint as the platform's paint event would (a synchronous
  // repaint of the whole box when it is on the screen).
  void Paint();

  // An overlay shown over the surface, which it never changes: while
  // OnOverlay is set, every paint of the box's screen hands it the area
  // being painted and a picture of the surface's size holding the surface's
  // pixels in that area; what it leaves there is shown instead. Unset, the
  // screen shows the surface alone and nothing else runs.
  using TOverlayEvent = std::function<void(TPaintBox* Sender, const TRect& area, TBitmap& shown)>;
  TOverlayEvent OnOverlay;
  // After OnOverlay was set, cleared or wants to show something else: the
  // whole box is shown again from the surface and the overlay (OnPaint does
  // not run), at once, or from the next pumping when a paint is under way.
  void OverlayChanged();

 private:
  std::unique_ptr<TBitmap> surface_;
  friend class PaintBoxWidget;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TForm* owner);
  std::string Caption() const;
  void SetCaption(const std::string& text);
};

// A button that never takes keyboard focus. Buttons of one form with the
// same non-zero GroupIndex are exclusive: one of them stays down. Any mouse
// button raises OnMouseDown and OnMouseUp; the left button's click raises OnClick.
class TSpeedButton : public TControl {
 public:
  explicit TSpeedButton(TForm* owner);
  std::string Caption() const;
  void SetCaption(const std::string& text);
  int GroupIndex() const { return groupindex_; }
  void SetGroupIndex(int g) { groupindex_ = g; }
  bool Down() const { return down_; }
  // Putting one down raises the others of its group. A button without a
  // group cannot be down, and a group's down button cannot be raised
  // directly: only putting another one of the group down raises it.
  void SetDown(bool d);
  // A 1-bit picture whose bottom-left colour is transparent, drawn centred.
  void SetGlyph(const TBitmap& glyph);
  const TBitmap* Glyph() const;
  // Shown pressed: the left button went down on it and is still held.
  bool Pressed() const { return pressed_; }

 private:
  int groupindex_ = 0;
  bool down_ = false;
  bool pressed_ = false;
  std::string caption_;
  std::unique_ptr<TBitmap> glyph_;
  friend class SpeedButtonWidget;
};

// A hidden image holding a picture; with Transparent the picture's
// bottom-left colour is left out when it is drawn. The image takes the
// size of its picture.
class TImage : public TControl {
 public:
  explicit TImage(TForm* owner);
  TBitmap* Picture() { return picture_.get(); }
  const TBitmap* Picture() const { return picture_.get(); }
  void SetPicture(const std::vector<const char*>& rows,
                  const std::vector<std::pair<char, TColor>>& palette);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t);

 private:
  std::unique_ptr<TBitmap> picture_;
  bool transparent_ = false;
};

// A one-line text with a sunken border, left-aligned, fixed size.
class TStaticText : public TControl {
 public:
  explicit TStaticText(TForm* owner);
  std::string Caption() const;
  void SetCaption(const std::string& text);
  // Whether the whole caption shows inside the border in the control's font.
  bool CaptionFits() const;

  // A tooltip made when it is asked for: while OnHintText is set, the
  // platform's request for a tooltip (the pointer rests on the text) asks it
  // for the text, and "" shows none; Hint and ShowHint then play no part.
  // Both events run inside the error boundary.
  std::function<std::string(TStaticText* Sender)> OnHintText;
  // The tooltip OnHintText gave came on the screen (true) or went (false).
  std::function<void(TStaticText* Sender, bool shown)> OnHintShown;
  // Whether a tooltip OnHintText gave is on the screen, and taking it off.
  bool HintShowing() const;
  void HideHint();
};

// A push button: takes keyboard focus, Space and Enter click it.
class TBitBtn : public TControl {
 public:
  explicit TBitBtn(TForm* owner);
  std::string Caption() const;
  void SetCaption(const std::string& text);
  void SetFocus();
};

// A block of cells, columns Left..Right and rows Top..Bottom, all inclusive.
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};
inline bool operator==(const TGridRect& a, const TGridRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// A table of texts: fixed cells in FixedColor, not editable, range
// selection, no scroll bars. Cells(col, row) as in the original (column first).
// It keeps the texts itself and repaints only the cells whose text changed.
// The mouse selects a block of non-fixed cells (press, drag); the arrow keys
// move the current cell (with Shift they stretch the block); Tab leaves it.
class TStringGrid : public TControl {
 public:
  explicit TStringGrid(TForm* owner);
  int ColCount() const;
  void SetColCount(int n);
  int RowCount() const;
  void SetRowCount(int n);
  int FixedCols() const { return fixedcols_; }
  void SetFixedCols(int n);
  int FixedRows() const { return fixedrows_; }
  void SetFixedRows(int n);
  TColor FixedColor() const { return fixedcolor_; }
  void SetFixedColor(TColor c);
  int DefaultColWidth() const { return defaultcolwidth_; }
  void SetDefaultColWidth(int w);
  int DefaultRowHeight() const { return defaultrowheight_; }
  void SetDefaultRowHeight(int h);
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  int RowHeights(int row) const;
  // Out-of-range cells raise the range error.
  std::string Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& text);
  // The current cell; it is never a fixed cell (the range error otherwise).
  int Col() const;
  int Row() const;
  void SetCol(int c);
  void SetRow(int r);
  // The selected block; it always holds the current cell, and setting Col
  // or Row shrinks it to that cell.
  TGridRect Selection() const;
  // Where a cell lies in the grid's own pixels, its grid lines included
  // (right and bottom exclusive); out-of-range cells raise the range error.
  TRect CellRect(int col, int row) const;

 private:
  int fixedcols_ = 1;
  int fixedrows_ = 1;
  TColor fixedcolor_ = graphics::clBtnFace;
  int defaultcolwidth_ = 64;
  int defaultrowheight_ = 24;
  friend class StringGridWidget;
};

enum class TBorderStyle { bsSizeable, bsSingle };
enum : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
enum class TPosition { poDesigned, poScreenCenter };

// The main window: fixed client size, single border, system menu and
// minimise only, centred when first shown. Its client area is a TBitmap
// surface with a canvas (like TPaintBox); OnPaint runs at every paint. The
// client sits in a scroll area, the one top-level window, which shows
// scroll bars only on a screen too small for it.
class TForm : public TObject {
 public:
  TForm();
  ~TForm() override;  // runs OnDestroy, then frees the controls

  std::string Caption() const;
  void SetCaption(const std::string& text);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientSize(int w, int h);
  void SetBorderStyle(TBorderStyle s);
  void SetBorderIcons(unsigned icons);
  void SetPosition(TPosition p);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f);

  TCanvas* Canvas();
  const TBitmap& Surface() const;
  void Paint();  // runs OnPaint as the platform's paint event would

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnPaint;
  // Asked when the window is to close (the close button, Close()), after
  // every held button and drag has been let go; CanClose starts true, and
  // false keeps the window open. Inside the error boundary: an error keeps
  // it open too.
  std::function<void(TObject* Sender, bool& CanClose)> OnCloseQuery;

  void Show();
  void Close();
  // The client area's widget, parent of every control's widget.
  QWidget* Widget() const { return widget_; }
  // The top-level window: the scroll area around the client.
  QWidget* Window() const;

  // Controls register themselves here; the form owns them.
  void AddControl(TControl* c);
  const std::vector<TControl*>& Controls() const { return controls_; }
  // The control of that Name, nullptr when there is none.
  TControl* FindControl(const std::string& name) const;

  // Called by TApplication::CreateForm once the layout is loaded.
  void DoCreate();
  // Runs OnDestroy and stops every further call into handlers; called
  // before the form is deleted (the destructor does it when nobody did).
  void DoDestroy();
  bool Destroying() const { return destroying_; }

  // Chains the focusable controls in the order of their TabOrder.
  void UpdateTabOrder();

 private:
  std::unique_ptr<TBitmap> surface_;
  FormWindow* window_ = nullptr;
  QWidget* widget_ = nullptr;  // the client
  std::vector<TControl*> controls_;
  TColor color_ = graphics::clBtnFace;
  TFont font_;
  TBorderStyle borderstyle_ = TBorderStyle::bsSizeable;
  unsigned bordericons_ = biSystemMenu | biMinimize | biMaximize;
  TPosition position_ = TPosition::poDesigned;
  bool shown_ = false;
  bool destroying_ = false;
  void applyflags();
  friend class FormWindow;
};

// The display handling of a program, called before the application object
// is made. From then until TApplication's constructor returns, the toolkit's
// messages are held back; where the toolkit cannot start a platform, or starts
// on an X screen of fewer than 24 bits, the process writes one line
// "program: why" on standard error and ends with status 1 before any window
// shows. Once the application object stands, the held messages go out as usual.
void WatchDisplayStart(const char* program);

class TApplication : public TObject {
 public:
  // Makes the Qt application object, following the desktop's scale rounded
  // down to a whole number (see WatchDisplayStart for where it cannot).
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  void Initialize();
  // Creates the form: the constructor loads the layout, then ref is set,
  // then OnCreate runs (so OnCreate can reach the form through ref). The
  // first form made is the main form; destroying it sets ref to nullptr.
  template <typename T>
  void CreateForm(T*& ref) {
    ref = nullptr;
    T* form = new T();
    ref = form;
    adopt(form, [&ref, form] {
      if (ref == form) ref = nullptr;
    });
    form->DoCreate();
  }
  // Shows the main form and dispatches events until it is closed.
  void Run();
  // Dispatches every queued event, then returns without waiting.
  void ProcessMessages();
  // Shows E's text in a message box, or calls OnException when it is set.
  void HandleException(TObject* sender, const std::exception& e);
  TExceptionEvent OnException;
  TForm* MainForm() const { return mainform_; }
  // Destroys the main form (OnDestroy runs) and clears its reference.
  void DestroyMainForm();

 private:
  void adopt(TForm* form, std::function<void()> forget);
  TForm* mainform_ = nullptr;
  std::function<void()> forgetmain_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

extern TApplication* Application;

// ---- clipboard, file dialogs and form-wide keys (forms_clipboard.cpp) ----
// What the window's clipboard and file commands need of the platform.

// The clipboard's plain text; empty when it holds none.
std::string ClipboardText();
// Puts text on the clipboard as plain text (text/plain).
void SetClipboardText(const std::string& text);

enum class TFileDialogKind {
  fdOpen,  // an existing file to read
  fdSave,  // a file to write, new or not (".wkt" added to a bare name)
  fdSavePicture,  // a picture to write, .png or .svg (".png" added to a bare name)
};
// Asks the user for a file with the platform's modal dialog, starting in
// folder; the chosen path, or "" when the user cancelled.
std::string AskFileName(TForm* owner, TFileDialogKind kind, const std::string& title,
                        const std::string& folder);
// Test seam: AskFileName asks this instead of the dialog; empty puts the
// dialog back.
using TAskFileName = std::function<std::string(TForm* owner, TFileDialogKind kind,
                                               const std::string& title,
                                               const std::string& folder)>;
void SetAskFileName(TAskFileName ask);

// What to do with changes not saved, as the user answers.
enum class TSaveAnswer { saSave, saDiscard, saCancel };
// Asks with the platform's modal message box, text as its question, and
// three buttons: "Save all", "Discard" and "Cancel" (closing the box is
// Cancel).
TSaveAnswer AskSaveChanges(TForm* owner, const std::string& title, const std::string& text);
// Test seam: AskSaveChanges asks this instead of the box; empty puts the box
// back.
using TAskSaveChanges =
    std::function<TSaveAnswer(TForm* owner, const std::string& title, const std::string& text)>;
void SetAskSaveChanges(TAskSaveChanges ask);

// The picture's pixels as a PNG file's bytes, 8 bits per colour, no alpha.
std::string EncodePng(const TBitmap& picture);

// Runs handler when keys ("Ctrl+C", "Ctrl+Shift+S") are pressed while the
// form's window is active, whichever of its controls has the focus; once
// per press (no auto-repeat), inside the error boundary. The form owns it.
void AddShortcut(TForm* form, const std::string& keys, TNotifyEvent handler);

}  // namespace forms
