/*
 * Turns the parsed options into either an answer, which never gets the input stream, or a stepper
 * run whose output holding depends on outputfd.
 */
#include "app/stepmain.h"

#include <sys/stat.h>

#include <istream>
#include <ostream>

#include "stepper/options.h"
#include "stepper/stepper.h"

namespace app {

int stepmain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err, int outputfd) {
  const stepper::commandline c = stepper::readoptions(argc, argv);
  if (c.action != stepper::commandline::run) return stepper::answer(c, out, err);
  stepper::options o = c.o;
  struct stat st {};
  // The order matters: -1 skips fstat, and a failed fstat leaves holdoutput false before st is
  // looked at.
  o.holdoutput = outputfd >= 0 && ::fstat(outputfd, &st) == 0 && S_ISREG(st.st_mode);
  return stepper::run(o, in, out, err);
}

}  // namespace app
