// The history of the point list through real key events: a hold taken back
// whole with Ctrl+Z and walked one step at a time with Alt+Left and
// Alt+Right, against the exact states the hold went through; gestures,
// clear and reload as one action each; refusals while a hold or a drag
// runs and for a state the drawing cannot show; the ring's limit.
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "tests/history/history.h"
#include "window/history.h"

namespace {

using poly_unit::fpoint;
using testfiles::capture;
using testfiles::expectsame;
using testhistory::HistoryTest;
using testhistory::samebits;
using testhistory::ListState;
using testhistory::liststate;

// A closed square of side 2 around the origin.
const char* const squaretext = "POLYGON ((-1 -1, 1 -1, 1 1, -1 1, -1 -1))";

TEST_F(HistoryTest, a_hold_is_one_action_for_ctrl_z_and_one_state_a_step_for_alt_arrows) {
  // Modify mode and a snapshot: no history move may touch the mode, and the
  // snapshot comes back with the state it belongs to.
  click(Form1->modifyBtn);
  const ListState start = liststate();
  paste(squaretext);
  const ListState pasted = liststate();
  click(Form1->saveBtn);
  ASSERT_EQ(pasted.count, 5);
  constexpr int k = 5;
  const std::vector<ListState> steps = hold(Form1->SpeedButton2, k);
  ASSERT_EQ(steps.size(), static_cast<std::size_t>(k));
  expectlist(steps[k - 1]);
  for (int i = 1; i < k; ++i) EXPECT_FALSE(samebits(steps[i - 1], steps[i])) << "step " << i + 1;
  EXPECT_EQ(Unit1::historysize(), 3 + k);  // start, the paste, the save, the steps

  struct Move {
    const char* name;
    void (HistoryTest::*key)();
    const ListState* want;
    const char* said;
    int saved;  // the snapshot's count afterwards
  };
  const Move moves[] = {
      {"Ctrl+Z takes the whole hold back", &HistoryTest::undo, &pasted,
       "back to the polygon after save", 5},
      {"Ctrl+Shift+Z does it again", &HistoryTest::redo, &steps[4],
       "forward to the polygon after step 5 of 5 of the expand hold", 5},
      {"Alt+Left: one step back", &HistoryTest::back, &steps[3],
       "back to the polygon after step 4 of 5 of the expand hold", 5},
      {"Alt+Left again", &HistoryTest::back, &steps[2],
       "back to the polygon after step 3 of 5 of the expand hold", 5},
      {"Alt+Right: one step forward", &HistoryTest::forward, &steps[3],
       "forward to the polygon after step 4 of 5 of the expand hold", 5},
      {"Ctrl+Z from inside the hold", &HistoryTest::undo, &pasted,
       "back to the polygon after save", 5},
      {"Alt+Right into the hold", &HistoryTest::forward, &steps[0],
       "forward to the polygon after step 1 of 5 of the expand hold", 5},
      {"Ctrl+Y over the rest of it", &HistoryTest::redoy, &steps[4],
       "forward to the polygon after step 5 of 5 of the expand hold", 5},
      {"nothing ahead", &HistoryTest::redo, &steps[4], "nothing to redo", 5},
      {"nothing ahead, one step", &HistoryTest::forward, &steps[4], "no later state", 5},
      {"Ctrl+Z", &HistoryTest::undo, &pasted, "back to the polygon after save", 5},
      {"Ctrl+Z before the save: the snapshot goes", &HistoryTest::undo, &pasted,
       "back to the polygon after the paste", 0},
      {"Ctrl+Z to the start", &HistoryTest::undo, &start, "back to the polygon at start", 0},
      {"nothing before", &HistoryTest::undo, &start, "nothing to undo", 0},
      {"nothing before, one step", &HistoryTest::back, &start, "no earlier state", 0},
      {"Ctrl+Y brings the paste again", &HistoryTest::redoy, &pasted,
       "forward to the polygon after the paste", 0},
      {"and the save with its snapshot", &HistoryTest::redoy, &pasted,
       "forward to the polygon after save", 5},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    (this->*m.key)();
    EXPECT_EQ(message(), m.said);
    expectlist(*m.want);
    EXPECT_EQ(Unit1::savedcount, m.saved);
    EXPECT_EQ(Unit1::editmode, 1) << "the mode stays";
  }
  EXPECT_EQ(Unit1::historysize(), 3 + k) << "moving through the history records nothing";
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryTest, a_new_change_after_going_back_drops_the_states_ahead) {
  paste(squaretext);
  const ListState pasted = liststate();
  const std::vector<ListState> steps = hold(Form1->SpeedButton1, 3);
  ASSERT_EQ(steps.size(), 3u);
  back();
  back();
  expectlist(steps[0]);
  click(Form1->clearbtn);
  EXPECT_EQ(Unit1::historysize(), 4);  // start, paste, step 1, clear
  redo();
  EXPECT_EQ(message(), "nothing to redo");
  undo();
  EXPECT_EQ(message(), "back to the polygon after step 1 of 1 of the shrink hold");
  expectlist(steps[0]);
  undo();
  expectlist(pasted);
}

TEST_F(HistoryTest, reload_without_a_snapshot_still_empties_and_ctrl_z_brings_the_polygon_back) {
  paste(squaretext);
  const ListState pasted = liststate();
  const std::string table = cell(1, 1);
  click(Form1->BitBtn1);
  EXPECT_EQ(message(), "points reloaded");
  EXPECT_EQ(poly_unit::pointcount, 0);
  EXPECT_EQ(cell(1, 1), table) << "reload leaves the table as it was";
  undo();
  EXPECT_EQ(message(), "back to the polygon after the paste");
  expectlist(pasted);
  redo();
  EXPECT_EQ(message(), "forward to the polygon after reload");
  EXPECT_EQ(poly_unit::pointcount, 0);
}

TEST_F(HistoryTest, a_whole_gesture_is_one_action_and_nothing_unchanged_is_recorded) {
  forms::TPaintBox* box = Form1->PaintBox1;
  const ListState empty = liststate();
  // Draw mode: a press on the empty drawing, a drag, a release elsewhere.
  move(box, 100, 100);
  press(box, 100, 100);
  move(box, 150, 100);
  move(box, 200, 100);
  release(box, 200, 100);
  ASSERT_EQ(poly_unit::pointcount, 2);
  const ListState two = liststate();
  // From the last vertex down to a third.
  move(box, 200, 100);
  press(box, 200, 100);
  move(box, 200, 150);
  move(box, 200, 200);
  release(box, 200, 200);
  ASSERT_EQ(poly_unit::pointcount, 3);
  const ListState three = liststate();
  EXPECT_EQ(Unit1::historysize(), 3);
  // A modify drag over several moves.
  click(Form1->modifyBtn);
  move(box, 200, 200);
  press(box, 200, 200);
  for (int y = 210; y <= 300; y += 10) move(box, 200, y);
  release(box, 200, 300);
  const ListState moved = liststate();
  ASSERT_FALSE(samebits(moved, three));
  // Repaint changes nothing; save and the undo button of modify mode change
  // the snapshot alone, each an action of its own.
  click(Form1->repaintBtn);
  EXPECT_EQ(Unit1::historysize(), 4);
  click(Form1->saveBtn);
  click(Form1->undoBtn);  // in modify mode it only drops the snapshot
  EXPECT_EQ(Unit1::savedcount, 0);
  EXPECT_EQ(Unit1::historysize(), 6);
  undo();
  EXPECT_EQ(message(), "back to the polygon after save");
  expectlist(moved);
  EXPECT_EQ(Unit1::savedcount, 3);
  undo();
  EXPECT_EQ(message(), "back to the polygon after a corner was moved");
  expectlist(moved);
  EXPECT_EQ(Unit1::savedcount, 0);

  undo();
  EXPECT_EQ(message(), "back to the polygon after a corner was drawn");
  expectlist(three);
  forward();
  EXPECT_EQ(message(), "forward to the polygon after a corner was moved");
  expectlist(moved);
  click(Form1->clearbtn);
  undo();
  EXPECT_EQ(message(), "back to the polygon after a corner was moved");
  expectlist(moved);
  undo();
  undo();
  expectlist(two);
  undo();
  EXPECT_EQ(message(), "back to the polygon at start");
  expectlist(empty);
  // The undo button of draw mode is a change of its own.
  click(Form1->drawbtn);
  redo();
  redo();
  expectlist(three);
  click(Form1->undoBtn);
  EXPECT_EQ(poly_unit::pointcount, 2);
  const ListState deleted = liststate();
  undo();
  EXPECT_EQ(message(), "back to the polygon after a corner was drawn");
  expectlist(three);
  redo();
  EXPECT_EQ(message(), "forward to the polygon after the undo button");
  expectlist(deleted);
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryTest, the_keys_are_refused_while_a_hold_runs_or_a_drag_is_under_way) {
  paste(squaretext);
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  const Key historykeys[] = {{Qt::Key_Z, Qt::ControlModifier},
                             {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
                             {Qt::Key_Y, Qt::ControlModifier},
                             {Qt::Key_Left, Qt::AltModifier},
                             {Qt::Key_Right, Qt::AltModifier}};
  std::vector<std::string> said;
  std::vector<ListState> seen;
  this->during = [&](int n) {
    if (n != 2) return;
    // From inside the loop's pumping, while the button is held.
    QTimer::singleShot(0, [&] {
      for (const Key& k : historykeys) {
        QTest::keyClick(Form1->clearbtn->Widget(), k.key, k.mods);
        said.push_back(message());
        seen.push_back(liststate());
      }
    });
  };
  const std::vector<ListState> steps = hold(Form1->SpeedButton2, 4);
  this->during = nullptr;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(said, (std::vector<std::string>{
                      "undo refused: an offset button is held", "redo refused: an offset button is held",
                      "redo refused: an offset button is held",
                      "step back refused: an offset button is held",
                      "step forward refused: an offset button is held"}));
  for (const ListState& s : seen) EXPECT_TRUE(samebits(s, steps[1]));
  EXPECT_EQ(Unit1::historysize(), 2 + 4);

  // A draw-mode gesture under way: pressed, then dragging.
  click(Form1->clearbtn);
  forms::TPaintBox* box = Form1->PaintBox1;
  move(box, 100, 100);
  press(box, 100, 100);
  const ListState pressed = liststate();
  undo();
  EXPECT_EQ(message(), "undo refused: a drag is under way");
  intoview();
  EXPECT_EQ(message(), "Alt+Home refused: a drag is under way");
  move(box, 200, 100);
  move(box, 300, 100);
  back();
  EXPECT_EQ(message(), "step back refused: a drag is under way");
  EXPECT_TRUE(samebits(liststate(), pressed));
  release(box, 300, 100);
  undo();
  EXPECT_EQ(message(), "back to the polygon after clear");
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryTest, a_state_the_drawing_cannot_show_at_this_origin_is_refused_as_a_paste_is) {
  // 807 * 40 + 480 = 32760 fits 16 bits; with the origin at 920 it is 33200.
  paste("POINT (807 0)");
  paste(squaretext);
  press(Form1->Hbox, 950, 8);  // the origin to 920
  release(Form1->Hbox, 950, 8);
  ASSERT_EQ(Unit1::originx, 920);
  const testfiles::WindowState before = capture();
  undo();
  EXPECT_EQ(message(), "undo refused: corner 1 (807 0) lies outside the drawing");
  expectsame(before, capture());
  // Back at an origin that shows it, the same key goes there.
  press(Form1->Hbox, 480, 8);
  release(Form1->Hbox, 480, 8);
  back();
  EXPECT_EQ(message(),
            "back to the polygon after the paste; every corner lies outside the drawing area "
            "(Alt+Home brings them into view)");
  EXPECT_EQ(poly_unit::pointcount, 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryTest, a_step_whose_redraw_fails_is_still_recorded_and_ctrl_z_goes_back) {
  // 807.17 * 40 + 480 rounds to 32767, the last pixel column 16 bits hold;
  // one step out it is 32768: the step's own redraw meets the range error.
  paste("POLYGON ((806 0, 807.17 0, 807.17 1, 806 1, 806 0))");
  const ListState pasted = liststate();
  QWidget* w = Form1->SpeedButton2->Widget();
  QTest::mousePress(w, Qt::LeftButton);  // the error ends the loop
  QTest::mouseRelease(w, Qt::LeftButton);
  EXPECT_EQ(errors, std::vector<std::string>{"Range check error"});
  ASSERT_FALSE(samebits(liststate(), pasted)) << "the step itself was done";
  undo();
  EXPECT_EQ(message(),
            "back to the polygon after the paste; every corner lies outside the drawing area "
            "(Alt+Home brings them into view)");
  expectlist(pasted);
  redo();
  EXPECT_EQ(message().rfind("redo refused: corner 2 (807.195", 0), 0u) << message();
  expectlist(pasted);
}

TEST_F(HistoryTest, the_ring_keeps_the_latest_ten_thousand_states) {
  paste(squaretext);
  // A long hold's steps, without its waits: start, the paste and the first
  // steps fall out of the ring. The steps go out and in by turns, so that
  // the square stays in view: each still differs from the one before.
  constexpr int k = Unit1::historycapacity + 5;
  poly_unit::setwindowhooks(nullptr, nullptr);
  {
    Unit1::historyhold h(true);
    for (int i = 0; i < k; ++i) {
      Unit1::historyhold::step s(h);
      poly_unit::offsetpolygon(i % 2 == 0);
    }
  }
  poly_unit::setwindowhooks(Unit1::redrawall, Unit1::stepmsg);
  const ListState last = liststate();
  EXPECT_EQ(Unit1::historysize(), Unit1::historycapacity);
  undo();
  EXPECT_EQ(message(), "back to the polygon after step 6 of 10005 of the expand hold");
  back();
  EXPECT_EQ(message(), "no earlier state");
  redo();
  EXPECT_EQ(message(), "forward to the polygon after step 10005 of 10005 of the expand hold");
  expectlist(last);
}

}  // namespace

TEST_F(HistoryTest, a_state_no_origin_can_show_is_passed_over_in_both_directions) {
  // A corner 5000 units out lies beyond 16 bits of pixels at every origin
  // the rulers allow, as a long hold can leave it; the list is put there
  // directly, as no paste would take it.
  paste(squaretext);
  const ListState square = liststate();
  poly_unit::pointlist[1] = poly_unit::fpoint{5000.0f, 0.0f};
  poly_unit::pointcount = 1;
  paste("POLYGON ((0 0, 2 0, 0 2, 0 0))");
  const ListState triangle = liststate();
  undo();
  EXPECT_EQ(message(),
            "back to the polygon after the paste (passed over 1 state that no origin can show)");
  expectlist(square);
  redo();
  EXPECT_EQ(message(),
            "forward to the polygon after the paste (passed over 1 state that no origin can show)");
  expectlist(triangle);
  // One state at a time too; the origin and the snapshot are untouched.
  back();
  EXPECT_EQ(message(),
            "back to the polygon after the paste (passed over 1 state that no origin can show)");
  expectlist(square);
  EXPECT_EQ(Unit1::originx, 480);
  EXPECT_TRUE(errors.empty());
}
