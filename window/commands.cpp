// Command buttons: clear, undo, repaint, save and reload. Save keeps one
// snapshot of the working polygon in memory, drawn in grey beneath it as a
// reference; reload copies it back exactly. The mode buttons, undo and clear
// discard it; the offset buttons leave it alone, so a run can be compared
// with the saved shape and taken back. Each of these is a change of the
// history, so Ctrl+Z brings a dropped snapshot back with the list.
#include "window/Unit1.h"
#include "window/history.h"

namespace {
using forms::TObject;
}  // namespace

// OnClick of clearbtn: empties the polygon, the table and the snapshot and
// shows the bare background. Origin, mode and pointer state stay.
void TForm1::clearbtnClick(TObject*) { model::clearbutton(Unit1::windoweffects()); }

// OnClick of undoBtn: in draw mode deletes the picked (or the last) vertex,
// redrawing, then discards the snapshot; in modify mode it discards the
// snapshot alone. The grey reference stays on the screen until the next
// full redraw.
void TForm1::undoBtnClick(TObject*) {
  Unit1::historychange change(Unit1::historykind::undobutton);
  if (Unit1::editmode == Unit1::drawmode) Unit1::deletepoint();
  Unit1::savedcount = 0;
}

// OnClick of repaintBtn: a full redraw; table and message line stay.
void TForm1::repaintBtnClick(TObject*) { Unit1::redrawall(); }

// OnClick of saveBtn: the snapshot becomes the working polygon (an empty
// polygon discards it). Slots above the new count keep what they held.
void TForm1::saveBtnClick(TObject*) { model::savebutton(Unit1::windoweffects()); }

// OnClick of BitBtn1 (reload): the working polygon becomes the snapshot
// again, coordinates exactly as saved; the snapshot is kept. Without one the
// polygon is emptied. The table is left for its next writer.
void TForm1::BitBtn1Click(TObject*) { model::reloadbutton(Unit1::windoweffects()); }
