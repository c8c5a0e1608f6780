// What the random-input run needs for the clipboard and file keys: their
// names in the window's key table; random clipboard texts, valid and
// hostile; the texts those commands and the list of cases put on the
// message line; and a folder of files to open and save through the file
// dialog's seam, pictures included.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "engine/poly_unit.h"

namespace randomtest {

using poly_unit::fpoint;

// The clipboard and file keys and the case keys, and their rows' names in
// the window's key table (historykeys.h's productkey finds what they are
// bound to); what the run expects of each is keyed by these.
enum FileKey { kcopy, kpaste, kopen, ksave, ksaveas, knext, kprevious };
constexpr int filekeycount = kprevious + 1;
inline const char* keyname(FileKey k) {
  static const char* const names[] = {"Ctrl+C", "Ctrl+V",     "Ctrl+O",  "Ctrl+S",
                                      "Ctrl+Shift+S", "Alt+PgDown", "Alt+PgUp"};
  return names[k];
}

// A single for a corner: mostly on the pointer's grid near the origin, now
// and then any value, out of the drawing's reach or any bit pattern (NaN and
// the infinities are written as such and refused by the reader).
template <class Dice>
float anycoordinate(Dice& dice) {
  switch (dice.weighted({70, 15, 10, 5})) {
    case 0: return static_cast<float>(dice.ini(-400, 480)) * 0.025f;
    case 1: return static_cast<float>(dice.ini(-1000000, 1000000)) / 997.0f;
    case 2: return dice.chance(50) ? 900.0f : -850.5f;
    default: {
      const std::uint32_t bits = static_cast<std::uint32_t>(dice.in(0, 0xFFFFFFFFLL));
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
  }
}

// A corner at the edge of the drawing's reach: its pixel column (or row, or
// both) fits 16 bits at some origins the rulers allow and not at others
// (x from 796 to 818 world units, y from 820.2 to 838.2; the table takes
// both, as it takes no number below -99.99 of this size).
template <class Dice>
fpoint edgecorner(Dice& dice) {
  const float near = static_cast<float>(dice.ini(-200, 200)) * 0.025f;
  const float x = static_cast<float>(dice.ini(796 * 40, 818 * 40)) * 0.025f;
  const float y = static_cast<float>(dice.ini(32808, 33528)) * 0.025f;
  switch (dice.ini(0, 2)) {
    case 0: return fpoint{x, near};
    case 1: return fpoint{near, y};
    default: return fpoint{x, y};
  }
}

// A list as the writer writes it: 0..40 points, often closed.
template <class Dice>
std::string validtext(Dice& dice) {
  const int n = dice.weighted({5, 10, 85}) == 0 ? 0 : dice.ini(1, 40);
  // Mostly a list the window can show; now and then one that a corner at
  // the edge of the drawing's reach lets it show at some origins only; else
  // any corner may be out of reach.
  const int kind = dice.weighted({60, 10, 30});
  std::vector<fpoint> pts;
  for (int i = 0; i < n; ++i) {
    if (kind == 0 || (kind == 1 && i % 5 != 0))
      pts.push_back(fpoint{static_cast<float>(dice.ini(-400, 480)) * 0.025f,
                           static_cast<float>(dice.ini(-360, 360)) * 0.025f});
    else if (kind == 1)
      pts.push_back(edgecorner(dice));
    else
      pts.push_back(fpoint{anycoordinate(dice), anycoordinate(dice)});
  }
  if (n >= 4 && dice.chance(60)) pts.back() = pts.front();
  std::string t = cases::writewkt(pts);
  if (dice.chance(20))  // the same in lower case, spread over lines
    for (char& c : t) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c == ',' && dice.chance(30)) c = '\n';
    }
  return t;
}

// Text no reader should take whole, or only just: random bytes, a valid
// text cut short or spliced, numbers beyond a single, too many points,
// nesting, what the reader does not support, several geometries, and now
// and then more than the reader takes at all.
template <class Dice>
std::string hostiletext(Dice& dice) {
  switch (dice.ini(0, 11)) {
    case 0: {
      std::string t(static_cast<std::size_t>(dice.ini(1, 200)), '\0');
      for (char& c : t) c = static_cast<char>(dice.ini(0, 255));
      return t;
    }
    case 1: {
      const std::string t = validtext(dice);
      return t.substr(0, static_cast<std::size_t>(dice.ini(0, static_cast<int>(t.size()))));
    }
    case 2: {
      std::string t = validtext(dice);
      static const char junk[] = "(),. -+eE#\n\t0123456789xNaN";
      for (int i = dice.ini(1, 4); i > 0 && !t.empty(); --i)
        t[static_cast<std::size_t>(dice.ini(0, static_cast<int>(t.size()) - 1))] =
            junk[dice.ini(0, static_cast<int>(sizeof junk) - 2)];
      return t;
    }
    case 3: return "POINT (1e39 0)";
    case 4: return "POINT (1e-50 " + std::string(static_cast<std::size_t>(dice.ini(1, 5000)), '9') + ")";
    case 5: {
      std::string t = "LINESTRING (0 0";
      for (int i = 1; i <= dice.ini(40, 60); ++i) t += ", " + std::to_string(i % 7) + " 1";
      return t + ")";
    }
    case 6: return "POLYGON " + std::string(static_cast<std::size_t>(dice.ini(2, 3000)), '(') + "0 0";
    case 7: return "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))";
    case 8: return "POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 1))";
    case 9: return "POINT Z (1 2 3)";
    case 10: return validtext(dice) + "\n" + validtext(dice);  // two lines: a paste takes one geometry
    default:
      return dice.chance(10) ? std::string(cases::maxtextbytes, ' ') + "POINT (1 1)"
                             : "\xEF\xBB\xBF" + validtext(dice);
  }
}

