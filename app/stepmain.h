// marendo-step's entry (see stepper/stepper.h): the options, then the answer
// to --help, --version or bad usage, or the run over the given streams.
#pragma once

#include <iosfwd>

namespace app {

// The exit status. outputfd is the descriptor out writes to: into a regular
// file the lines are written in large pieces, else each geometry's lines go
// out before the next input line is read. -1: not a file.
int stepmain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err, int outputfd);

}  // namespace app
