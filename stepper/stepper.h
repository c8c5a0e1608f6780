// marendo-step's work: reads point lists as WKT, one geometry per line, or
// in the other formats of sources.h, runs the engine's offset step on each, and reports every step as the
// window's message line would show it, then the polygon. No Qt, no display.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <vector>

#include "stepper/observer.h"
#include "stepper/options.h"

namespace stepper {

// The longest input line a worker takes as text, 1 MiB; a longer one is read
// on by the streaming WKT reader as it comes, its points held and never the
// whole line, and refused only past --max-points.
constexpr std::size_t maxlinebytes = 1024 * 1024;

// Steps every geometry of o.files in turn, reading each line by line; "-"
// reads from in. Each geometry starts from the engine as the program starts
// it; each step works on what the previous step left, exactly as a held
// offset button does. The steps' lines and polygons go to out, each
// geometry's flushed before the next line is read unless o.holdoutput; the
// errors go to err, after what out has so far.
//
// A line that cannot be read (malformed, unsupported, more points than
// --max-points) is said on err as FILE:LINE:COLUMN: REASON, a file that
// cannot be opened or read as "cannot read FILE: REASON", and the stepping
// goes on with the next line or file. A geometry whose step gives an internal
// error ends there (its polygon is not written) and the next one is read.
// Only output that cannot be written ends the run early.
//
// Returns the exit status, the worst of what happened: 3 an internal error
// (repeated runs of a step disagreed, or the step raised an arithmetic
// error), over 2 a bad line, a file that cannot be read, output that cannot
// be written or an observer's failure, over 1 a refused step, over 0 every
// step OK.
//
// The observers hear of every geometry, step and refused line in order
// (see observer.h); they are not owned.
int run(const options& o, std::istream& in, std::ostream& out, std::ostream& err,
        const std::vector<observer*>& observers = {});

}  // namespace stepper
