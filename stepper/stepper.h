// marendo-step's work: reads point lists as WKT, one geometry per line,
// runs the engine's offset step on each, and reports every step as the
// window's message line would show it, then the polygon. No Qt, no display.
#pragma once

#include <iosfwd>

#include "stepper/options.h"

namespace stepper {

// Steps every geometry of o.files in turn; "-" reads from in. Each
// geometry starts from the engine as the program starts it; each step
// works on what the previous step left, exactly as a held offset button
// does. The steps' lines and polygons go to out; input, output and
// internal errors to err, after what out has so far.
//
// Returns the exit status: 0 every step OK, 1 a step was refused, 2 a
// geometry or a file that cannot be read (the geometries before it have
// been stepped and reported, those after it are not) or output that cannot
// be written, 3 an internal error (repeated runs of a step disagreed, or
// the step raised an arithmetic error).
int run(const options& o, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace stepper
