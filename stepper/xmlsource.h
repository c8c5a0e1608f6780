// Geometry test files of XML, read as a stream with expat:
//
//   <run>
//     <case>
//       <desc>two squares</desc>
//       <a>POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))</a>
//       <b>0103000000010000000400000000...</b>
//       <test><op name="union" arg1="A" arg2="B">...</op></test>
//     </case>
//   </run>
//
// Every <a> and <b> directly in a <case> is one geometry, WKT or EWKT, or
// hex WKB or EWKB when its text is nothing but hex digits; PLACE "FILE:case
// N a" (or b), N counting the <case> elements from 1, and its desc the
// case's <desc> (blanks at its ends dropped). Everything else (<op>, the
// precision model, attributes) is not read. A refusal in a geometry's text
// is placed in the file; an element that names a file of its own (<a
// file="...">) is refused: "a geometry in another file is not read".
//
// A file badly formed or cut short ends the source with one fatal refusal
// at expat's line and column: "badly formed XML: mismatched tag", "the XML
// is cut short: unclosed token". What was read before it stands. No Qt,
// no display.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "stepper/sources.h"

namespace stepper::readers {

std::unique_ptr<source> openxml(std::istream& in, const std::string& name, const sourceoptions& o,
                                std::string first);

}  // namespace stepper::readers
