// The window program's command line: marendo [FILE], marendo --help,
// marendo --version. Reading it needs no display; the file is opened once
// the window has been created.
#pragma once

#include <string>

namespace commandline {

struct options {
  enum Action {
    run,      // show the window; open file first when it is not ""
    help,     // print usage() and exit 0
    version,  // print version() and exit 0
    bad,      // print error and exit 2
  };
  Action action = run;
  std::string file;
  std::string error;  // for bad: "unknown option '--x'"
};

// --help wins over everything else, then --version; "--" ends the options,
// so a file name may start with '-'. At most one FILE.
options readoptions(int argc, const char* const* argv);

// The --help text, several lines, each ending in a newline: the usage,
// the options and every key of the window with its help line.
std::string usage();
// "marendo 1.0".
std::string version();

// After FormCreate: opens o.file, when there is one, as Ctrl+O opens a file
// (a failure is told on the message line and the window starts empty).
void openatstart(const options& o);

}  // namespace commandline
