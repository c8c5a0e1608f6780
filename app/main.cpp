// The program's entry: the start-up order made explicit. The command line is
// not read; the toolkit gets only the program's name.
#include <cstdio>
#include <string>

#include "clock/clock_unit.h"
#include "platform/display.h"
#include "platform/forms.h"
#include "window/Unit1.h"

int main(int, char** argv) {
  // Where the toolkit cannot show the window it would abort or show a black
  // one; say in one line what is wrong and what to do instead.
  std::string why;
  if (!forms::DisplayReachable(why)) {
    std::fprintf(stderr, "marendo: %s\n", why.c_str());
    return 1;
  }
  // The clock calibrates before any window exists (at least half a second).
  clock_unit::initialization();
  static int qtargc = 1;
  static char* qtargv[] = {argv[0], nullptr};
  forms::TApplication application(qtargc, qtargv);
  forms::Application->Initialize();
  forms::Application->CreateForm(Form1);
  forms::Application->Run();
  return 0;
}
