// What the history tests share: the point list's whole state (all 40 slots
// and the count) taken and compared bit for bit, keys with any modifiers
// pressed on a chosen control, and a hold of an offset button that runs an
// exact number of passes and notes the state after each step.
#pragma once

#include <gtest/gtest.h>

#include <Qt>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tests/files/files.h"
#include "window/Unit1.h"

namespace testhistory {

using poly_unit::fpoint;

// A state of the point list: all 40 slots and the count.
struct ListState {
  std::array<fpoint, poly_unit::maxpoints> corners{};
  int count = 0;
};
ListState liststate();
// true iff both hold the same count and the same stored singles in every slot
bool samebits(const ListState& a, const ListState& b);

class HistoryTest : public testfiles::FilesTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Presses k with modifiers m on focus, which gets the keyboard focus
  // first (nullptr: the form itself), then pumps.
  void keys(forms::TControl* focus, Qt::Key k, Qt::KeyboardModifiers m);
  // The history keys, pressed on a push button.
  void undo() { keys(Form1->clearbtn, Qt::Key_Z, Qt::ControlModifier); }
  void redo() { keys(Form1->clearbtn, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
  void redoy() { keys(Form1->clearbtn, Qt::Key_Y, Qt::ControlModifier); }
  void back() { keys(Form1->clearbtn, Qt::Key_Left, Qt::AltModifier); }
  void forward() { keys(Form1->clearbtn, Qt::Key_Right, Qt::AltModifier); }
  void intoview() { keys(Form1->clearbtn, Qt::Key_Home, Qt::AltModifier); }
  // The real clipboard's text pasted with Ctrl+V.
  void paste(const std::string& text);

  // Holds b (an offset button) with the real pointer for exactly k passes;
  // returns the states after each of them. during(n), when set, runs from
  // inside the loop's pumping after pass n.
  std::vector<ListState> hold(forms::TControl* b, int k);
  std::function<void(int)> during;

  // The point list is s, and the table shows it.
  void expectlist(const ListState& s);
};

}  // namespace testhistory
