#include "app/start.h"

#include <ostream>
#include <string>

#include "clock/clock_unit.h"
#include "platform/arguments.h"
#include "platform/display.h"
#include "platform/forms.h"
#include "window/Unit1.h"

namespace app {

startsteps programsteps() {
  startsteps s;
  s.calibrate = [] { clock_unit::initialization(); };
  s.runwindow = [](const commandline::options& o, const char* program) {
    // Where the toolkit cannot show the window it would abort or show a
    // black one; instead the application object's start says in one line
    // what is wrong and what to do, and ends with status 1.
    forms::WatchDisplayStart("marendo");
    // The toolkit gets only the program's name.
    static int qtargc = 1;
    static char* qtargv[] = {const_cast<char*>(program), nullptr};
    forms::TApplication application(qtargc, qtargv);
    forms::Application->Initialize();
    forms::Application->CreateForm(Form1);
    commandline::openatstart(o);
    forms::Application->Run();
    return 0;
  };
  return s;
}

int startwindow(int argc, const char* const* argv, const startsteps& steps, std::ostream& out,
                std::ostream& err) {
  const commandline::options o = commandline::readoptions(argc, argv);
  switch (o.action) {
    case commandline::options::help:
      return arguments::print(commandline::usage(), "marendo", out, err);
    case commandline::options::version:
      return arguments::print(commandline::version() + "\n", "marendo", out, err);
    case commandline::options::bad:
      err << "marendo: " << o.error << "\nTry 'marendo --help' for more information.\n";
      err.flush();
      return 2;
    case commandline::options::run:
      break;
  }
  // X alone and DISPLAY cannot serve: said before the half second of the
  // calibration. Where the toolkit may choose another platform, its start
  // decides (see WatchDisplayStart).
  const std::string xfault = forms::xrefusal();
  if (!xfault.empty()) {
    err << "marendo: " << xfault << "\n";
    err.flush();
    return 1;
  }
  // The clock calibrates before any window exists.
  steps.calibrate();
  return steps.runwindow(o, argv[0]);
}

}  // namespace app
