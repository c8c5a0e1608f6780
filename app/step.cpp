// marendo-step: the offset step without a window (see stepper/stepper.h).
#include <sys/stat.h>

#include <iostream>

#include "stepper/options.h"
#include "stepper/stepper.h"

int main(int argc, char** argv) {
  const stepper::commandline c = stepper::readoptions(argc, argv);
  if (c.action != stepper::commandline::run) return stepper::answer(c, std::cout, std::cerr);
  // The streams keep buffers of their own, and reading does not flush the
  // output: the stepper writes each geometry's lines before it reads on
  // (so that `tail -f log | marendo-step` answers each line), except into
  // a regular file, which takes them in large pieces.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  stepper::options o = c.o;
  struct stat st {};
  o.holdoutput = ::fstat(1, &st) == 0 && S_ISREG(st.st_mode);
  return stepper::run(o, std::cin, std::cout, std::cerr);
}
