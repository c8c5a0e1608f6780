// The drawing area's size and the origins the rulers allow: what the
// layout, the drawing and the window model share. Nothing of the forms.
#pragma once

namespace layout {

// The window's caption; the title adds the file shown.
constexpr const char* windowcaption = "Marendo";

// The drawing area, PaintBox1, and both drawing layers: its width and
// height in pixels. The rulers beside and below it and the message line
// share its length.
constexpr int areawidth = 961;
constexpr int areaheight = 801;
// The origins the rulers allow keep the axes inside the drawing area, one
// grid cell of 40 pixels away from each edge (the last pixel column and row
// lie at areawidth - 1 and areaheight - 1): 40..920 and 40..760.
constexpr int minorigin = 40;
constexpr int maxoriginx = areawidth - 1 - minorigin;
constexpr int maxoriginy = areaheight - 1 - minorigin;

}  // namespace layout
