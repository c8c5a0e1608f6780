// Where, in the drawing, and messages that fit. After a refused step every
// finding of the refusal can be marked in red over the drawing area: a ring
// around each repeated corner, the meeting edges with a cross at each
// meeting point, a square at each open end, the edges that turned round in
// a collapse. The marks show while the message line's tooltip for that
// refusal is up, and while F2 has switched them on (F2 again, or any change
// of the polygon, switches them off for good). They are composed over the
// paint box's screen as it is painted, under the pointer's sprite: no layer
// and no surface changes, so once they go the screen is what it would have
// been without them.
//
// The message line's tooltip is made when it is asked for: the whole text
// when it does not fit, after a refusal where it was refused and every
// finding, after an OK step that step's exact error (measured then, never
// while a hold runs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/findings.h"
#include "window/Unit1.h"

namespace Unit1 {

// ---- the message line (window/marks.cpp) ----

// Before an offset step: the polygon it starts from, kept with its result
// for the exact error.
void keepstepstart(bool expand);
// The message line's tooltip as the platform asks for it; "" for none.
std::string messagetooltip();

// ---- the marks (window/marks.cpp) ----

// F2: the marks of the last refused step on or off.
void markscommand();
// Whether the marks show now.
bool marksshowing();
// The polygon may have changed: when it is no longer the one refused, the
// marks of that refusal go and never come back.
void checkpolygon();
// The marks drawn over picture (the drawing area's size) inside area;
// with sprite, not over the pointer's sprite while it is on the screen.
void drawmarks(graphics::TBitmap& picture, const graphics::TRect& area, bool sprite);
// The shapes of the marks that reach area drawn on canvas, in red, at the
// origin now: what the marks' picture is made of.
void drawshapes(graphics::TCanvas* canvas, const graphics::TRect& area);

// The pointer's sprite as drawpointer last put it on the screen: its
// picture (none before the first), its top-left corner, and the screen's
// last write just after it. While the screen's last write is still that,
// the sprite is there, whole.
struct spriterecord {
  const graphics::TBitmap* picture = nullptr;
  int left = 0;
  int top = 0;
  std::uint64_t screenwrite = 0;
};
extern spriterecord pointersprite;

// Every finding of the polygon as it stands, and of the collapse that
// refused it while it is still the polygon refused.
std::vector<poly_unit::finding> currentfindings();

// Makes the marks listen to the message line (a text of no step, or the
// offset step's result and the refusal's place), adds their lines to its
// tooltip, and follows whether the tooltip shows.
void bindmarks(TForm1* form);
// Back to the start: no refusal held, nothing marked (for tests).
void marksreset();

// ---- pictures (window/export.cpp) ----

// Ctrl+E: asks for a file name, then exportpicture.
void exportcommand();
// A picture of the drawing into the file at path, atomically, by its
// extension: .png the drawing area's pixels as the screen shows them (the
// marks while they show, not the pointer's sprite), .svg the polygon, the
// grey snapshot and the findings. The outcome on the message line; true
// when it was saved.
bool exportpicture(const std::string& path);
// What a .png export holds: the view layer with the marks while they show.
void shownpicture(graphics::TBitmap& out);
// Forgets the folder of the last picture (for tests).
void exportreset();

}  // namespace Unit1
