// The main window's layout: the data TForm1 is built from. Positions are
// the top-left corner in client pixels; controls are listed in creation order.
#include "window/layout.h"

#include <string>
#include <vector>

namespace layout {

using graphics::clActiveBorder;
using graphics::clBlack;
using graphics::clBlue;
using graphics::clBtnFace;
using graphics::clGray;
using graphics::clPurple;
using graphics::clRed;
using graphics::clSilver;
using graphics::clWhite;
using graphics::clWindowText;

// ---- pictures ----

namespace {

// The arrow of the offset buttons' glyphs in its 16 x 16 box, its tail at
// the top left and its head at the bottom right.
const char* const arrow[16] = {
    "##..............",
    "###.............",
    ".###............",
    "..###...........",
    "...###..........",
    "....###.........",
    ".....###........",
    "......###.......",
    ".......###....##",
    "........###...##",
    ".........###..##",
    "..........###.##",
    "...........#####",
    "............####",
    "........########",
    "........########",
};

// An offset glyph's 50 rows, '#' black on '.' white: the outline on rows 1
// and 48 from column left to the last, and on columns 1 and right from row
// 1 to 48; and the arrow in each corner's box (rows and columns 5..20 and
// 29..44), mirrored from the top-left one across the middle row and the
// middle column. The top-left arrow points to the centre when inward, else
// (turned half round in its box) to its corner.
std::vector<std::string> offsetglyph(bool inward, int left, int right) {
  std::vector<std::string> g(50, std::string(50, '.'));
  for (int c = left; c < 50; ++c) g[1][c] = g[48][c] = '#';
  for (int r = 1; r <= 48; ++r) g[r][1] = g[r][right] = '#';
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j)
      if ((inward ? arrow[i][j] : arrow[15 - i][15 - j]) == '#')
        g[5 + i][5 + j] = g[44 - i][5 + j] = g[5 + i][44 - j] = g[44 - i][44 - j] = '#';
  return g;
}

std::vector<const char*> rowsof(const std::vector<std::string>& rows) {
  std::vector<const char*> out;
  for (const std::string& r : rows) out.push_back(r.c_str());
  return out;
}

// The glyphs' rows, which the pictures point into.
const std::vector<std::string> shrinkrows = offsetglyph(true, 0, 48);
const std::vector<std::string> expandrows = offsetglyph(false, 1, 49);

}  // namespace

// Shrink: a square outline (rows 1 and 48 across the full width, columns 1
// and 48) with four arrows on the diagonals whose heads point to the centre.
const Picture glyph1 = {rowsof(shrinkrows), {{'#', clBlack}, {'.', clWhite}}, graphics::TPixelFormat::pf1bit};

// Expand: the outline on rows 1 and 48 and columns 1 and 49, with the
// four arrows' heads at the corners.
const Picture glyph2 = {rowsof(expandrows), {{'#', clBlack}, {'.', clWhite}}, graphics::TPixelFormat::pf1bit};

// The pointer while no vertex is picked: a black square outline holding a
// silver cross, see-through at its centre (4, 4). K black, S silver, W white.
const Picture sprite1 = {
    {
        "KKKKKKKKKW",
        "KWWSSSWWKW",
        "KWWSSSWWKW",
        "KSSSWSSSKW",
        "KSSWWWSSKW",
        "KSSSWSSSKW",
        "KWWSSSWWKW",
        "KWWSSSWWKW",
        "KKKKKKKKKW",
        "WWWWWWWWWW",
    },
    {{'K', clBlack}, {'S', clSilver}, {'W', clWhite}},
    graphics::TPixelFormat::pf4bit,
};

// The pointer while a vertex is picked: a red square without its corner
// pixels, crossed by two see-through five-pixel strokes. R red, W white.
const Picture sprite2 = {
    {
        "WRRRRRRRWW",
        "RRRRRRRRRW",
        "RRRRWRRRRW",
        "RRRRWRRRRW",
        "RRWWWWWRRW",
        "RRRRWRRRRW",
        "RRRRWRRRRW",
        "RRRRRRRRRW",
        "WRRRRRRRWW",
        "WWWWWWWWWW",
    },
    {{'R', clRed}, {'W', clWhite}},
    graphics::TPixelFormat::pf4bit,
};

// ---- the window ----

// A single, fixed-size border with the system menu and minimise only (no
// maximise), centred on the screen when first shown.
const Window window = {layout::windowcaption,
                       1219,
                       947,
                       forms::TBorderStyle::bsSingle,
                       forms::biSystemMenu | forms::biMinimize,
                       forms::TPosition::poScreenCenter,
                       clBtnFace,
                       {"Arial", 13, false, clWindowText}};

