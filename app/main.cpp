// The program's entry: the start-up order made explicit. The command line
// is read first: --help and --version answer without a display; the toolkit
// gets only the program's name.
#include <cstdio>
#include <iostream>
#include <string>

#include "clock/clock_unit.h"
#include "platform/arguments.h"
#include "platform/forms.h"
#include "window/Unit1.h"
#include "window/commandline.h"

int main(int argc, char** argv) {
  const commandline::options o = commandline::readoptions(argc, argv);
  switch (o.action) {
    case commandline::options::help:
      return arguments::print(commandline::usage(), "marendo", std::cout, std::cerr);
    case commandline::options::version:
      return arguments::print(commandline::version() + "\n", "marendo", std::cout, std::cerr);
    case commandline::options::bad:
      std::fprintf(stderr, "marendo: %s\nTry 'marendo --help' for more information.\n",
                   o.error.c_str());
      return 2;
    case commandline::options::run:
      break;
  }
  // Where the toolkit cannot show the window it would abort or show a black
  // one; instead the application object's start says in one line what is
  // wrong and what to do, and ends with status 1.
  forms::WatchDisplayStart("marendo");
  // The clock calibrates before any window exists (at least half a second).
  clock_unit::initialization();
  static int qtargc = 1;
  static char* qtargv[] = {argv[0], nullptr};
  forms::TApplication application(qtargc, qtargv);
  forms::Application->Initialize();
  forms::Application->CreateForm(Form1);
  commandline::openatstart(o);
  forms::Application->Run();
  return 0;
}
