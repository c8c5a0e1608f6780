// Random input against the real window: a long run of pointer, button and
// key events from a fixed seed, delivered to the real Form1's widgets as
// the window system would deliver them (a pressed control keeps the pointer
// until its last button comes up). The only errors allowed are the range
// errors that a pointer coordinate beyond 16 bits on a ruler, or a vertex
// beyond the pixel or text range, gives; each must reach the application's
// error hook. After every event the state must be one the program can be
// in; every thousand events the plot and the table are checked against the
// polygon; at the end a plain session must still work. The keys go to
// random controls, also from inside holds and in the middle of drags: the
// clipboard and file keys, the history keys, Alt+Home, F2 and Ctrl+E (each
// must answer with one of its own texts; the history keys are refused while
// a hold runs or a drag is under way, Alt+Home in a drag; F2 switches the
// marks and Ctrl+E saves a picture through the dialog's seam whatever is
// under way, and neither changes the list). A second test runs several seeds from a start
// state and then takes every run back with Ctrl+Z, bit for bit.
//
// MARENDO_RANDOM_SEED and MARENDO_RANDOM_EVENTS replay or lengthen a run
// (MARENDO_RANDOM_UNDO_EVENTS the runs Ctrl+Z takes back);
// MARENDO_RANDOM_TRACE=1 prints every event.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMetaObject>
#include <QWidget>
#include <QtTest/QTest>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clock/clock_unit.h"
#include "engine/poly_unit.h"
#include "tests/forms/input.h"
#include "tests/random/filekeys.h"
#include "tests/random/historykeys.h"
#include "tests/random/support.h"
#include "tests/window/fixture.h"
#include "window/Unit1.h"
#include "window/area.h"
#include "window/caselist.h"
#include "window/history.h"
#include "window/marks.h"
#include "window/message.h"
#include "window/model.h"

#ifndef MARENDO_RANDOM_DEFAULT_EVENTS
#define MARENDO_RANDOM_DEFAULT_EVENTS 100000
#endif
// Events of each seed's run before Ctrl+Z takes it all back.
#ifndef MARENDO_RANDOM_DEFAULT_UNDO_EVENTS
#define MARENDO_RANDOM_DEFAULT_UNDO_EVENTS 5000
#endif

namespace {

using namespace randomtest;
using forms::TControl;
using graphics::TPoint;
using poly_unit::fpoint;
using poly_unit::pointcount;
using poly_unit::pointlist;

// Fixed, so that every run is the same run and a failure can be replayed.
constexpr std::uint64_t defaultseed = 20240611;
constexpr int checkevery = 1000;
constexpr std::size_t logdepth = 30;
// The far end of the pointer coordinates sent: 2^31 less a margin, so that
// Qt's own conversions (local to global, float to int) stay within int.
constexpr std::int64_t farthest = 2147483647 - (1 << 20);
// Every 25th hold runs on the real clock (70 ms a pass); the others on a
// counter that makes each wait pump twice and return.
constexpr int realclockevery = 25;
// A hold whose loop goes on this many passes past its last planned action
// has lost its release.
constexpr int runawaypasses = 40;

std::uint64_t envnumber(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::strtoull(v, nullptr, 0);
}

// A deterministic source of choices (the same on every machine: no
// standard distribution, whose algorithm the library may choose).
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : g_(seed) {}
  std::int64_t in(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<std::int64_t>(g_() % span);
  }
  int ini(int lo, int hi) { return static_cast<int>(in(lo, hi)); }
  bool chance(int percent) { return in(0, 99) < percent; }
  // The index of one weight, chosen in proportion to the weights.
  int weighted(std::initializer_list<int> weights) {
    int total = 0;
    for (int w : weights) total += w;
    int r = ini(0, total - 1);
    int i = 0;
    for (int w : weights) {
      if (r < w) return i;
      r -= w;
      ++i;
    }
    return i - 1;
  }

 private:
  std::mt19937_64 g_;
};

// The stand-in counter: every read lies 40 ms (at the uncalibrated rate)
// after the one before, so a 70 ms wait pumps messages twice and returns.
std::uint64_t fakecount = 0;
std::uint64_t fakecycles() {
  fakecount += static_cast<std::uint64_t>(clock_unit::ticksperusec) * 40000u;
  return fakecount;
}

const char* buttonname(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return "L";
    case Qt::RightButton: return "R";
    case Qt::MiddleButton: return "M";
    default: return "X1";
  }
}

// Texts the message line may show: the fixed ones, the step results, an
// origin as a plain number, "OK" with a whole number of microseconds, those
// of the clipboard and file keys, and those of the history keys and Alt+Home.
// A paste, an open or a case that leaves every corner outside the drawing
// says so after its own text.
bool withoutsidenote(const std::string& m) {
  const std::string note =
      "; every corner lies outside the drawing area (Alt+Home brings them into view)";
  return m.size() > note.size() && m.compare(m.size() - note.size(), note.size(), note) == 0 &&
         filemessage(m.substr(0, m.size() - note.size()));
}

bool knownmessage(const std::string& m) {
  if (withoutsidenote(m) || windowkeymessage(m)) return true;
  static const std::set<std::string> fixed = {
      "",
      "welcome at the Marendo",
      "draw polygon",
      "modify polygon",
      "puntenlijst is vol",
      "points saved",
      "points reloaded",
      "insufficient points",
      "polygon not closed",
      "wrong polygon",
      "duplicate point",
      "intersecting edges",
      "polygon collapsed",
      // F2 with no refused step to mark
      "no refused step to mark on this polygon"};
  if (fixed.count(m)) return true;
  const auto alldigits = [](const std::string& s) {
    if (s.empty()) return false;
    for (char ch : s)
      if (ch < '0' || ch > '9') return false;
    return true;
  };
  if (alldigits(m)) {
    const int v = std::atoi(m.c_str());
    return v >= layout::minorigin && v <= layout::maxoriginx && v % layout::minorigin == 0;
  }
  const std::string head = "OK  time= ", tail = " usecs";
  if (m.size() > head.size() + tail.size() && m.compare(0, head.size(), head) == 0 &&
      m.compare(m.size() - tail.size(), tail.size(), tail) == 0)
    return alldigits(m.substr(head.size(), m.size() - head.size() - tail.size()));
  return filemessage(m);
}

// true iff p cannot be drawn (its pixel leaves 16 bits) or, when `text`,
// cannot be written into the table.
bool outofreach(const fpoint& p, bool text) {
  try {
    Unit1::pointtopixel(p);
    if (text) {
      Unit1::coordtext(p.x);
      Unit1::coordtext(p.y);
    }
    return false;
  } catch (const platform::ERangeError&) {
    return true;
  }
}

// true iff the plot or the table fill may rightly fail: a vertex of the
// working polygon (slot 1 is drawn even when it is empty) or of the
// reference polygon is out of reach.
bool farstate() {
  const int n = pointcount > 0 ? pointcount : 1;
  for (int i = 1; i <= n; ++i)
    if (outofreach(pointlist[i], true)) return true;
  for (int i = 1; i <= Unit1::savedcount; ++i)
    if (outofreach(Unit1::savedpoints[i], false)) return true;
  return false;
}

class RandomInputTest;
RandomInputTest* activerun = nullptr;
void redrawhook();
void messagehook(const std::string& text);

class RandomInputTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    activerun = this;
    poly_unit::setwindowhooks(redrawhook, messagehook);
    folder.make();
    ASSERT_FALSE(folder.dir.empty());
    listtext = readall(folder.dir + "/list.wkt");
    // A case saved into its line of the list (Ctrl+S, however it came, or
    // the cases saved all at once before another file opens) is the list's
    // text from then on; its number of lines stays.
    listwatch = Unit1::msgline().subscribe([this](const Unit1::messageline& l, Unit1::messageline::kind) {
      static const std::regex saved("(case \\d+ of \\d+|\\d+ cases?) saved to list\\.wkt");
      if (!std::regex_match(l.text(), saved)) return;
      const std::string now = readall(folder.dir + "/list.wkt");
      if (std::count(now.begin(), now.end(), '\n') != std::count(listtext.begin(), listtext.end(), '\n') &&
          fault.empty())
        fault = "a case saved into the list changed its number of lines";
      listtext = now;
    });
    // The file keys ask this instead of a dialog; each answer is used once.
    forms::SetAskFileName([this](forms::TForm*, forms::TFileDialogKind, const std::string&,
                                 const std::string&) {
      ++dialogs;
      const std::string a = answer;
      answer.clear();
      return a;
    });
    // Save all, discard or cancel, at random.
    forms::SetAskSaveChanges([this](forms::TForm*, const std::string&, const std::string&) {
      ++questions;
      const int pick = dice.weighted({30, 40, 30});
      lastanswer = pick == 0 ? forms::TSaveAnswer::saSave
                   : pick == 1 ? forms::TSaveAnswer::saDiscard
                               : forms::TSaveAnswer::saCancel;
      return lastanswer;
    });
  }
  void TearDown() override {
    Unit1::msgline().unsubscribe(listwatch);
    forms::SetAskFileName(nullptr);
    forms::SetAskSaveChanges(nullptr);
    folder.remove();
    clock_unit::setclocksources(nullptr, nullptr);
    activerun = nullptr;
    WindowTest::TearDown();
  }

 public:
  RandomInputTest() : RandomInputTest(envnumber("MARENDO_RANDOM_SEED", defaultseed)) {}
  explicit RandomInputTest(std::uint64_t s) : seed(s), dice(s) {}

  const std::uint64_t seed;
  Dice dice;
  const bool trace = envnumber("MARENDO_RANDOM_TRACE", 0) != 0;
  long index = 0;
  std::deque<std::string> log;
  std::string fault;  // the first fault found; the run stops there
  // The rest of a gesture under way, one event per step.
  std::deque<std::function<void(std::ostringstream&)>> script;

  // The pointer as the window system sees it: the buttons held and the
  // control that took the pointer with the first of them.
  Qt::MouseButtons held = Qt::NoButton;
  TControl* grab = nullptr;

  // The hold under way: actions to post from inside the loop, each after
  // the step of the given pass (pass 0: before the press).
  struct Planned {
    int pass;
    bool isrelease;
    std::function<void()> act;
  };
  std::vector<Planned> plan;
  std::size_t posted = 0;
  int passes = 0;
  bool holding = false;
  int holds = 0;
  int lastplannedpass = 0;
  bool redrawn = false;  // the step under way has redrawn

  // The file keys: their folder, the dialog's next answer, what the list
  // file holds (no save may touch it).
  FileFolder folder;
  std::string answer;
  std::string listtext;
  int listwatch = 0;
  long dialogs = 0;
  // Opening over changes not saved asks: how often, and the answers given.
  long questions = 0;
  forms::TSaveAnswer lastanswer = forms::TSaveAnswer::saCancel;
  std::map<std::string, long> filekeys;
  std::map<std::string, long> windowkeytexts;

  static std::string readall(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // Tallies for the summary line.
  long rangeerrors = 0;
  long oksteps = 0;
  long refusedsteps = 0;
  long checks = 0;
  bool checkdue = false;
  std::map<std::string, long> texts;

  // ---- the hooks of the engine's step ----

  // A successful step ran on a valid, hence closed, polygon of at least
  // four entries; it must leave it closed.
  void stepredrawn() {
    if (fault.empty() && !(pointcount >= 4 && Unit1::lastisfirst()))
      fault = "an offset step left the polygon open or short (" + std::to_string(pointcount) +
              " vertices)";
    // A redraw that fails (a corner beyond the drawing's reach) ends the
    // step before its report: the next step starts afresh.
    redrawn = true;
    try {
      Unit1::redrawall();
    } catch (...) {
      redrawn = false;
      throw;
    }
  }

  void stepreported(const std::string& text) {
    // As the window's own hook reports it: the refusal kept for its marks.
    Unit1::stepmsg(text);
    const bool ok = text.rfind("OK", 0) == 0;
    ++texts[ok ? "OK" : text];
    if (ok)
      ++oksteps;
    else
      ++refusedsteps;
    if (fault.empty() && ok != redrawn)
      fault = ok ? "a successful step without its redraw" : "a refused step redrew";
    redrawn = false;
    if (!holding) return;
    ++passes;
    while (posted < plan.size() && plan[posted].pass <= passes) post(plan[posted++].act);
    if (passes > lastplannedpass + runawaypasses) {
      if (fault.empty()) fault = "the hold loop went on after its release";
      holding = false;
      Unit1::repeating = false;
    }
  }

  void post(std::function<void()> f) {
    QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
  }

  // ---- pointer input with the window system's grab ----

  void sendmove(TControl* c, int x, int y, Qt::KeyboardModifiers m) { move(c, x, y, m); }
  void sendpress(TControl* c, int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m,
                 bool dbl) {
    if (held == Qt::NoButton) grab = c;
    held |= b;
    if (dbl)
      testinput::mouse(QEvent::MouseButtonDblClick, c->Widget(), x, y, b, m);
    else
      press(c, x, y, b, m);
  }
  void sendrelease(TControl* c, int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m) {
    held &= ~Qt::MouseButtons(b);
    if (held == Qt::NoButton) grab = nullptr;
    release(c, x, y, b, m);
  }

  // ---- what to send ----

  Qt::MouseButton anybutton() {
    switch (dice.weighted({80, 9, 8, 3})) {
      case 0: return Qt::LeftButton;
      case 1: return Qt::RightButton;
      case 2: return Qt::MiddleButton;
      default: return Qt::BackButton;  // a button the class library does not know
    }
  }
  Qt::KeyboardModifiers anymods() {
    return dice.chance(25) ? Qt::KeyboardModifiers(Qt::ShiftModifier) : Qt::NoModifier;
  }

  // A coordinate along a control of `size` pixels: mostly inside, now and
  // then just beyond its edges, at the 16-bit limits or far beyond them.
  int coordinate(int size) {
    static const int limits[] = {32767, 32768, -32768, -32769, 40000, -40000, 65535, 65536, -65536};
    switch (dice.weighted({84, 8, 5, 3})) {
      case 0: return dice.ini(0, size - 1);
      case 1: return dice.chance(50) ? dice.ini(-40, -1) : dice.ini(size, size + 40);
      case 2: return limits[dice.ini(0, 8)];
      default: {
        const std::int64_t v = dice.in(1 << 17, farthest);
        return static_cast<int>(dice.chance(50) ? v : -v);
      }
    }
  }

  // A point for the drawing area: often on or near a vertex (so that ends
  // are picked, polygons closed and vertices dragged), on the 10 pixel
  // grid, anywhere, or out of the area.
  void areapoint(int& x, int& y) {
    const int r = dice.ini(0, 99);
    if (r < 45 && pointcount > 0) {
      const int pick = dice.weighted({30, 30, 40});
      const int i = pick == 0 ? 1 : pick == 1 ? pointcount : dice.ini(1, pointcount);
      if (!outofreach(pointlist[i], false)) {
        const TPoint p = Unit1::pointtopixel(pointlist[i]);
        const int jitter = dice.chance(50) ? 0 : 6;
        x = p.X + dice.ini(-jitter, jitter);
        y = p.Y + dice.ini(-jitter, jitter);
        return;
      }
    }
    if (r < 65) {
      x = dice.ini(0, 96) * 10;
      y = dice.ini(0, 80) * 10;
    } else if (r < 90) {
      x = dice.ini(0, 960);
      y = dice.ini(0, 800);
    } else {
      x = coordinate(961);
      y = coordinate(801);
    }
  }

  void pointfor(TControl* c, int& x, int& y) {
    if (c == Form1->PaintBox1) {
      areapoint(x, y);
    } else {
      x = coordinate(c->Width());
      y = coordinate(c->Height());
    }
  }

  // true iff this event on a ruler narrows a coordinate beyond 16 bits: a
  // press always narrows, a move only while a ruler drag is on.
  static bool rulerfails(TControl* c, int x, int y, bool pressing) {
    if (c != Form1->Hbox && c != Form1->Vbox) return false;
    if (!pressing && !Unit1::rulerdrag) return false;
    const int along = c->Tag == 1 ? x : y;
    return along < -32768 || along > 32767;
  }
  static bool known(Qt::MouseButton b) {
    return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
  }

  TControl* pushbutton() {
    switch (dice.weighted({1, 2, 3, 3, 1})) {
      case 0: return Form1->clearbtn;
      case 1: return Form1->undoBtn;
      case 2: return Form1->repaintBtn;
      case 3: return Form1->saveBtn;
      default: return Form1->BitBtn1;
    }
  }
  void keyon(TControl* c, std::ostringstream& what) {
    const bool space = dice.chance(50);
    what << "key " << (space ? "Space" : "Enter") << " " << c->Name;
    key(c, space ? Qt::Key_Space : Qt::Key_Return);
  }

  // A key on the table, which shows the polygon and is not for editing:
  // the current cell may move, no text may change. (Where the current cell
  // may go is the grid test's matter.)
  void gridkey(std::ostringstream& what) {
    static const Qt::Key keys[] = {Qt::Key_A,    Qt::Key_7,     Qt::Key_F2,   Qt::Key_Return,
                                   Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Space, Qt::Key_Up,
                                   Qt::Key_Down, Qt::Key_Left,  Qt::Key_Right, Qt::Key_Home,
                                   Qt::Key_End,  Qt::Key_PageDown, Qt::Key_Tab};
    const Qt::Key k = keys[dice.ini(0, 14)];
    what << "key " << QKeySequence(k).toString().toStdString() << " pointsgrid";
    std::vector<std::string> cells;
    forms::TStringGrid* g = Form1->pointsgrid;
    for (int r = 0; r <= 40; ++r)
      for (int col = 0; col <= 2; ++col) cells.push_back(g->Cells(col, r));
    key(g, k);
    std::size_t i = 0;
    for (int r = 0; r <= 40; ++r)
      for (int col = 0; col <= 2; ++col)
        if (fault.empty() && g->Cells(col, r) != cells[i++])
          fault = "a key changed table cell " + std::to_string(col) + "," + std::to_string(r);
  }

  // ---- one event ----

  // Sends one event and says what it was; predicted is set when the event
  // must raise the range error.
  void event(std::ostringstream& what, bool& predicted) {
    if (!script.empty()) {
      const std::function<void(std::ostringstream&)> next = std::move(script.front());
      script.pop_front();
      next(what);
      return;
    }
    if (held != Qt::NoButton) {
      grabbedevent(what, predicted);
      return;
    }
    // A closed outline is what the offset buttons are for: try it often.
    if (pointcount >= 4 && Unit1::lastisfirst() && dice.chance(6)) {
      hold(what);
      return;
    }
    switch (dice.weighted({40, 10, 4, 3, 3, 3, 2, 2, 1, 20, 3, 8, 9})) {
      case 0: {  // the pointer over the drawing area
        int x, y;
        areapoint(x, y);
        const auto m = anymods();
        what << "move PaintBox1 " << x << "," << y << (m ? " shift" : "");
        sendmove(Form1->PaintBox1, x, y, m);
        break;
      }
      case 1:
      case 2: {  // a press on the drawing area or a ruler
        TControl* c = dice.chance(75) ? static_cast<TControl*>(Form1->PaintBox1)
                                      : dice.chance(50) ? Form1->Hbox : Form1->Vbox;
        int x, y;
        pointfor(c, x, y);
        const Qt::MouseButton b = anybutton();
        const bool dbl = dice.chance(5);
        const auto m = anymods();
        what << (dbl ? "dblclick " : "press ") << c->Name << " " << x << "," << y << " "
             << buttonname(b) << (m ? " shift" : "");
        predicted = known(b) && rulerfails(c, x, y, true);
        sendpress(c, x, y, b, m, dbl);
        break;
      }
      case 3: {  // the pointer over a ruler, no button
        TControl* c = dice.chance(50) ? Form1->Hbox : Form1->Vbox;
        int x, y;
        pointfor(c, x, y);
        what << "move " << c->Name << " " << x << "," << y;
        predicted = rulerfails(c, x, y, false);
        sendmove(c, x, y, Qt::NoModifier);
        break;
      }
      case 4: {  // a push button clicked with the pointer
        TControl* c = pushbutton();
        what << "click " << c->Name;
        click(c);
        break;
      }
      case 5:
        keyon(pushbutton(), what);
        break;
      case 6: {
        TControl* c = dice.chance(50) ? Form1->drawbtn : Form1->modifyBtn;
        what << "click " << c->Name;
        click(c);
        break;
      }
      case 7:
        hold(what);
        break;
      case 8:
        if (dice.chance(50)) {
          what << "paint window";
          Form1->Widget()->repaint();
        } else {
          gridkey(what);
        }
        break;
      case 9:
        gesture(what);
        break;
      case 10:
        shape(what);
        break;
      case 11:
        filekey(what);
        break;
      default:
        windowkey(what);
        break;
    }
  }

  // ---- the clipboard and file keys ----

  FileKey anyfilekey() {
    return static_cast<FileKey>(dice.weighted({12, 30, 16, 8, 8, 14, 12}));
  }
  TControl* anyfocus() {
    switch (dice.ini(0, 2)) {
      case 0: return Form1->pointsgrid;
      case 1: return pushbutton();
      default: return nullptr;  // the form itself
    }
  }
  // What the key needs before it is pressed: a clipboard text for a paste,
  // the dialog's answer for the file keys. Says what it set.
  void prepare(FileKey k, std::ostringstream& what) {
    if (k == kpaste) {
      const bool valid = dice.chance(50);
      const std::string t = valid ? validtext(dice) : hostiletext(dice);
      QGuiApplication::clipboard()->setText(QString::fromStdString(t));
      what << (valid ? " valid " : " hostile ") << t.size() << " bytes";
    } else if (k == kopen || k == ksave || k == ksaveas) {
      answer = k == kopen ? folder.toopen(dice) : folder.tosave(dice);
      what << " answer '" << (answer.empty() ? "" : answer.substr(folder.dir.size() + 1)) << "'";
    }
  }
  void presskey(FileKey k, TControl* focus) { sendkey(focus, keyname(k)); }
  // The key the window's table binds under name on focus (nullptr: the
  // form), which gets the keyboard focus first; a name the table lacks is
  // the run's fault.
  void sendkey(TControl* focus, const std::string& name) {
    const KeyPress k = productkey(name);
    if (k.key == Qt::Key_unknown) {
      if (fault.empty()) fault = "the window's key table has no " + name;
      return;
    }
    QWidget* w = focus ? focus->Widget() : Form1->Widget();
    w->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w, k.key, k.mods);
  }

  // One of the keys on a random control, then what it must have done: each
  // answers on the message line with one of its own texts (a cancelled
  // dialog answers nothing), a copy puts the exact text of the list on the
  // clipboard, a paste takes exactly the clipboard's geometry or nothing.
  void filekey(std::ostringstream& what) {
    const FileKey k = anyfilekey();
    TControl* focus = anyfocus();
    what << "key " << keyname(k) << " " << (focus ? focus->Name : std::string("form"));
    prepare(k, what);
    const std::string asked = answer;
    // Ctrl+S on a list of cases saves the case shown into its line, asking nothing.
    const bool asks = k == kopen || k == ksaveas ||
                      (k == ksave && Unit1::currentfile.empty() && Unit1::caselistcases.empty());
    const Polygon before = current();
    const std::string said = Form1->msgtext->Caption();
    const long dialogsbefore = dialogs;
    const long questionsbefore = questions;
    Form1->msgtext->SetCaption("-");  // so that a key that did nothing shows
    presskey(k, focus);
    const std::string m = Form1->msgtext->Caption();
    ++filekeys[std::string(keyname(k)) + ": " + m.substr(0, m.find_first_of(":0123456789"))];
    answer.clear();
    if (!fault.empty()) return;
    if (asks && dialogs != dialogsbefore + 1) {
      fault = std::string(keyname(k)) + " did not ask for a file";
      return;
    }
    if (asks && asked.empty()) {
      if (m != "-") fault = "a cancelled dialog wrote '" + m + "'";
      Form1->msgtext->SetCaption(said);
      if (fault.empty() && !samebits(current(), before)) fault = "a cancelled dialog changed the list";
      if (fault.empty() && questions != questionsbefore) fault = "a cancelled dialog asked about changes";
      return;
    }
    // An open over changes not saved asked first: cancel opens nothing, and
    // a save that failed (its own message) keeps the list.
    if (questions != questionsbefore) {
      if (k != kopen) {
        fault = std::string(keyname(k)) + " asked about changes not saved";
        return;
      }
      const bool stays = lastanswer == forms::TSaveAnswer::saCancel ||
                         (lastanswer == forms::TSaveAnswer::saSave && m.rfind("save", 0) == 0);
      if (stays) {
        if (lastanswer == forms::TSaveAnswer::saCancel && m != "-") fault = "a cancelled open wrote '" + m + "'";
        if (m == "-") Form1->msgtext->SetCaption(said);
        if (fault.empty() && !samebits(current(), before)) fault = "an open that did not go on changed the list";
        return;
      }
    }
    static const char* const heads[][3] = {{"copied ", "", ""},
                                           {"pasted ", "paste refused: ", ""},
                                           {"opened ", "open refused: ", "open failed: "},
                                           {"saved ", "save ", "case "},
                                           {"saved ", "save failed", ""},
                                           {"case ", "no ", ""},
                                           {"case ", "no ", ""}};
    bool answered = false;
    for (const char* h : heads[k])
      if (*h && m.rfind(h, 0) == 0) answered = true;
    if (!answered) {
      fault = std::string(keyname(k)) + " answered '" + m + "'";
      return;
    }
    const bool changed = !samebits(current(), before);
    if (k == kcopy) {
      if (QGuiApplication::clipboard()->text().toStdString() !=
          cases::writewkt(pointlist.data(), pointcount))
        fault = "Ctrl+C did not put the list's exact text on the clipboard";
    } else if (k == kpaste) {
      const cases::readresult r = cases::readwkt(forms::ClipboardText());
      if (m.rfind("pasted ", 0) == 0 ? !(r.ok && samebits(current(), r.points)) : changed)
        fault = "a paste took other than the clipboard's geometry";
    } else if ((k == ksave || k == ksaveas) && changed) {
      fault = "a save changed the list";
    } else if (m.rfind("no ", 0) == 0 || m.find(" refused: ") != std::string::npos ||
               m.rfind("open failed: ", 0) == 0) {
      if (changed) fault = "a refused " + std::string(keyname(k)) + " changed the list";
    }
  }

  // ---- the history keys, Alt+Home, F2 and Ctrl+E ----

  const WindowKey& anywindowkey() {
    const std::vector<WindowKey>& keys = windowkeys();
    int total = 0;
    for (const WindowKey& k : keys) total += k.weight;
    int r = dice.ini(0, total - 1);
    for (const WindowKey& k : keys) {
      if (r < k.weight) return k;
      r -= k.weight;
    }
    return keys.back();
  }

  // true iff the point list has a corner and every corner lies outside the
  // drawing area at the current origin (one beyond the drawing's reach too)
  static bool everycorneroutside() {
    if (pointcount == 0) return false;
    for (int i = 1; i <= pointcount; ++i) {
      if (outofreach(pointlist[i], false)) continue;
      const TPoint p = Unit1::pointtopixel(pointlist[i]);
      if (p.X >= 0 && p.X <= 960 && p.Y >= 0 && p.Y <= 800) return false;
    }
    return true;
  }

  // Presses k on focus, then says what it did wrong ("" when nothing): it
  // answers with one of its own texts; while a hold runs or a drag is under
  // way (a key that waits for them), with its refusal, changing nothing; F2
  // and Ctrl+E change neither the list, the origin, the mode, the snapshot
  // nor the history, whatever is under way;
  // a history move keeps the origin and the mode, brings back the state's
  // snapshot, and notes
  // exactly when every corner lies outside; a step changes the list; Alt+Home
  // changes only the origin, and when it says so, every corner is in view.
  std::string checkwindowkey(const WindowKey& k, TControl* focus) {
    const bool dragging = Unit1::dragstate != 0 || Unit1::rulerdrag;
    const std::string busy = holding && k.waitsforholds ? keytexts::holding
                             : dragging && k.waitsfordrags ? keytexts::dragging
                                                           : "";
    PictureName picture;
    if (k.asks) {
      picture = folder.topicture(dice);
      answer = picture.path;
    }
    const long dialogsbefore = dialogs;
    const ListState before = liststate();
    const int ox = Unit1::originx, oy = Unit1::originy;
    const int em = Unit1::editmode, sc = Unit1::savedcount;
    const auto saved = Unit1::savedpoints;
    const std::string title = Form1->Caption();
    const int states = Unit1::historysize(), place = Unit1::historyposition();
    const bool markedbefore = Unit1::marksshowing();
    const bool tipup = Form1->msgtext->HintShowing();
    const std::string said = Form1->msgtext->Caption();
    Form1->msgtext->SetCaption("-");  // so that a key that did nothing shows
    sendkey(focus, k.name);
    answer.clear();  // an answer not asked for is not left for the next dialog
    const std::string m = Form1->msgtext->Caption();
    const std::string name = k.name;
    std::string head = m.substr(0, m.find_first_of(":0123456789"));
    head = head.substr(0, head.find(" the polygon"));
    if (m.find(keytexts::outside) != std::string::npos) head += " (every corner outside)";
    if (m == "-" && k.silent) head = k.asks ? "(cancelled)" : Unit1::marksshowing() ? "(marks on)" : "(marks off)";
    if (k.asks && m != "-" && Unit1::marksshowing()) head += " (marks showing)";
    ++windowkeytexts[name + (busy.empty() ? dragging || holding ? " (in a hold or drag): " : ": " : " (busy): ") + head];
    if (m == "-") {
      Form1->msgtext->SetCaption(said);
      if (!k.silent) return name + " did not answer";
    }
    const bool listsame = samestate(liststate(), before);
    const bool originsame = Unit1::originx == ox && Unit1::originy == oy;
    if (Unit1::editmode != em) return name + " changed the mode";
    // A history move brings back the snapshot of the state it goes to.
    const bool moves = k.effect == KeyEffect::history || k.effect == KeyEffect::step;
    if (!moves || m.rfind(k.went, 0) != 0) {
      if (Unit1::savedcount != sc) return name + " changed the snapshot";
      for (int i = 1; i <= sc; ++i)
        if (std::memcmp(&Unit1::savedpoints[i], &saved[i], sizeof(fpoint)) != 0)
          return name + " changed the snapshot";
    }
    if (k.effect == KeyEffect::still) {
      if (!listsame || !originsame) return name + " changed the list or the origin";
      if (Unit1::historysize() != states || Unit1::historyposition() != place)
        return name + " changed the history";
      if (m != "-" && !std::regex_match(m, k.texts)) return name + " answered '" + m + "'";
      return k.asks ? checkpicture(picture, m, dialogsbefore) : checkmarks(m, markedbefore, tipup);
    }
    if (!busy.empty()) {
      if (m != k.refused + busy) return name + " answered '" + m + "' while " + busy;
      if (!listsame || !originsame) return name + " changed the list or the origin while refused";
      return "";
    }
    if (!std::regex_match(m, k.texts) || !stepsinorder(m)) return name + " answered '" + m + "'";
    const bool went = m.rfind(k.went, 0) == 0;
    if (k.effect == KeyEffect::reduce) {
      if (!went) return listsame && originsame ? "" : name + " refused and changed the list or the origin";
      if (poly_unit::pointcount > before.count) return name + " made the list longer";
      const std::string& note = keytexts::outside;
      const bool noted = m.size() > note.size() && m.compare(m.size() - note.size(), note.size(), note) == 0;
      if (noted != everycorneroutside()) return name + " noted corners outside wrongly";
      return "";
    }
    if (k.effect == KeyEffect::view) {
      if (!listsame) return name + " changed the list";
      if (!went) return originsame ? "" : name + " refused and moved the origin";
      const std::string at = std::to_string(Unit1::originx) + ", " + std::to_string(Unit1::originy) + ":";
      if (m.find(at) == std::string::npos) return name + " named another origin than " + at;
      for (int i = 1; i <= pointcount; ++i) {
        const TPoint p = Unit1::pointtopixel(pointlist[i]);
        if (p.X < 0 || p.X > 960 || p.Y < 0 || p.Y > 800)
          return name + " left corner " + std::to_string(i) + " out of view";
      }
      return "";
    }
    if (!originsame) return name + " moved the origin";
    if (!went) return listsame ? "" : name + " refused and changed the list";
    const bool snapsame = Unit1::savedcount == sc &&
                          std::memcmp(Unit1::savedpoints.data(), saved.data(), sizeof(fpoint) * poly_unit::maxpoints) == 0;
    if (k.effect == KeyEffect::step && listsame && snapsame && Form1->Caption() == title)
      return name + " stepped to an equal state";
    const std::string& note = keytexts::outside;
    const bool noted = m.size() > note.size() && m.compare(m.size() - note.size(), note.size(), note) == 0;
    if (noted != everycorneroutside()) return name + (noted ? " noted corners outside that are not" : " did not note every corner outside");
    return "";
  }

  // F2 answered m ("-" for nothing): switched the marks when silent (unless
  // the message line's tooltip shows them anyway), or refused with none
  // showing.
  static std::string checkmarks(const std::string& m, bool before, bool tipup) {
    const bool now = Unit1::marksshowing();
    if (m == "-") return tipup || now != before ? "" : "F2 said nothing and did not switch the marks";
    return now ? "F2 found nothing to mark and marks show" : "";
  }

  // Ctrl+E asked once and answered m ("-" for nothing) for picture: the
  // answer its name must come to, and a written picture holds the drawing.
  std::string checkpicture(const PictureName& p, const std::string& m, long dialogsbefore) {
    namespace fs = std::filesystem;
    if (dialogs != dialogsbefore + 1) return "Ctrl+E did not ask for a file";
    const std::string where = " for '" + p.name + "'";
    if (p.kind == PictureAnswer::cancel)
      return m == "-" ? "" : "Ctrl+E wrote '" + m + "' for a cancelled dialog";
    if (m == "-") return "Ctrl+E did not answer" + where;
    std::error_code ec;
    switch (p.kind) {
      case PictureAnswer::png:
      case PictureAnswer::svg:
        if (m != "saved a picture of the drawing to " + p.name) return "Ctrl+E answered '" + m + "'" + where;
        return p.kind == PictureAnswer::png ? checkpng(p.path) : checksvg(p.path);
      case PictureAnswer::badname:
        if (m != "picture not saved: the file name must end in .png or .svg")
          return "Ctrl+E answered '" + m + "'" + where;
        if (p.name == "list.wkt" ? readall(p.path) != listtext : fs::exists(p.path, ec))
          return "Ctrl+E wrote to '" + p.name + "'";
        return "";
      case PictureAnswer::folder:
        if (m.rfind("save failed, the old file is unchanged: ", 0) != 0)
          return "Ctrl+E answered '" + m + "'" + where;
        return fs::is_directory(p.path, ec) ? "" : "Ctrl+E replaced the folder " + p.name;
      case PictureAnswer::missingfolder:
        if (m.rfind("save failed: ", 0) != 0) return "Ctrl+E answered '" + m + "'" + where;
        return fs::exists(folder.dir + "/none", ec) ? "Ctrl+E made a folder" : "";
      default:
        return "";
    }
  }
  // A .png holds the drawing area's size and the view layer's pixels, red
  // where they differ only while the marks show (the pointer's sprite, on
  // the screen only, is never in it).
  static std::string checkpng(const std::string& path) {
    QImage image;
    if (!image.load(QString::fromStdString(path), "PNG")) return "the .png does not decode as a PNG";
    if (image.width() != 961 || image.height() != 801)
      return "the .png is " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
             ", not the drawing area's 961x801";
    image = image.convertToFormat(QImage::Format_RGB32);
    const graphics::TBitmap& view = *Unit1::viewbmp;
    if (view.Width() != 961 || view.Height() != 801) return "the view layer is not 961x801";
    const bool marked = Unit1::marksshowing();
    const std::uint32_t red = graphics::ColorToWord(graphics::clRed);
    for (int y = 0; y < 801; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < 961; ++x) {
        const std::uint32_t got = line[x] & 0xFFFFFFu;
        const std::uint32_t want = view.Bits()[static_cast<std::size_t>(y) * 961u + static_cast<std::size_t>(x)] & 0xFFFFFFu;
        if (got != want && !(marked && got == red))
          return "the .png differs from the drawing at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
    return "";
  }
  static std::string checksvg(const std::string& path) {
    const std::string t = readall(path);
    if (t.rfind("<svg", 0) != 0 && t.rfind("<?xml", 0) != 0) return "the .svg does not start as an SVG";
    if (t.find("</svg>") == std::string::npos) return "the .svg is not closed";
    return "";
  }

  // One of the keys on a random control, nothing under way. When F2 has
  // switched the marks on, a picture often follows, so that a .png with
  // the marks in it comes up.
  void windowkey(std::ostringstream& what) {
    const WindowKey& k = anywindowkey();
    TControl* focus = anyfocus();
    what << "key " << k.name << " " << (focus ? focus->Name : std::string("form"));
    const std::string why = checkwindowkey(k, focus);
    if (fault.empty()) fault = why;
    if (!fault.empty() || std::string(k.name) != "F2" || !Unit1::marksshowing() || !dice.chance(60)) return;
    for (const WindowKey& e : windowkeys())
      if (e.asks) {
        what << ", then " << e.name;
        const std::string whye = checkwindowkey(e, focus);
        if (fault.empty()) fault = whye;
      }
  }

  // A whole polygon drawn afresh, one drag per edge, the last
  // one back onto the first vertex: its corners go round a centre in order
  // of angle, so it is mostly a valid one for the offset steps.
  void shape(std::ostringstream& what) {
    if (Unit1::editmode != 0 || pointcount > 0) {
      // Start afresh: in draw mode, on an empty drawing.
      what << "shape: click clearbtn, drawbtn; ";
      click(Form1->clearbtn);
      click(Form1->drawbtn);
    }
    // Now and then one with more corners than the list holds, so that the
    // full list and its refusal come up too.
    const bool big = dice.chance(12);
    const int cx = big ? dice.ini(40, 56) * 10 : dice.ini(25, 71) * 10;
    const int cy = big ? dice.ini(38, 42) * 10 : dice.ini(25, 55) * 10;
    const int n = big ? dice.ini(36, 46) : dice.ini(3, 8);
    std::vector<QPoint> corners;
    const double start = dice.ini(0, 359) * 3.14159265358979 / 180;
    for (int i = 0; i < n; ++i) {
      const double a = start + 2 * 3.14159265358979 * (i + dice.ini(0, 40) / 100.0) / n;
      const int r = big ? dice.ini(20, 34) * 10 : dice.ini(4, 20) * 10;
      const QPoint p(static_cast<int>(std::lround((cx + r * std::cos(a)) / 10)) * 10,
                     static_cast<int>(std::lround((cy - r * std::sin(a)) / 10)) * 10);
      if (corners.empty() || p != corners.back()) corners.push_back(p);
    }
    what << "shape: " << corners.size() << " corners around " << cx << "," << cy;
    corners.push_back(corners.front());
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
      const QPoint a = corners[i], b = corners[i + 1];
      TControl* area = Form1->PaintBox1;
      const QPoint away(a.x() < 480 ? 900 : 20, a.y() < 400 ? 760 : 20);
      const std::vector<QPoint> path = {away, a, (a + b) / 2, b};
      for (std::size_t k = 0; k < path.size(); ++k) {
        const QPoint q = path[k];
        script.push_back([this, area, q](std::ostringstream& w) {
          w << "shape: move PaintBox1 " << q.x() << "," << q.y();
          sendmove(area, q.x(), q.y(), Qt::NoModifier);
        });
        if (k == 1)
          script.push_back([this, area, q](std::ostringstream& w) {
            w << "shape: press PaintBox1 L";
            sendpress(area, q.x(), q.y(), Qt::LeftButton, Qt::NoModifier, false);
          });
      }
      script.push_back([this, area, b](std::ostringstream& w) {
        w << "shape: release PaintBox1 L";
        sendrelease(area, b.x(), b.y(), Qt::LeftButton, Qt::NoModifier);
      });
    }
    if (dice.chance(30))
      script.push_back([this](std::ostringstream& w) {
        w << "shape: click saveBtn";
        click(Form1->saveBtn);
      });
  }

  // The start of a deliberate gesture, its later events queued in script:
  // rest on an end vertex (any vertex in modify mode), press, wander, come
  // to rest on the other end or somewhere near, release. This is what
  // makes polygons grow, close and change shape often enough for the
  // offset steps to find valid ones.
  void gesture(std::ostringstream& what) {
    TControl* area = Form1->PaintBox1;
    int x = dice.ini(10, 86) * 10, y = dice.ini(10, 70) * 10;
    int from = 0;
    if (pointcount > 0) {
      from = Unit1::editmode == 0 ? (dice.chance(50) ? pointcount : 1) : dice.ini(1, pointcount);
      if (!outofreach(pointlist[from], false)) {
        const TPoint p = Unit1::pointtopixel(pointlist[from]);
        x = p.X;
        y = p.Y;
      }
    }
    const auto m = Unit1::editmode == 1 && dice.chance(30) ? Qt::KeyboardModifiers(Qt::ShiftModifier)
                                                           : Qt::KeyboardModifiers(Qt::NoModifier);
    what << "gesture: move PaintBox1 " << x << "," << y << " (vertex " << from << ")";
    sendmove(area, x, y, m);
    script.push_back([this, area, x, y](std::ostringstream& w) {
      w << "gesture: press PaintBox1 L";
      sendpress(area, x, y, Qt::LeftButton, Qt::NoModifier, false);
    });
    const int wander = dice.ini(1, 3);
    for (int i = 0; i < wander; ++i) {
      const int tx = x + dice.ini(-20, 20) * 10, ty = y + dice.ini(-20, 20) * 10;
      script.push_back([this, area, tx, ty, m](std::ostringstream& w) {
        w << "gesture: move PaintBox1 " << tx << "," << ty;
        sendmove(area, tx, ty, m);
      });
    }
    const bool toother = dice.chance(40);
    const int tx = x + dice.ini(-12, 12) * 10, ty = y + dice.ini(-12, 12) * 10;
    script.push_back([this, area, toother, tx, ty, m](std::ostringstream& w) {
      int ex = tx, ey = ty;
      // The other end, where it is now (the pointer may have moved it).
      const int other = pointcount > 0 && Unit1::hotpoint == pointcount ? 1 : pointcount;
      if (toother && other >= 1 && other <= pointcount && !outofreach(pointlist[other], false)) {
        const TPoint p = Unit1::pointtopixel(pointlist[other]);
        ex = p.X;
        ey = p.Y;
      }
      w << "gesture: move PaintBox1 " << ex << "," << ey << (toother ? " (other end)" : "");
      sendmove(area, ex, ey, m);
    });
    script.push_back([this, area](std::ostringstream& w) {
      if (!(held & Qt::LeftButton)) {
        w << "gesture: (left already up)";
        return;
      }
      w << "gesture: release PaintBox1 L";
      sendrelease(area, Unit1::mousex, Unit1::mousey, Qt::LeftButton, Qt::NoModifier);
    });
  }

  // While a button is held every pointer event goes to the control that
  // took the pointer, wherever the pointer is.
  void grabbedevent(std::ostringstream& what, bool& predicted) {
    TControl* c = grab;
    int x, y;
    pointfor(c, x, y);
    const auto m = anymods();
    switch (dice.weighted({60, 25, 6, 6, 3, 4})) {
      case 0:
        what << "move " << c->Name << " " << x << "," << y << (m ? " shift" : "");
        predicted = rulerfails(c, x, y, false);
        sendmove(c, x, y, m);
        break;
      case 1: {
        std::vector<Qt::MouseButton> down;
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton})
          if (held & b) down.push_back(b);
        const Qt::MouseButton b = down[static_cast<std::size_t>(dice.ini(0, static_cast<int>(down.size()) - 1))];
        what << "release " << c->Name << " " << x << "," << y << " " << buttonname(b);
        sendrelease(c, x, y, b, m);
        break;
      }
      case 2: {
        const Qt::MouseButton b = anybutton();
        if (held & b) {
          what << "move " << c->Name << " " << x << "," << y;
          predicted = rulerfails(c, x, y, false);
          sendmove(c, x, y, m);
          break;
        }
        what << "press " << c->Name << " " << x << "," << y << " " << buttonname(b) << " (second)";
        predicted = known(b) && rulerfails(c, x, y, true);
        sendpress(c, x, y, b, m, false);
        break;
      }
      case 3:
        keyon(pushbutton(), what);
        break;
      case 4: {  // a file key in the middle of a drag
        const FileKey k = anyfilekey();
        what << "key " << keyname(k) << " (held)";
        prepare(k, what);
        presskey(k, anyfocus());
        answer.clear();
        break;
      }
      default: {  // a window key with a button held: the history keys and Alt+Home refused in a drag
        const WindowKey& k = anywindowkey();
        TControl* focus = anyfocus();
        what << "key " << k.name << " " << (focus ? focus->Name : std::string("form")) << " (held)";
        const std::string why = checkwindowkey(k, focus);
        if (fault.empty() && !why.empty()) fault = why + " (a button held)";
        break;
      }
    }
  }

  // A press on an offset button, held for a planned number of passes.
  // While the loop runs, its own pumping delivers what the plan posts: push
  // buttons worked from the keyboard, a second pointer button pressed on
  // the same offset button (a loop inside the loop), and the release.
  void hold(std::ostringstream& what) {
    ++holds;
    const bool realclock = holds % realclockevery == 1;
    clock_unit::setclocksources(realclock ? nullptr : fakecycles, nullptr);
    TControl* button = dice.chance(50) ? Form1->SpeedButton1 : Form1->SpeedButton2;
    const Qt::MouseButton b = anybutton();
    const bool dbl = dice.chance(5);
    int x, y;
    pointfor(button, x, y);
    int last;
    if (realclock)
      last = dice.ini(1, 2);
    else
      last = dice.weighted({50, 35, 15}) == 0 ? 1 : dice.chance(70) ? dice.ini(2, 4) : dice.ini(5, 12);
    what << (dbl ? "hold(dblclick) " : "hold ") << button->Name << " " << buttonname(b) << " "
         << last << " pass(es)" << (realclock ? " real clock" : "");

    plan.clear();
    posted = 0;
    passes = 0;
    bool nested = false;
    for (int p = 0; p < last; ++p) {
      if (dice.chance(20)) {
        TControl* k = pushbutton();
        const bool space = dice.chance(50);
        what << " | key@" << p << " " << k->Name;
        plan.push_back({p, false, [this, k, space] { key(k, space ? Qt::Key_Space : Qt::Key_Return); }});
      }
      if (dice.chance(6)) {
        const FileKey k = anyfilekey();
        TControl* f = anyfocus();
        what << " | " << keyname(k) << "@" << p;
        plan.push_back({p, false, [this, k, f] {
                          std::ostringstream ignored;
                          prepare(k, ignored);
                          presskey(k, f);
                          answer.clear();
                        }});
      }
      if (dice.chance(6)) {
        const WindowKey* k = &anywindowkey();
        TControl* f = anyfocus();
        what << " | " << k->name << "@" << p;
        plan.push_back({p, false, [this, k, f] {
                          const std::string why = checkwindowkey(*k, f);
                          if (fault.empty() && !why.empty()) fault = why + " (inside a hold)";
                        }});
      }
      if (dice.chance(5)) {
        what << " | paint@" << p;
        plan.push_back({p, false, [] { Form1->Widget()->repaint(); }});
      }
      if (dice.chance(8)) {
        Qt::MouseButton second = anybutton();
        if (second == b) continue;
        what << " | press@" << p << " " << buttonname(second);
        nested = true;
        // The second button's press and its release go together: the inner
        // loop then runs one pass, and its release ends every loop.
        plan.push_back({p, false, [this, button, second, x, y] {
                          sendpress(button, x, y, second, Qt::NoModifier, false);
                        }});
        plan.push_back({p, true, [this, button, second, x, y] {
                          sendrelease(button, x, y, second, Qt::NoModifier);
                        }});
      }
    }
    plan.push_back({last, true, [this, button, b, x, y] {
                      sendrelease(button, x, y, b, Qt::NoModifier);
                    }});
    lastplannedpass = last;
    while (posted < plan.size() && plan[posted].pass == 0) post(plan[posted++].act);

    const std::size_t errorsbefore = errors.size();
    holding = true;
    sendpress(button, x, y, b, anymods(), dbl);
    holding = false;
    // Without a loop inside the loop or an error, the release after pass
    // n ends the loop after exactly n passes.
    const int want = known(b) ? last : 0;
    if (fault.empty() && !nested && errors.size() == errorsbefore && passes != want)
      fault = "the hold ran " + std::to_string(passes) + " passes for a release after pass " +
              std::to_string(want);
    // The loop ended early (an error in a pass, or a button the library
    // does not know): the buttons still come up.
    for (; posted < plan.size(); ++posted)
      if (plan[posted].isrelease) plan[posted].act();
    for (int i = 0; i < 3; ++i) pump();
    clock_unit::setclocksources(fakecycles, nullptr);
    if (fault.empty() && Unit1::repeating) fault = "repeating still set after the hold ended";
  }

  // ---- checks ----

  std::string state() const {
    std::ostringstream s;
    s << "title='" << Form1->Caption() << "' pc=" << int(pointcount) << " ds=" << int(Unit1::dragstate) << " hp=" << Unit1::hotpoint
      << " em=" << int(Unit1::editmode) << " o=" << Unit1::originx << "," << Unit1::originy
      << " sc=" << int(Unit1::savedcount) << " m=" << Unit1::mousex << "," << Unit1::mousey
      << " rd=" << Unit1::rulerdrag << " msg='" << Form1->msgtext->Caption() << "'";
    return s.str();
  }

  // What must hold after any event.
  std::string badstate() const {
    using namespace Unit1;
    if (pointcount > 40) return "pointcount above 40";
    if (savedcount > 40) return "savedcount above 40";
    if (dragstate > 2) return "dragstate outside 0..2";
    if (mouseevent > 2) return "mouseevent outside 0..2";
    if (editmode > 1) return "editmode outside 0..1";
    if (hotpoint > 40) return "hotpoint above 40";
    using layout::minorigin;
    if (originx % minorigin != 0 || originx < minorigin || originx > layout::maxoriginx)
      return "originx off its grid or limits";
    if (originy % minorigin != 0 || originy < minorigin || originy > layout::maxoriginy)
      return "originy off its grid or limits";
    if (mousex < 0 || mousex > 960 || mousey < 0 || mousey > 800) return "pointer outside the area";
    if (prevx < 0 || prevx > 960 || prevy < 0 || prevy > 800) return "previous pointer outside the area";
    if (editmode != (Form1->modifyBtn->Down() ? 1 : 0)) return "mode and mode buttons disagree";
    if (Form1->drawbtn->Down() == Form1->modifyBtn->Down()) return "both or no mode button down";
    if (held == Qt::NoButton && !holding) {
      for (const forms::TSpeedButton* b : {Form1->SpeedButton1, Form1->SpeedButton2, Form1->drawbtn, Form1->modifyBtn})
        if (b->Pressed()) return b->Name + " shown pressed with no button held";
      if (dragstate != 0) return "dragstate not 0 with no button held";
      if (rulerdrag) return "ruler drag still on with no button held";
      if (repeating) return "repeating set with no button held";
    }
    if (!knownmessage(Form1->msgtext->Caption())) return "unknown message text";
    if (Form1->Caption() != Unit1::windowtitle()) return "the title is not the file's";
    if (!caselistcases.empty()) {
      if (caselistplace < 1 || caselistplace > static_cast<int>(caselistcases.size()))
        return "the list's place outside it";
      if (!currentfile.empty()) return "a file to save to while a list is open";
    }
    return "";
  }

  // Every thousand events: the table after a fill shows the polygon, and a
  // repaint shows it on the screen.
  std::string checkshown() {
    ++checks;
    const bool far = farstate();
    const std::size_t before = errors.size();
    try {
      Unit1::filltable();
    } catch (const platform::ERangeError&) {
      if (!far) return "the table fill failed with every vertex in reach";
      return "";
    }
    const forms::TStringGrid* g = Form1->pointsgrid;
    for (int r = 1; r <= 40; ++r) {
      const bool used = r <= pointcount;
      if (g->Cells(1, r) != (used ? Unit1::coordtext(pointlist[r].x) : "") ||
          g->Cells(2, r) != (used ? Unit1::coordtext(pointlist[r].y) : ""))
        return "table row " + std::to_string(r) + " does not show vertex " + std::to_string(r);
    }
    if (g->Col() != 1 || g->Row() != 1) return "current cell not at column 1, row 1 after a fill";
    if (far) return "";
    key(Form1->repaintBtn, Qt::Key_Space);
    if (errors.size() != before) return "repaint failed with every vertex in reach";
    if (!samepixels(*Unit1::viewbmp, *Unit1::basebmp)) return "view layer differs from base after a repaint";
    if (!samepixels(Form1->PaintBox1->Surface(), *Unit1::viewbmp))
      return "screen differs from the view layer after a repaint";
    for (int i = 1; i <= pointcount; ++i) {
      const TPoint p = Unit1::pointtopixel(pointlist[i]);
      if (p.X < 0 || p.X > 960 || p.Y < 0 || p.Y > 800) continue;
      if (pixel(*Unit1::viewbmp, p.X, p.Y) != graphics::clBlack)
        return "no marker at vertex " + std::to_string(i);
    }
    return "";
  }

  void report(const std::string& why) {
    std::ostringstream s;
    s << "random input, seed " << seed << ", event " << index << ": " << why << "\n";
    s << "state: " << state() << "\nlast events:\n";
    for (const std::string& l : log) s << "  " << l << "\n";
    ADD_FAILURE() << s.str();
  }

  // One event with its oracle; false when the run must stop.
  bool step() {
    std::ostringstream what;
    bool predicted = false;
    const bool farbefore = farstate();
    const std::size_t before = errors.size();
    event(what, predicted);
    const bool far = farbefore || farstate();
    std::string newerrors;
    for (std::size_t i = before; i < errors.size(); ++i) newerrors += " [" + errors[i] + "]";
    log.push_back("#" + std::to_string(index) + " " + what.str() + " -> " + state() + newerrors);
    if (log.size() > logdepth) log.pop_front();
    if (trace) std::printf("%s\n", log.back().c_str());

    for (std::size_t i = before; i < errors.size(); ++i)
      if (errors[i] != "Range check error") fault = "an error other than the range error: " + errors[i];
    const std::size_t raised = errors.size() - before;
    rangeerrors += static_cast<long>(raised);
    if (fault.empty() && raised > 0 && !predicted && !far)
      fault = "a range error with every coordinate and vertex in reach";
    if (fault.empty() && predicted && !far && raised != 1)
      fault = "a ruler coordinate beyond 16 bits gave " + std::to_string(raised) +
              " errors instead of one range error";
    if (fault.empty()) fault = badstate();
    if (index % checkevery == 0) checkdue = true;
    if (fault.empty() && checkdue && held == Qt::NoButton) {
      checkdue = false;
      fault = checkshown();
    }
    if (!fault.empty()) {
      report(fault);
      return false;
    }
    return true;
  }

  // A drag on the drawing area in draw mode, coming from far away so that
  // the 10 pixel hysteresis takes the start point as it is.
  void drag(QPoint from, QPoint to) {
    move(Form1->PaintBox1, from.x() < 480 ? 900 : 20, from.y() < 400 ? 760 : 20);
    move(Form1->PaintBox1, from.x(), from.y());
    press(Form1->PaintBox1, from.x(), from.y());
    move(Form1->PaintBox1, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    move(Form1->PaintBox1, to.x(), to.y());
    release(Form1->PaintBox1, to.x(), to.y());
  }
};

