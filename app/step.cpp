// marendo-step: the offset step without a window (see stepper/stepper.h).
#include <iostream>

#include "app/stepmain.h"

int main(int argc, char** argv) {
  // The streams keep buffers of their own, and reading does not flush the
  // output: the stepper writes each geometry's lines before it reads on
  // (so that `tail -f log | marendo-step` answers each line), except into
  // a regular file, which takes them in large pieces.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  return app::stepmain(argc, argv, std::cin, std::cout, std::cerr, 1);
}
