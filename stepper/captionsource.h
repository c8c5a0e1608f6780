// An offsetting library's test text: blocks that begin "CAPTION:" and hold
// sections of paths, one path per line as x,y integer pairs separated by
// blanks or commas:
//
//   CAPTION: 1. a square and its clip
//   CLIPTYPE: INTERSECTION
//   SUBJECTS
//   0,0, 100,0, 100,100, 0,100
//   CLIPS
//   50,50 150,50 150,150 50,150
//   SUBJECTS_OPEN
//   0,0, 10,20, 30,20
//
// SUBJECTS and CLIPS hold closed paths: each is closed as a POLYGON is read
// (its first point again as its last, unless it already ends there) and
// needs at least 3 points. SUBJECTS_OPEN holds open paths of at least 2
// points, stepped as open lists. PLACEs are "FILE:case N subject K", "clip
// K" and "open K": N counts the blocks from 1, K the paths of that kind in
// the block. Every geometry's desc is the text after "CAPTION:".
//
// Other "WORD: value" lines (CLIPTYPE, FILLRULE, SOL_AREA ...) are the
// block's settings and end a section; they are not read. Refused, each with
// its position, and the reading goes on with the next line:
//   "expected an integer"                 (a byte that is not a digit, sign,
//                                          blank or comma)
//   "a coordinate pair is missing its y"  (an odd count of numbers)
//   "number too large for a single"
//   "a closed path needs at least 3 points", "an open path needs at least 2 points"
//   "the point list holds at most N points"
//   "unknown section 'CLIPS_OPEN'"        (its paths are refused with it)
//   "a path outside a SUBJECTS, CLIPS or SUBJECTS_OPEN section"
//   "expected a CAPTION: line"            (text before the first block)
//   "the block holds no subject paths"    (neither SUBJECTS nor SUBJECTS_OPEN
//                                          has a path; at its CAPTION line,
//                                          said when the block ends)
// No Qt, no display.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "stepper/sources.h"

namespace stepper::readers {

std::unique_ptr<source> opencaption(std::istream& in, const std::string& name, const sourceoptions& o,
                                    std::string first);

}  // namespace stepper::readers
