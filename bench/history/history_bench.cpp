// The history's cost where a user waits for it, in the real window:
//   undo      Ctrl+Z of a 1,000-step hold (back to the polygon before it),
//             through a real key event on the window, up to the drawing and
//             the table rewritten and the screen updated; median and worst
//             of 50, against the 5 ms goal;
//   redo      Ctrl+Shift+Z forward over the same hold;
//   step      Alt+Left, one state back;
//   record    the history's part of one step of a hold: the two change
//             points around the step, without the step itself;
//   memory    the bytes the ring of 10,000 states takes, each state with its
//             snapshot, against the 8 MB goal (the resident growth from
//             filling it says the same).
// The hold is recorded through the same change points the hold loop uses,
// without its 70 ms waits. The polygon is the hold loop benchmark's: a
// regular 39-gon of radius 6 and its closing copy, which 1,000 steps grow to
// radius 31 (mostly outside the drawing area, still drawable).
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "clock/clock_unit.h"
#include "window/Unit1.h"
#include "window/history.h"

namespace {

using poly_unit::pointcount;
using poly_unit::pointlist;

constexpr int sides = 39;
constexpr double radius = 6.0;
constexpr int holdsteps = 1000;
constexpr int rounds = 50;

double wallms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void loadpolygon() {
  for (int k = 0; k < sides; ++k) {
    const double a = 2.0 * M_PI * k / sides;
    pointlist[k + 1] = {static_cast<float>(radius * std::cos(a)),
                        static_cast<float>(radius * std::sin(a))};
  }
  pointlist[sides + 1] = pointlist[1];
  pointcount = sides + 1;
}

// A paste-like start, then a 1,000-step expand hold, as the loop records it.
void recordhold() {
  Unit1::historyreset();
  Unit1::historybefore();
  loadpolygon();
  Unit1::historyafter(Unit1::historykind::paste);
  Unit1::redrawall();
  Unit1::filltable();
  Unit1::historyhold h(true);
  for (int i = 0; i < holdsteps; ++i) {
    Unit1::historyhold::step s(h);
    poly_unit::offsetpolygon(true);
  }
  Unit1::redrawall();
  Unit1::filltable();
}

// Milliseconds from a key press on the window to its handling and the
// message pumping that puts the result on the screen.
double timedkey(Qt::Key k, Qt::KeyboardModifiers m) {
  QWidget* w = Form1->clearbtn->Widget();
  const double t0 = wallms();
  QTest::keyClick(w, k, m);
  forms::Application->ProcessMessages();
  return wallms() - t0;
}

void report(const char* what, const std::vector<double>& ms, double goal) {
  const double worst = *std::max_element(ms.begin(), ms.end());
  std::printf("%-8s median %.3f ms, worst %.3f ms of %zu", what, median(ms), worst, ms.size());
  if (goal > 0) std::printf(", goal %.1f ms: ratio %.3f", goal, median(ms) / goal);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  clock_unit::initialization();
  forms::TApplication app(argc, argv);
  forms::Application->Initialize();
  forms::Application->CreateForm(Form1);
  Form1->Show();
  Form1->Widget()->activateWindow();
  if (!QTest::qWaitForWindowActive(Form1->Widget())) return 1;
  std::printf("platform %s\n", QGuiApplication::platformName().toUtf8().constData());

  poly_unit::setwindowhooks(nullptr, nullptr);  // the steps' own redraws are not timed here
  recordhold();
  poly_unit::setwindowhooks(Unit1::redrawall, Unit1::stepmsg);
  std::printf("recorded %d states; Ctrl+Z says \"", Unit1::historysize());
  timedkey(Qt::Key_Z, Qt::ControlModifier);
  std::printf("%s\"\n", Form1->msgtext->Caption().c_str());
  timedkey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);

  std::vector<double> undo, redo, step;
  for (int r = 0; r < rounds; ++r) {
    undo.push_back(timedkey(Qt::Key_Z, Qt::ControlModifier));
    if (pointcount != sides + 1 || Unit1::historyposition() != 1) std::printf("  !! undo went elsewhere\n");
    redo.push_back(timedkey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    step.push_back(timedkey(Qt::Key_Left, Qt::AltModifier));
    timedkey(Qt::Key_Right, Qt::AltModifier);
  }
  report("undo", undo, 5.0);
  report("redo", redo, 5.0);
  report("step", step, 0);

  // The change points alone, around a step that changes nothing.
  std::vector<double> record;
  poly_unit::setwindowhooks(nullptr, nullptr);
  {
    Unit1::historyhold h(true);
    constexpr int n = 100000;
    const double t0 = wallms();
    for (int i = 0; i < n; ++i) {
      Unit1::historyhold::step s(h);
      pointlist[1].x = static_cast<float>(i & 1);  // a change each time: a state each time
    }
    std::printf("record   %.3f us a step (%d steps, ring of %d states)\n", (wallms() - t0) * 1e3 / n, n,
                Unit1::historysize());
  }
  const double mb = static_cast<double>(Unit1::historybytes()) / (1024.0 * 1024.0);
  std::printf("memory   %.2f MB for %d states with their snapshots, goal 8 MB: ratio %.3f\n", mb,
              Unit1::historycapacity, mb / 8.0);
  forms::Application->DestroyMainForm();
  return 0;
}
