// The window program's entry (see app/start.h for the order of its start).
#include <iostream>

#include "app/start.h"

int main(int argc, char** argv) {
  return app::startwindow(argc, argv, app::programsteps(), std::cout, std::cerr);
}