void redrawhook() { activerun->stepredrawn(); }
void messagehook(const std::string& text) { activerun->stepreported(text); }

TEST_F(RandomInputTest, random_events_keep_the_window_consistent_and_usable) {
  const long events = static_cast<long>(envnumber("MARENDO_RANDOM_EVENTS", MARENDO_RANDOM_DEFAULT_EVENTS));
  std::printf("random input: seed %llu, %ld events\n", static_cast<unsigned long long>(seed), events);
  clock_unit::setclocksources(fakecycles, nullptr);
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  for (index = 1; index <= events && ok; ++index) ok = step();
  --index;
  ASSERT_TRUE(ok);

  // Let go of every button still held, then check once more.
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton})
    if (held & b) sendrelease(grab, 0, 0, b, Qt::NoModifier);
  ASSERT_EQ(badstate(), "") << state();
  EXPECT_EQ(folder.stray(), "") << "a file left in the folder";
  EXPECT_EQ(readall(folder.dir + "/list.wkt"), listtext) << "a save wrote over the list";  // but for its cases' lines
  const std::size_t before = errors.size();
  ASSERT_EQ(checkshown(), "") << state();
  ASSERT_EQ(errors.size(), before);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "random input: %ld events in %.1f s, %d holds, %ld steps OK, %ld refused, %ld range errors, "
      "%ld checks\n",
      index, seconds, holds, oksteps, refusedsteps, rangeerrors, checks);

  for (const auto& t : texts) std::printf("  %s: %ld\n", t.first.c_str(), t.second);
  for (const auto& k : filekeys) std::printf("  key %s: %ld\n", k.first.c_str(), k.second);
  for (const auto& k : windowkeytexts) std::printf("  key %s: %ld\n", k.first.c_str(), k.second);
  // A plain session on the real clock: clear, draw a closed square with the
  // pointer, expand it once.
  clock_unit::setclocksources(nullptr, nullptr);
  click(Form1->clearbtn);
  click(Form1->drawbtn);
  EXPECT_EQ(pointcount, 0);
  EXPECT_EQ(Form1->msgtext->Caption(), "draw polygon");
  const QPoint a(440, 360), b(520, 360), c(520, 440), d(440, 440);
  drag(a, b);
  drag(b, c);
  drag(c, d);
  drag(d, a);
  const auto world = [](QPoint p) {
    return fpoint{Unit1::pixeltoworldx(static_cast<std::int16_t>(p.x())),
                  Unit1::pixeltoworldy(static_cast<std::int16_t>(p.y()))};
  };
  const Polygon square = {world(a), world(b), world(c), world(d), world(a)};
  ASSERT_TRUE(samebits(current(), square)) << state();
  const Polygon want = enginesteps(square, true, 1, redrawhook, messagehook);
  postrelease(Form1->SpeedButton2, 27, 27);
  press(Form1->SpeedButton2, 27, 27);
  pump();
  EXPECT_TRUE(samebits(current(), want));
  // Outward by one pixel (0.025 world units) on every side.
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i + 1));
    EXPECT_NEAR(std::fabs(want[i].x - (square[0].x + square[1].x) / 2), 1.025f, 1e-5f);
    EXPECT_NEAR(std::fabs(want[i].y - (square[1].y + square[2].y) / 2), 1.025f, 1e-5f);
  }
  EXPECT_EQ(Form1->msgtext->Caption().rfind("OK  time= ", 0), 0u) << Form1->msgtext->Caption();
  EXPECT_EQ(errors.size(), before);
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(Form1->pointsgrid->Cells(1, r), Unit1::coordtext(want[static_cast<std::size_t>(r) - 1].x));
    EXPECT_EQ(Form1->pointsgrid->Cells(2, r), Unit1::coordtext(want[static_cast<std::size_t>(r) - 1].y));
  }
  EXPECT_EQ(Form1->pointsgrid->Cells(1, 6), "");
  for (const fpoint& v : want) {
    const TPoint p = Unit1::pointtopixel(v);
    EXPECT_EQ(Form1->PaintBox1->Surface().Canvas()->Pixel(p.X, p.Y), graphics::clBlack);
  }
}