// true iff m is a text of the clipboard and file commands or of the list
// of cases.
inline bool filemessage(const std::string& m) {
  // A read that single precision rounded notes it after the text.
  static const std::string note = "(; [^ ]+ is held as [^ ]+ \\(single precision; \\d+ numbers? of this geometry changed\\))?";
  static const std::regex texts(
      "copied \\d+ points? to the clipboard"
      "|pasted \\d+ points? from the clipboard" + note +
      "|paste refused: .+"
      "|opened \\d+ points? from [^/]+" + note +
      "|open refused: .+ in [^/]+"
      "|open failed: .+"
      "|saved \\d+ points? to [^/]+"
      "|save failed(, the old file is unchanged)?: .+"
      "|save refused: .+"
      "|case \\d+ of \\d+ saved to [^/]+"
      "|opened case 1 of \\d+ from [^/]+: \\d+ points?"
      "(; 1 line skipped: line \\d+|; \\d+ lines skipped, the first is line \\d+)?" + note +
      "|case \\d+ of \\d+ from [^/]+: \\d+ points?"
      "|case \\d+ of \\d+ refused: .+"
      "|no case (before|after) case \\d+ of \\d+"
      "|no list of cases is open");
  return std::regex_match(m, texts);
}

// What a picture's name in the folder must come to.
enum class PictureAnswer {
  png,            // written, a PNG of the drawing area
  svg,            // written, an SVG
  badname,        // refused for its extension; nothing written
  folder,         // a folder by that name: the save fails, the folder stays
  missingfolder,  // in a folder that does not exist: the save fails
  cancel,         // the dialog cancelled: nothing said, nothing written
};
struct PictureName {
  std::string path;  // "" for cancel
  std::string name;  // as the message line names it
  PictureAnswer kind;
};

// A private folder for the file keys: files to open (one geometry, a list
// of cases with bad lines among them, a list none of whose lines can be
// shown, an empty file, a folder by a file's name) and names to save to.
class FileFolder {
 public:
  void make() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/marendo-random-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    dir = pattern;
    write("single.wkt", "POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))\n");
    write("list.wkt",
          "# cases\nPOLYGON ((0 0, 3 0, 3 2, 0 2, 0 0))\nPOINT (900 0)\n\n"
          "POLYGON ((-1 -1, 1 -1, 0 1, -1 -1))\nPOLYGON ((0 0, 1 0, 1 1 0 0))\n"
          "LINESTRING (0 0, 1 1, 2 0)\nLINESTRING EMPTY\n"
          "POLYGON ((1 1, 5 1, 5 4, 3 6, 1 4, 1 1))\n");
    write("far.wkt", "POINT (900 0)\nPOINT (0 -900)\n");
    write("empty.wkt", "");
    std::filesystem::create_directory(dir + "/folder.wkt");
    std::filesystem::create_directory(dir + "/folder.png");
    known = {"single.wkt", "list.wkt", "far.wkt", "empty.wkt", "folder.wkt", "folder.png"};
  }
  void remove() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // A name the open dialog answers with ("" cancels); saved files included.
  template <class Dice>
  std::string toopen(Dice& dice) {
    static const char* const names[] = {"single.wkt", "list.wkt", "far.wkt",  "empty.wkt",
                                        "folder.wkt", "missing.wkt", "out1.wkt", "out2.wkt"};
    if (dice.chance(10)) return "";
    if (dice.chance(35)) return dir + "/list.wkt";
    return dir + "/" + names[dice.ini(0, 7)];
  }
  // A name the save dialog answers with: new files, an existing one, a
  // folder in the way, a folder that does not exist, or "" (cancel).
  template <class Dice>
  std::string tosave(Dice& dice) {
    static const char* const names[] = {"out1.wkt", "out2.wkt", "single.wkt", "folder.wkt", "none/x.wkt"};
    if (dice.chance(10)) return "";
    return dir + "/" + names[dice.ini(0, 4)];
  }
  // A name the picture dialog answers with: new or existing pictures (the
  // extension in any case), a name with another extension or none (the list
  // file among them, which must stay as it is), a folder in the way, a
  // folder that does not exist, or cancel.
  template <class Dice>
  PictureName topicture(Dice& dice) {
    static const PictureName names[] = {
        {"", "pic.png", PictureAnswer::png},        {"", "pic.svg", PictureAnswer::svg},
        {"", "Pic2.SVG", PictureAnswer::svg},       {"", "pic.jpg", PictureAnswer::badname},
        {"", "noext", PictureAnswer::badname},      {"", "list.wkt", PictureAnswer::badname},
        {"", "folder.png", PictureAnswer::folder},  {"", "none/x.svg", PictureAnswer::missingfolder},
        {"", "", PictureAnswer::cancel}};
    PictureName p = names[dice.weighted({20, 14, 6, 6, 4, 4, 6, 6, 8})];
    if (p.kind != PictureAnswer::cancel) p.path = dir + "/" + p.name;
    return p;
  }
  // Names in the folder that no open or save should have made (a save's
  // temporary file left behind, a refused picture written).
  std::string stray() const {
    static const std::set<std::string> saved = {"out1.wkt", "out2.wkt", "pic.png", "pic.svg", "Pic2.SVG"};
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      const std::string n = e.path().filename().string();
      if (!known.count(n) && !saved.count(n)) return n;
    }
    return "";
  }

  std::string dir;

 private:
  std::set<std::string> known;
  void write(const std::string& name, const std::string& text) {
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f << text;
  }
};

}  // namespace randomtest
