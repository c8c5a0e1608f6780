// The history without a window: the snapshot comes back with the list, a
// hold is one action, the keys wait for a hold or a drag, and a state no
// origin can show is passed over.
#include <string>
#include <vector>

#include "tests/model/support.h"
#include "window/history.h"

namespace {

using poly_unit::fpoint;
using testmodel::corners;
using testmodel::ModelTest;
using testmodel::same;
using testmodel::setlist;
using Points = std::vector<fpoint>;

// Closed ring: the first corner is repeated at the end, so the count is 5, the number the saved
// counts below expect.
const Points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
const Points bigger = {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}, {-1, -1}};

// The point list becomes pts as one change of kind.
void change(const Points& pts, Unit1::historykind kind) {
  // c is named so that it lives until the function returns and setlist runs within its scope; an
  // unnamed temporary would be gone before the list is written.
  Unit1::historychange c(kind);
  setlist(pts);
}

TEST_F(ModelTest, the_snapshot_is_part_of_each_state_and_comes_back_with_the_list) {
  change(square, Unit1::historykind::paste);
  model::savebutton(fx);
  model::modebutton(Unit1::modifymode, fx);  // drops the snapshot
  change(bigger, Unit1::historykind::modify);
  // The state before the first change counts too, so four changes give five states.
  EXPECT_EQ(Unit1::historysize(), 5);  // start, paste, save, mode button, drag
  fx.said.clear();

  // The moves are held as function pointers, so undo, redo and a single step forward pass through
  // the same checks; saved is the snapshot's expected count.
  struct Move {
    const char* name;
    void (*go)(model::effects&);
    Points list;
    int saved;
    const char* said;
  };
  // The rows build on each other: three undos lead from the drag to the paste, three forward moves
  // lead back. The text names the change that made the state arrived at, not the one taken back,
  // so undoing the drag says "after the modify button".
  const Move moves[] = {
      {"before the drag", Unit1::historyundo, square, 0, "back to the polygon after the modify button"},
      {"before the mode button", Unit1::historyundo, square, 5, "back to the polygon after save"},
      {"before the save", Unit1::historyundo, square, 0, "back to the polygon after the paste"},
      {"the save again", Unit1::historyredo, square, 5, "forward to the polygon after save"},
      {"one state on", Unit1::historystepforward, square, 0, "forward to the polygon after the modify button"},
      {"and the drag", Unit1::historystepforward, bigger, 0, "forward to the polygon after a corner was moved"},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    fx.said.clear();
    m.go(fx);
    EXPECT_EQ(fx.said, (std::vector<std::string>{std::string("message: ") + m.said, "redraw", "table"}));
    EXPECT_TRUE(same(corners(), m.list));
    EXPECT_EQ(Unit1::savedcount, m.saved);
  }
  // The undos went back past the mode button, yet the mode it set is still on.
  EXPECT_EQ(Unit1::editmode, Unit1::modifymode) << "the mode is no part of a state";
  // Moving through the states removes none: after the way back the states ahead are still there.
  EXPECT_EQ(Unit1::historysize(), 5);
}

TEST_F(ModelTest, the_snapshot_slots_come_back_bit_for_bit) {
  change(square, Unit1::historykind::paste);
  model::savebutton(fx);
  const poly_unit::slotpolygon saved = model::snapshot();
  // The count is 5, so slot 7 holds no corner of the snapshot. -0.0f equals 0.0f under ==, so its
  // sign can be told only by comparing bits.
  Unit1::savedpoints[7] = fpoint{-0.0f, 3.0f};  // a slot above the count, changed by no button
  model::modebutton(Unit1::drawmode, fx);
  Unit1::historyundo(fx);
  EXPECT_FALSE(poly_unit::samepolygon(model::snapshot(), saved))
      << "the change by no recorded path became a state of its own";
  // A second undo is needed because the first stopped at the snapshot with slot 7 changed; this
  // one reaches the state as saved.
  Unit1::historyundo(fx);
  EXPECT_TRUE(poly_unit::samepolygon(model::snapshot(), saved));
}

