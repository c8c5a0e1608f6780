// marendo-step: the offset step without a window (see stepper/stepper.h).
#include <iostream>

#include "stepper/options.h"
#include "stepper/stepper.h"

int main(int argc, char** argv) {
  const stepper::commandline c = stepper::readoptions(argc, argv);
  if (c.action != stepper::commandline::run) return stepper::answer(c, std::cout, std::cerr);
  return stepper::run(c.o, std::cin, std::cout, std::cerr);
}
