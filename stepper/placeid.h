// The SVG id and the report's anchor of a geometry, derived from its PLACE
// by one fixed rule, so that a picture and its row can be found from what
// the stepper prints:
//
//   "cases.wkt:12"                      line-12      (a WKT line, as always)
//   "cases.wkt:12#ring 2"               line-12-ring-2
//   "cases.xml:case 3 a"                cases-xml-case-3-a
//   "offsets.txt:case 2 subject 1"      offsets-txt-case-2-subject-1
//   "my-tests.xml:case 1 b#ring 3"      my_2dtests-xml-case-1-b-ring-3
//
// In the file's name letters and digits stay, '.' becomes '-' and every
// other byte '_' and its two hex digits (lower case); a name that would
// start with a digit or '-' (or be empty) gets "_z" before it. The rest of the PLACE
// (after its last ':') has a fixed grammar and is written with '-' for its
// blanks and its '#'. So two PLACEs of this form give two ids, and every id
// is a valid XML name (an SVG id, an HTML anchor). Line ids do not name
// their file: where several files meet, the caller tells them apart as it
// always has ("f2-line-12"). A PLACE of no known form is escaped whole
// after "_-", which no other id starts with. No Qt, no display.
#pragma once

#include <string>
#include <string_view>

namespace stepper {

std::string placeid(std::string_view place);

}  // namespace stepper
