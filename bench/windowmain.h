// The entry of a benchmark of the real window: the program's start-up order
// (the clock's calibration, the application, Form1 shown) on Qt's offscreen
// platform, then the registered benchmarks, then the window destroyed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "clock/clock_unit.h"
#include "window/Unit1.h"

// shown: waits until the window is on the screen; false when it never is.
template <typename Shown>
int runwindowbenchmarks(int argc, char** argv, Shown shown) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  clock_unit::initialization();
  forms::TApplication app(argc, argv);
  forms::Application->Initialize();
  forms::Application->CreateForm(Form1);
  Form1->Show();
  if (!shown()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  forms::Application->DestroyMainForm();
  return 0;
}