TEST_F(ModelTest, a_hold_is_one_action_and_each_step_a_state) {
  change(square, Unit1::historykind::paste);
  {
    // The inner block ends the hold before the history moves; true makes it the expand hold that
    // the texts name.
    Unit1::historyhold hold(true);
    for (int k = 1; k <= 3; ++k) {
      Unit1::historyhold::step step(hold);
      // The second corner's x runs 2, 3, 4, so no two steps leave the same list.
      setlist({{0, 0}, {static_cast<float>(k + 1), 0}, {0, 1}});
    }
  }
  Unit1::historystepback(fx);
  EXPECT_EQ(fx.last(), "back to the polygon after step 2 of 3 of the expand hold");
  // From step 2, inside the hold, undo leaves the whole hold at once instead of stopping at step
  // 1.
  Unit1::historyundo(fx);
  EXPECT_EQ(fx.last(), "back to the polygon after the paste");
  EXPECT_TRUE(same(corners(), square));
  // Redo takes the hold as a whole too and lands on its last step, 3, though the undo set out from
  // step 2.
  Unit1::historyredo(fx);
  EXPECT_EQ(fx.last(), "forward to the polygon after step 3 of 3 of the expand hold");
}

TEST_F(ModelTest, the_moves_wait_for_a_hold_or_a_drag) {
  change(square, Unit1::historykind::paste);
  struct Busy {
    const char* name;
    bool repeating;
    std::uint8_t drag;
    bool ruler;
    const char* said;
  };
  // A row sets one of the three conditions and leaves the others at rest, so the refusal can come
  // from that one alone.
  const Busy busy[] = {
      {"a hold", true, Unit1::idle, false, "undo refused: an offset button is held"},
      {"a pressed drawing", false, Unit1::pressed, false, "undo refused: a drag is under way"},
      {"a ruler drag", false, Unit1::idle, true, "undo refused: a drag is under way"},
  };
  for (const Busy& b : busy) {
    SCOPED_TRACE(b.name);
    // All three are written for each row, which also clears what the row before had set.
    Unit1::repeating = b.repeating;
    Unit1::dragstate = b.drag;
    Unit1::rulerdrag = b.ruler;
    fx.said.clear();
    Unit1::historyundo(fx);
    // The message is the sole effect: a refused move asks for no redraw and no table.
    EXPECT_EQ(fx.said, (std::vector<std::string>{std::string("message: ") + b.said}));
    EXPECT_TRUE(same(corners(), square));
  }
}

TEST_F(ModelTest, a_state_no_origin_can_show_is_passed_over_and_one_not_shown_here_refused) {
  change(square, Unit1::historykind::paste);
  change({{820, 0}, {821, 0}, {821, 1}}, Unit1::historykind::expand);  // beyond every origin
  change(bigger, Unit1::historykind::paste);
  Unit1::historyundo(fx);
  EXPECT_EQ(fx.last(), "back to the polygon after the paste (passed over 1 state that no origin can show)");
  EXPECT_TRUE(same(corners(), square));

  // 807 fits at origin 480 but not at 520: refused there, nothing changed.
  model::reset();
  // 807 * 40 + 480 = 32760 fits 16 bits, 807 * 40 + 520 = 32800 does not.
  change({{807, 0}}, Unit1::historykind::paste);
  change(square, Unit1::historykind::paste);
  // The origin moves after both states are recorded. Some origin can still show the 807 state, so
  // undo refuses it here rather than passing over it as it did with 820.
  Unit1::originx = 520;
  fx.said.clear();
  Unit1::historyundo(fx);
  EXPECT_EQ(fx.said, (std::vector<std::string>{"message: undo refused: corner 1 (807 0) lies outside the drawing"}));
  EXPECT_TRUE(same(corners(), square));
}

}  // namespace