// Random events from the start state, then Ctrl+Z through real key events
// until it has nothing more to undo: the point list is back at the state
// the history first found, all 40 slots and the count bit for bit. The run
// stops short of the 10,000 states the ring holds, so the start is never
// dropped.
//
// The origin is no part of the history, so Ctrl+Z refuses a state that the
// drawing cannot show at the current origin, as a paste is refused. The
// user then does what the refusal asks, and so does this test, always the
// same way:
//  - a corner of the state or of its snapshot (which comes back with it)
//    beyond the drawing's reach: the rulers move the
//    origin, to the start's origin first, then through every origin they
//    allow, row by row, until the same Ctrl+Z is taken.
// A state that no origin can show would block the way back for good. A
// hold's steps are the one way to make one (a corner carried past the
// 16-bit pixel range or the table's width); when a hold leaves the list so,
// the user takes the hold back at once with Ctrl+Z, and the next action
// drops those states ahead.
class UndoToStartTest : public RandomInputTest, public ::testing::WithParamInterface<std::uint64_t> {
 public:
  UndoToStartTest() : RandomInputTest(envnumber("MARENDO_RANDOM_SEED", GetParam())) {}

  long presses = 0;       // Ctrl+Z pressed as the user (the undo phase, the holds taken back)
  long taken = 0;         // and taken
  long refusals = 0;      // refused for a state the drawing could not show
  long originmoves = 0;   // rulers moved to show one
  long snapshotdrops = 0;
  long recoveries = 0;    // holds taken back at once

