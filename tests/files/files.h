// What the clipboard and file tests share: the window's whole state taken
// at once and compared, Ctrl keys pressed on a chosen control, a private
// temporary folder and a replaceable file dialog.
#pragma once

#include <gtest/gtest.h>

#include <Qt>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "tests/support/tempfolder.h"
#include "tests/window/fixture.h"
#include "window/Unit1.h"

namespace testfiles {

using poly_unit::fpoint;

// Everything a refused command must leave as it was (the message line aside).
struct WindowState {
  std::vector<fpoint> listslots;  // all 40 slots of the point list
  int count = 0;
  std::vector<fpoint> saved;  // all 40 slots of the snapshot
  int savedcount = 0;
  std::vector<std::string> cells;  // every cell of the table
  int col = 0, row = 0;            // its current cell
  std::vector<std::uint32_t> base, view, screen;  // both layers, the drawing area's screen
  int editmode = 0;
  std::string file;  // the file Ctrl+S saves to
};
WindowState capture();
// Expects b to equal a in every part, bit for bit.
void expectsame(const WindowState& a, const WindowState& b);

// The point list's 40 slots with the mode, as a test sets them up.
void fillslots(const std::vector<fpoint>& pts, std::uint8_t count);

// The file commands' window test: a fresh Form1 (WindowTest), a temporary
// folder, the file dialog replaced by answers the test queues.
class FilesTest : public WindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  testsupport::tempfolder folder;
  const std::string dir = folder.path();  // a fresh folder, removed with what it holds

  struct Asked {
    forms::TFileDialogKind kind;
    std::string title;
    std::string folder;
  };
  std::vector<Asked> asked;          // every question the dialog got, in order
  std::vector<std::string> answers;  // its next answers, first first; "" cancels
  // Opening over changes not saved asks save all, discard or cancel: every
  // question asked ("TITLE: TEXT"), each answered with discard, as the
  // tests that do not look at it open as they did before.
  std::vector<std::string> changesasked;

  // Presses k with Ctrl (and Shift) on focus, which gets the keyboard focus
  // first; nullptr: the form itself has the focus, no control.
  void ctrl(forms::TControl* focus, Qt::Key k, bool shift = false);
  // The real clipboard's text, and setting it.
  static std::string clipboard();
  static void setclipboard(const std::string& text);

  std::string path(const std::string& name) const { return dir + "/" + name; }
  static void writefile(const std::string& path, const std::string& text);
  static std::string readfile(const std::string& path);
};

}  // namespace testfiles
