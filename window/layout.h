// The main window's layout description: the window's own settings, every
// control in creation order with all of its settings, and the pictures as
// pixel art. TForm1's constructor builds the window from this data alone.
#pragma once

#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/graphics.h"
#include "window/area.h"

namespace layout {

using graphics::TColor;

// A picture as rows of letters, one letter per pixel, with the colour of
// each letter. The bottom-left pixel's colour is the transparent one.
struct Picture {
  std::vector<const char*> rows;
  std::vector<std::pair<char, TColor>> palette;
  graphics::TPixelFormat format;
};

// The two offset buttons' glyphs, 50 x 50, black on white: arrows pointing
// inward (shrink) and outward (expand).
extern const Picture glyph1;
extern const Picture glyph2;
// The pointer sprites of the drawing area, 10 x 10, 16 colours.
extern const Picture sprite1;
extern const Picture sprite2;

// A font: family, character height in pixels, bold, colour.
struct Font {
  const char* name;
  int height;
  bool bold;
  TColor color;
};

// The drawing area's size and the rulers' origin limits: window/area.h.

enum class Kind { PaintBox, Label, SpeedButton, Image, StaticText, BitBtn, StringGrid };

// The settings of the points table.
struct Grid {
  int colcount;
  int rowcount;
  int fixedcols;
  int fixedrows;
  TColor fixedcolor;
  int defaultcolwidth;
  int defaultrowheight;
  std::vector<int> colwidths;
};

// One control. The chained setters keep each table entry on a few lines
// that read like the layout: name, kind, position and size first, then
// only the settings the control has.
struct Control {
  const char* name = nullptr;
  Kind kind = Kind::Label;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  const char* text = nullptr;     // caption; nullptr leaves it empty
  const char* hint = nullptr;     // shown as the control's hint
  const Font* font = nullptr;     // nullptr: the window's font
  int tag = 0;
  int groupindex = 0;
  bool down = false;
  int taborder = -1;              // -1: not in the tab order
  const Picture* picture = nullptr;  // a speed button's glyph, an image's picture
  bool visible = true;
  bool transparent = false;
  const Grid* grid = nullptr;

  Control withtext(const char* t) const { Control c = *this; c.text = t; return c; }
  Control withhint(const char* h) const { Control c = *this; c.hint = h; return c; }
  Control withfont(const Font& f) const { Control c = *this; c.font = &f; return c; }
  Control withtag(int t) const { Control c = *this; c.tag = t; return c; }
  Control ingroup(int g) const { Control c = *this; c.groupindex = g; return c; }
  Control isdown() const { Control c = *this; c.down = true; return c; }
  Control withtaborder(int t) const { Control c = *this; c.taborder = t; return c; }
  Control withpicture(const Picture& p) const { Control c = *this; c.picture = &p; return c; }
  Control hidden() const { Control c = *this; c.visible = false; return c; }
  Control seethrough() const { Control c = *this; c.transparent = true; return c; }
  Control withgrid(const Grid& g) const { Control c = *this; c.grid = &g; return c; }
};

// The window itself.
struct Window {
  const char* caption;
  int clientwidth;
  int clientheight;
  forms::TBorderStyle borderstyle;
  unsigned bordericons;
  forms::TPosition position;
  TColor color;
  Font font;  // inherited by every control without a font of its own
};

extern const Window window;
extern const Grid pointsgrid;
// Every control, in creation order (later ones lie on top).
extern const std::vector<Control> controls;

}  // namespace layout