  // The origin moved with the rulers, one press and release on each strip
  // whose axis changes.
  void moveorigin(int ox, int oy) {
    ++originmoves;
    if (ox != Unit1::originx) {
      sendpress(Form1->Hbox, ox, 8, Qt::LeftButton, Qt::NoModifier, false);
      sendrelease(Form1->Hbox, ox, 8, Qt::LeftButton, Qt::NoModifier);
    }
    if (oy != Unit1::originy) {
      sendpress(Form1->Vbox, 8, oy, Qt::LeftButton, Qt::NoModifier, false);
      sendrelease(Form1->Vbox, 8, oy, Qt::LeftButton, Qt::NoModifier);
    }
  }

  // true iff the drawing maps every corner (slot 1 of an empty list) into
  // 16 bits at some origin the rulers allow, and the table takes every
  // corner: the model's own question, the snapshot left out.
  static bool showablesomewhere() {
    return model::showablesomewhere(poly_unit::currentpolygon(), poly_unit::slotpolygon{});
  }

  // Ctrl+Z once as the user presses it: again after each remedy of a
  // refusal, until it is taken or has nothing to undo. Returns what it
  // said; sets fault when it answered wrongly or stays refused.
  std::string undoonce(int startx, int starty) {
    const WindowKey& ctrlz = windowkeys().front();
    std::vector<std::pair<int, int>> origins = {{startx, starty}};
    for (int oy = layout::minorigin; oy <= layout::maxoriginy; oy += layout::minorigin)
      for (int ox = layout::minorigin; ox <= layout::maxoriginx; ox += layout::minorigin) origins.emplace_back(ox, oy);
    std::size_t tried = 0;
    for (;;) {
      ++presses;
      const std::string why = checkwindowkey(ctrlz, anyfocus());
      if (!why.empty()) {
        fault = why;
        return "";
      }
      const std::string m = Form1->msgtext->Caption();
      if (m.rfind(ctrlz.refused, 0) != 0) {
        if (m != "nothing to undo") ++taken;
        return m;
      }
      ++refusals;
      // A saved corner in the way is the state's own snapshot, which comes
      // back with it: only another origin shows it.
      if (m.find(" lies outside the drawing") != std::string::npos && tried < origins.size()) {
        moveorigin(origins[tried].first, origins[tried].second);
        ++tried;
      } else {
        fault = "Ctrl+Z stays refused: " + m;
        return "";
      }
    }
  }

