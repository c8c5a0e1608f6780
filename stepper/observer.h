// What the stepper tells about each geometry while it steps it, for the
// reporters that follow its text output (pictures, a report, checks). The
// calls come in input order, each after the text of its event has been
// composed and before that text is written, so that an observer may add to
// it; a line an observer adds ends with '\n'. Everything an observer needs
// of a step comes in its stepinfo: an observer never reads the engine.
#pragma once

#include <string>
#include <vector>

#include "engine/findings.h"
#include "engine/poly_unit.h"
#include "engine/polygon.h"

namespace stepper {

// A point list as the engine holds it, copied out of the engine: any
// number of corners, the closing copy counted.
using polygon = poly_unit::cornerlist;

// Where a geometry or a refused line is in the input.
struct place {
  int file = 0;          // the file's place among the FILEs, 1-based
  std::string name;      // the file as given; "-" is standard input
  long long line = 0;    // 1-based
  // The PLACE when it is not FILE:LINE ("a.xml:case 3 a", "a.wkt:2#ring 1"),
  // as the reader named it; "" for a WKT line.
  std::string label;
  // What the reader knew of the geometry besides: "desc: TEXT", "SRID=n",
  // both with "; " between; "" when nothing.
  std::string about;
};

// "-:3", "a.wkt:12", "a.xml:case 3 a": where a geometry came from, as its
// "# PLACE" line, the error lines and the pictures name it.
inline std::string placetext(const place& at) {
  return at.label.empty() ? at.name + ":" + std::to_string(at.line) : at.label;
}

struct stepinfo {
  long long k = 0;         // the step, from 1
  int code = 0;            // the result code, 0 OK .. 6
  std::string text;        // the message line's text: "OK  time= 3 usecs", "wrong polygon"
  std::string where;       // after a refusal what the "  at: " line says; else ""
  long long usecs = -1;    // the time the text shows; -1 for a refused step
  // The step's cycles in nanoseconds, measured around the engine's step
  // (the median of --repeat's runs); -1 when not measured.
  long long ns = -1;
  bool timed = false;      // with --repeat: the times of one run, in nanoseconds
  long long minns = 0;
  long long medianns = 0;
  long long maxns = 0;
  polygon before;          // the point list the step worked on
  polygon after;           // what it left: the same list after a refusal
  // Code 5: the two edges the check found meeting (1-based); else 0.
  int first = 0;
  int second = 0;
  // Code 6: the corners as the step had moved them before it undid the move.
  bool collapsed = false;
  polygon moved;
  bool expand = false;     // the way the step moved
};

// The faults of the polygon a refused step worked on, and of the collapse
// when it collapsed, in the order the checks meet them: at most cap listed
// (0: none), the rest counted; empty after OK.
poly_unit::findinglist stepfindings(const stepinfo& s, std::uint64_t cap);

class observer {
 public:
  virtual ~observer() = default;

  // A geometry read, before its first step.
  virtual void start(const place& at, const polygon& start) {
    (void)at;
    (void)start;
  }
  // A step done. Its text is "K CODE TEXT" + line + "\n", then after a
  // refusal "  at: WHERE\n", then more. An observer may append to line
  // (" exact=0.50@3") and to more (whole lines).
  virtual void step(const place& at, const stepinfo& s, std::string& line, std::string& more) {
    (void)at;
    (void)s;
    (void)line;
    (void)more;
  }
  // The geometry's last step done: more comes before the final polygon's
  // WKT line. complete is false when an internal error ended the geometry:
  // its polygon is then not written.
  virtual void end(const place& at, const polygon& final, bool complete, std::string& more) {
    (void)at;
    (void)final;
    (void)complete;
    (void)more;
  }
  // A line or a file that is not stepped; the reason as standard error says
  // it, without the position (column 0 for a file that cannot be read).
  virtual void refused(const place& at, int column, const std::string& reason) {
    (void)at;
    (void)column;
    (void)reason;
  }
  // The input is done: "" or why the observer's own output failed (said on
  // standard error; the exit status is then at least 2).
  virtual std::string finish() { return ""; }
};

}  // namespace stepper