namespace {

// These fonts back the controls table below, which stores their addresses and not copies, so each
// must stay an object that lives as long as the table; a temporary passed to withfont would leave
// a dangling pointer. The fields are family, character height in pixels, bold and colour. This one
// is shared by drawbtn and modifyBtn, so an edit here changes both buttons of group 1 together.
const Font modefont = {"Arial", 15, true, clPurple};
// Used for both coordinate labels and the points table. It repeats the window font's height,
// weight and colour and differs in family alone: Courier New gives every character the same width,
// so numbers of equal length line up in the table's rows and a changing coordinate does not shift
// sideways digit by digit.
const Font coordfont = {"Courier New", 13, false, clWindowText};
// For the message line, msgtext. Height and weight match the button fonts, and the colour is the
// window's ordinary text colour. Labels with no withfont call, such as Label2, keep a null font
// instead and so take the window's 13 pixel Arial.
const Font msgfont = {"Arial", 15, true, clWindowText};
// Shared by clearbtn and undoBtn, the two red captions; giving one of them another look needs a
// font object of its own, since both entries point at this one.
const Font clearfont = {"Arial", 15, true, clRed};
// Used by repaintBtn alone. The grey is just the caption's colour: the table has no setting that
// disables a control, so it does not mark the button as unavailable.
const Font repaintfont = {"Arial", 15, true, clGray};
// Shared by saveBtn and by BitBtn1, whose caption is "reload", so the pair of file buttons stays
// in one colour.
const Font savefont = {"Arial", 15, true, clBlue};

// Starts a table entry from the six settings that every control has; the chained setters add the
// rest. The four numbers are all plain ints, so a swapped pair compiles without complaint: the
// order is left, top, width, height. For Vbox, 985, 64, 16, 801 covers columns 985 to 1000 and
// rows 64 to 864, the same rows as PaintBox1, whose last column is 16 + 961 - 1 = 976. Moving or
// resizing one of the two means adjusting the other.
Control make(const char* name, Kind kind, int left, int top, int width, int height) {
  // The member defaults in Control fill in whatever the entry does not mention: null text, hint,
  // font, picture and grid, tag and group 0, not down, visible, not transparent, and tab order -1,
  // meaning outside the tab order. PaintBox1 is such an entry, with nothing chained after make. A
  // new member in Control therefore needs a default that suits every existing entry.
  Control c;
  // Only the pointer is kept. The table passes string literals, which last for the whole program;
  // a name built at run time would have to outlive the table.
  c.name = name;
  // The kind is not checked against the setters chained later: withgrid on a label, for example,
  // compiles and simply stores the pointer. Keeping the settings fitted to the kind is up to the
  // table entry.
  c.kind = kind;
  // Client pixels, counted from the window's top-left corner and not from another control, so
  // moving PaintBox1 does not carry along the rulers or the message line. Nothing here checks the
  // range either; an entry has to fit the 1219 x 947 client area by its own numbers, as pointsgrid
  // does with its right edge at 1016 + 193 = 1209 and its bottom at 45 + 828 = 873.
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  // Returned by value, because each setter is const and hands back a changed copy of the entry
  // before it. For drawbtn, withtext, withhint, withfont, ingroup and isdown each pass on a new
  // Control, and the last one goes into the table. A setter called as a statement of its own, with
  // its result dropped, would change nothing.
  return c;
}

}  // namespace

// 3 columns and 41 rows; the layout's column widths 20, 86 and 83 are
// replaced by 20, 80 and 80 when the window is created.
const Grid pointsgrid = {3, 41, 1, 1, clActiveBorder, 20, 19, {20, 86, 83}};

// clang-format off
const std::vector<Control> controls = {
  make("PaintBox1",    Kind::PaintBox,    16,   64,  areawidth, areaheight),
  make("Label2",       Kind::Label,       1040, 20,  35,  16).withtext("points"),
  make("drawbtn",      Kind::SpeedButton, 16,   16,  73,  25).withtext("draw").withhint("draw polygon")
                                                             .withfont(modefont).ingroup(1).isdown(),
  make("modifyBtn",    Kind::SpeedButton, 96,   16,  73,  25).withtext("modify").withhint("modify polygon")
                                                             .withfont(modefont).ingroup(1),
  make("Label6",       Kind::Label,       849,  20,  7,   16).withtext("X"),
  make("xposlabel",    Kind::Label,       832,  35,  65,  20).withfont(coordfont),
  make("Label8",       Kind::Label,       929,  20,  9,   16).withtext("Y"),
  make("yposlabel",    Kind::Label,       912,  35,  65,  20).withfont(coordfont),
  make("crsr1",        Kind::Image,       32,   80,  10,  10).withpicture(sprite1).hidden().seethrough(),
  make("crsr2",        Kind::Image,       56,   80,  10,  10).withpicture(sprite2).hidden().seethrough(),
  make("Vbox",         Kind::PaintBox,    985,  64,  16,  areaheight).withtag(2),
  make("Hbox",         Kind::PaintBox,    16,   872, areawidth, 16).withtag(1),
  make("SpeedButton1", Kind::SpeedButton, 264,  5,   54,  54).withpicture(glyph1).withtag(1),
  make("SpeedButton2", Kind::SpeedButton, 328,  5,   54,  54).withpicture(glyph2).withtag(2),
  make("msgtext",      Kind::StaticText,  16,   904, areawidth, 25).withfont(msgfont).withtaborder(0),
  make("clearbtn",     Kind::BitBtn,      472,  16,  57,  25).withtext("clear").withhint("clear drawing")
                                                             .withfont(clearfont).withtaborder(1),
  make("pointsgrid",   Kind::StringGrid,  1016, 45,  193, 828).withfont(coordfont).withgrid(pointsgrid)
                                                             .withtaborder(2),
  make("undoBtn",      Kind::BitBtn,      400,  17,  57,  25).withtext("undo").withhint("undo last action")
                                                             .withfont(clearfont).withtaborder(3),
  make("repaintBtn",   Kind::BitBtn,      184,  16,  65,  25).withtext("repaint").withhint("repaint polygon")
                                                             .withfont(repaintfont).withtaborder(4),
  make("saveBtn",      Kind::BitBtn,      568,  16,  65,  25).withtext("save").withfont(savefont)
                                                             .withtaborder(5),
  make("BitBtn1",      Kind::BitBtn,      640,  16,  65,  25).withtext("reload").withfont(savefont)
                                                             .withtaborder(6),
};
// clang-format on

}  // namespace layout