  // The start: a closed outline on the pointer's grid around a random
  // centre, now and then an empty list; the slots above the count hold what
  // a longer list left there (a negative zero and a tiny single among
  // them), which every way back must bring back bit for bit. The origin is
  // set first, with the rulers.
  void makestart() {
    moveorigin(dice.ini(1, layout::maxoriginx / layout::minorigin) * layout::minorigin,
               dice.ini(1, layout::maxoriginy / layout::minorigin) * layout::minorigin);
    originmoves = 0;
    for (int i = 1; i <= poly_unit::maxpoints; ++i)
      pointlist[i] = fpoint{static_cast<float>(dice.ini(-400, 400)) * 0.025f,
                            static_cast<float>(dice.ini(-300, 300)) * 0.025f};
    pointlist[39] = fpoint{-0.0f, 1.0e-40f};
    int n = 0;
    if (!dice.chance(20)) {
      const int cx = dice.ini(25, 71) * 10, cy = dice.ini(25, 55) * 10;
      const int corners = dice.ini(3, 12);
      const double start = dice.ini(0, 359) * 3.14159265358979 / 180;
      for (int i = 0; i < corners; ++i) {
        const double a = start + 2 * 3.14159265358979 * i / corners;
        const int r = dice.ini(4, 20) * 10;
        const int px = static_cast<int>(std::lround((cx + r * std::cos(a)) / 10)) * 10;
        const int py = static_cast<int>(std::lround((cy - r * std::sin(a)) / 10)) * 10;
        pointlist[++n] = fpoint{Unit1::pixeltoworldx(static_cast<std::int16_t>(px)),
                                Unit1::pixeltoworldy(static_cast<std::int16_t>(py))};
      }
      pointlist[++n] = pointlist[1];
    }
    pointcount = static_cast<std::uint8_t>(n);
    Unit1::redrawall();
    Unit1::filltable();
  }
};

