// The window program's start, in the order it runs: the command line
// (--help, --version and bad usage need no display), the X probe (a DISPLAY
// that cannot serve the window is said at once), the clock's calibration
// (at least half a second), then the window.
#pragma once

#include <functional>
#include <iosfwd>

#include "window/commandline.h"

namespace app {

// The slow steps of the start, which a test may stand in for.
struct startsteps {
  std::function<void()> calibrate;
  // The toolkit's start, the form, the file of the command line and the
  // message loop; program is argv[0]. Its result is the exit status.
  std::function<int(const commandline::options&, const char* program)> runwindow;
};

// The steps the program takes.
startsteps programsteps();

// The exit status of the start; help, version and the one-line refusals go
// to out and err.
int startwindow(int argc, const char* const* argv, const startsteps& steps, std::ostream& out,
                std::ostream& err);

}  // namespace app
