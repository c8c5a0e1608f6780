/*
 * Snapshots the point list, and drives an offset hold by listening to the window's step message.
 * While a fixture is set up, each step message passes through a hook that forwards it and, if a
 * hold is being recorded, stores the list's state. The hook and the hold share file-level
 * pointers, so one hold can be recorded at a time.
 */
#include "tests/history/history.h"

#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <cstring>

#include "window/history.h"

namespace testhistory {

namespace {

// Where the hold's message hook reports to.
HistoryTest* current = nullptr;
std::vector<ListState>* seen = nullptr;
int wanted = 0;
QWidget* heldbutton = nullptr;
// A loop that failed to end would hang the test: stop it well past the
// expected number of steps (the count then shows the fault).
constexpr int runaway = 200;

// Steps count from 1. At step k the release is only queued, so it arrives when the loop next pumps
// events, after this step is recorded.
void countingmessage(const std::string& text) {
  Unit1::stepmsg(text);
  if (!seen) return;
  seen->push_back(liststate());
  const int n = static_cast<int>(seen->size());
  if (n == wanted) {
    QWidget* w = heldbutton;
    QTimer::singleShot(0, [w] { QTest::mouseRelease(w, Qt::LeftButton); });
  }
  if (current && current->during) current->during(n);
  if (n >= runaway) Unit1::repeating = false;
}

}  // namespace

// The list is 1-based and the array 0-based: pointlist[1] goes to corners[0], pointlist[40] to
// corners[39].
ListState liststate() {
  ListState s;
  for (int i = 1; i <= poly_unit::maxpoints; ++i) s.corners[static_cast<std::size_t>(i) - 1] = poly_unit::pointlist[i];
  s.count = poly_unit::pointcount;
  return s;
}

// Comparing bytes tells 0.0 from -0.0, and leftovers in slots past the count matter too.
bool samebits(const ListState& a, const ListState& b) {
  return a.count == b.count && std::memcmp(a.corners.data(), b.corners.data(), sizeof a.corners) == 0;
}

void HistoryTest::SetUp() {
  FilesTest::SetUp();
  current = this;
  poly_unit::setwindowhooks(Unit1::redrawall, countingmessage);
}

void HistoryTest::TearDown() {
  poly_unit::setwindowhooks(Unit1::redrawall, Unit1::stepmsg);
  current = nullptr;
  seen = nullptr;
  FilesTest::TearDown();
}

void HistoryTest::keys(forms::TControl* focus, Qt::Key k, Qt::KeyboardModifiers m) {
  QWidget* w = focus ? focus->Widget() : Form1->Widget();
  Form1->Widget()->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  // A failed assertion leaves only this function: no key is sent, and the calling test runs on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  QTest::keyClick(w, k, m);
  pump();
}

void HistoryTest::paste(const std::string& text) {
  setclipboard(text);
  ctrl(Form1->clearbtn, Qt::Key_V);
}

// k must be from 1 to 200; 0 never matches a step, so no release would be queued.
std::vector<ListState> HistoryTest::hold(forms::TControl* b, int k) {
  std::vector<ListState> states;
  seen = &states;
  wanted = k;
  heldbutton = b->Widget();
  QTest::mousePress(heldbutton, Qt::LeftButton);
  // Cleared before returning, since it points at a local vector.
  seen = nullptr;
  return states;
}

void HistoryTest::expectlist(const ListState& s) {
  EXPECT_TRUE(samebits(liststate(), s)) << "count " << static_cast<int>(poly_unit::pointcount) << ", want "
                                    << s.count;
  expect_table(std::vector<fpoint>(s.corners.begin(), s.corners.begin() + s.count));
  // Redrawn: the screen shows the view layer, and a full redraw changes nothing.
  const testfiles::WindowState now = testfiles::capture();
  EXPECT_TRUE(now.screen == now.view);
  Unit1::redrawall();
  EXPECT_TRUE(testfiles::capture().base == now.base) << "the drawing was not redrawn";
}

}  // namespace testhistory