TEST_P(UndoToStartTest, ctrl_z_until_nothing_changes_returns_to_the_start_state) {
  const long events =
      static_cast<long>(envnumber("MARENDO_RANDOM_UNDO_EVENTS", MARENDO_RANDOM_DEFAULT_UNDO_EVENTS));
  // Stop short of a full ring: the largest action (a hold with loops
  // inside it) adds far fewer states than this margin.
  constexpr int statelimit = Unit1::historycapacity - 200;
  clock_unit::setclocksources(fakecycles, nullptr);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Unit1::historysize(), 0) << "the history found a state before the start";
  makestart();
  ASSERT_EQ(Unit1::historysize(), 0);
  ASSERT_TRUE(errors.empty());
  const ListState first = liststate();
  const int startx = Unit1::originx, starty = Unit1::originy;

  bool ok = true;
  for (index = 1; ok && (index <= events || !script.empty()) && Unit1::historysize() < statelimit;
       ++index) {
    ok = step();
    for (int i = 0; ok && held == Qt::NoButton && script.empty() && !showablesomewhere(); ++i) {
      ++recoveries;
      undoonce(startx, starty);
      if (fault.empty() && i == 3) fault = "Ctrl+Z did not take back the hold that left the list beyond reach";
      if (!fault.empty()) {
        report(fault);
        ok = false;
      }
    }
  }
  --index;
  ASSERT_TRUE(ok);
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton})
    if (held & b) sendrelease(grab, 0, 0, b, Qt::NoModifier);
  ASSERT_EQ(badstate(), "") << state();
  const int states = Unit1::historysize();
  ASSERT_LT(states, Unit1::historycapacity);

  // Back to the start, one Ctrl+Z at a time: each taken one goes back by a
  // whole action, so there are at most as many as states before the list's.
  const std::size_t errorsbefore = errors.size();
  const int position = Unit1::historyposition();
  std::string said;
  for (int i = 0; i <= position && said != "nothing to undo"; ++i) {
    said = undoonce(startx, starty);
    ASSERT_EQ(fault, "") << "Ctrl+Z " << presses << ": " << state();
  }
  EXPECT_EQ(said, "nothing to undo");
  EXPECT_EQ(Unit1::historyposition(), 0);
  EXPECT_TRUE(samestate(liststate(), first)) << state();
  for (std::size_t i = errorsbefore; i < errors.size(); ++i)
    EXPECT_EQ(errors[i], "Range check error") << "while the rulers moved the origin";
  EXPECT_EQ(badstate(), "") << state();
  EXPECT_EQ(checkshown(), "") << state();
  EXPECT_EQ(folder.stray(), "") << "a file left in the folder";
  EXPECT_EQ(readall(folder.dir + "/list.wkt"), listtext) << "a save wrote over the list";  // but for its cases' lines
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "undo to start: seed %llu, %ld events, %d states (%d before the list's), %d holds, %ld "
      "taken back at once; %ld Ctrl+Z (%ld taken, %ld refused), %ld origin moves, %ld snapshot "
      "drops; %.1f s\n",
      static_cast<unsigned long long>(seed), index, states, position, holds, recoveries, presses,
      taken, refusals, originmoves, snapshotdrops, seconds);
}

// Each seed its own run; MARENDO_RANDOM_SEED replays one in all of them.
// 20240611 moves the origin to take states back; 52 takes a hold
// back at once.
INSTANTIATE_TEST_SUITE_P(seeds, UndoToStartTest,
                         ::testing::Values(std::uint64_t{1}, std::uint64_t{52}, std::uint64_t{119},
                                           std::uint64_t{215}, std::uint64_t{20240611},
                                           std::uint64_t{987654321}));

}  // namespace
