/*
 * Turns the argument words into a commandline record and prints the answer for the actions that
 * need no stepping. arguments::read splits the words against a table of known options; take then
 * checks each option's value and stores it, and readoptions adds the rules that span several
 * options. The outcome is one action, with filled options for run and an error text for bad. A
 * caller hands the record to answer, which prints help, version or the usage error and returns the
 * exit status; for run it prints nothing and the stepping is left to the caller.
 */
#include "stepper/options.h"

#include <ostream>

#include "platform/arguments.h"

namespace stepper {

namespace {

const char* const program = "marendo-step";

// Kept apart from the description because it is printed in two places: at the top of the help, and
// alone after a usage error, where the full text would bury the error line.
const char* const usagetext =
    "Usage: marendo-step [--shrink | --expand] [--steps N | --until-refused] [--repeat R]\n"
    "                    [--findings] [--exact] [--svg FILE] [--report FILE.html]\n"
    "                    [FILE ... | -]\n";

// The limits are written out by hand here: 100000 steps is untillimit, and the default of 1 step
// is the one in options. A change to either has to be repeated in this text.
const char* const descriptiontext =
    "Runs the polygon offset step on point lists given as WKT text, one geometry\n"
    "per line (blank lines and lines starting with '#' are skipped), read from the\n"
    "FILEs in turn, or from standard input when there is none or for '-'. Input is\n"
    "read line by line, any number of lines; a line may hold at most 1 MB\n"
    "(1048576 bytes). Each geometry's lines are written before the next line is\n"
    "read, so the stepper can follow a growing file ('tail -f log | marendo-step');\n"
    "into a regular file they are written in large pieces.\n"
    "\n"
    "  --shrink          move every edge inwards (the default)\n"
    "  --expand          move every edge outwards\n"
    "  --steps N         run N steps on each geometry, each on what the last left\n"
    "                    (default 1; 0 only prints the geometry)\n"
    "  --until-refused   step until the first refusal, at most 100000 steps\n"
    "  --repeat R        run every step R times from the same start and append the\n"
    "                    cycle-counter time of one run: min=A median=B max=C ns\n"
    "                    (the median of an even count is the lower middle one)\n"
    "  --findings        after a refused step, every fault of its polygon\n"
    "  --exact           measure every OK step against exact arithmetic\n"
    "  --svg FILE        write a picture of every geometry's steps to FILE (SVG)\n"
    "  --report FILE     write an HTML page of every geometry, its picture and WKT\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "\n"
    "For every step a line 'K CODE TEXT': the step K from 1, the result code\n"
    "(0 OK, 1 insufficient points, 2 polygon not closed, 3 wrong polygon,\n"
    "4 duplicate point, 5 intersecting edges, 6 polygon collapsed) and the text\n"
    "the window's message line shows; after a refused step a line '  at: WHERE';\n"
    "after the last step of a geometry the polygon as WKT.\n"
    "\n"
    "With --findings, after the '  at:' line a line '  finding: TEXT' for every\n"
    "fault the checks meet. With --exact, each OK step's line ends with\n"
    "' exact=U@I': its largest error against the true offset in ulps of the\n"
    "polygon's scale (0.5 is as good as rounding the exact corners), U rounded up,\n"
    "at corner I; a line '  exact: TEXT' says where exact predicates decide the\n"
    "checks otherwise, and after the last step '  drift: U@I after K steps' gives\n"
    "the final polygon against the start moved by K exact steps. The SVG file and\n"
    "the report are saved when the input is done, whole or not at all.\n"
    "\n"
    "A line that cannot be read (malformed, unsupported, longer than 1 MB) is said\n"
    "on standard error as FILE:LINE:COLUMN: REASON, a file that cannot be read as\n"
    "'cannot read FILE: REASON', and the stepper goes on with the next line.\n"
    "\n"
    "Exit status: the worst of what happened: 3 an internal error (repeated runs\n"
    "of a step disagreed, or the step raised an arithmetic error; said on standard\n"
    "error), over 2 bad usage, a bad line or file, or output (also the SVG file or\n"
    "the report) that cannot be written, over 1 a step was refused, over 0 every\n"
    "step OK.\n";

// Upper bounds that keep the counts in range; more would only fill the disk.
constexpr long long maxsteps = 1000000000;
// Both bounds are also spelled out in the messages take returns, so number and message must change
// together.
constexpr long long maxrepeat = 1000000;

// A whole decimal count in lo..hi, digits only.
bool parsecount(const std::string& text, long long lo, long long hi, long long& out) {
  // Twelve digits reach at most 999999999999, so the loop below cannot overflow a long long. The
  // length counts leading zeros too: thirteen characters are refused even when their value is 1.
  if (text.empty() || text.size() > 12) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  // Written only on success; after a refusal the caller's value is as it was.
  out = v;
  return true;
}

// The option's own check of its value: "" when it is good.
std::string take(const arguments::given& g, options& o, bool& shrink, bool& expand,
                 bool& steps) {
  // Direction is stored at once, so the later of the two words decides o.expand; the separate
  // shrink and expand flags remember that both were given, which o.expand alone cannot show.
  if (g.name == "--shrink") {
    shrink = true;
    o.expand = false;
  } else if (g.name == "--expand") {
    expand = true;
    o.expand = true;
  } else if (g.name == "--until-refused") {
    o.untilrefused = true;
  } else if (g.name == "--findings") {
    o.findings = true;
  } else if (g.name == "--exact") {
    o.exact = true;
  } else if (g.name == "--svg" || g.name == "--report") {
    // An empty name in options means the output was not asked for, so accepting one here would
    // silently drop the request.
    if (g.value.empty()) return g.name + " needs a file name, not ''";
    (g.name == "--svg" ? o.svg : o.report) = g.value;
  } else if (g.name == "--steps") {
    if (!parsecount(g.value, 0, maxsteps, o.steps))
      return "--steps needs a whole number from 0 to 1000000000, not '" + g.value + "'";
    // Recorded separately because o.steps is 1 by default: an explicit "--steps 1" would otherwise
    // look like no option at all and pass beside --until-refused.
    steps = true;
  } else if (g.name == "--repeat") {
    if (!parsecount(g.value, 1, maxrepeat, o.repeat))
      return "--repeat needs a whole number from 1 to 1000000, not '" + g.value + "'";
  }
  return "";
}

}  // namespace

commandline readoptions(int argc, const char* const* argv) {
  static const std::vector<arguments::option> known = {
      {"--shrink", nullptr},       {"--expand", nullptr},       {"--until-refused", nullptr},
      {"--steps", "a number"},     {"--repeat", "a number"},
      {"--findings", nullptr},     {"--exact", nullptr},
      {"--svg", "a file name"},    {"--report", "a file name"},
  };
  const arguments::commandline a = arguments::read(argc, argv, known);
  commandline c;
  // Decided before any value is checked, so a bad count beside a help request goes unmentioned.
  if (a.help || a.version) {
    c.action = a.help ? commandline::help : commandline::version;
    return c;
  }
  // The first bad word in the order given: the reader's, or a bad value.
  bool shrink = false, expand = false, steps = false;
  std::string error;
  for (std::size_t k = 0; k < a.options.size() && error.empty(); ++k) {
    // Only options ahead of the reader's error are checked. With errorat 2, options 0 and 1 go
    // through take; a bad value in either is reported, otherwise the loop stops and the reader's
    // own error is used below.
    if (static_cast<int>(k) == a.errorat) break;
    error = take(a.options[k], c.o, shrink, expand, steps);
  }
  if (error.empty()) error = a.error;
  if (error.empty() && shrink && expand) error = "--shrink and --expand exclude each other";
  if (error.empty() && steps && c.o.untilrefused)
    error = "--steps and --until-refused exclude each other";
  // The test for a non-empty name is needed because both names are empty, and so equal, when
  // neither option is given.
  if (error.empty() && !c.o.svg.empty() && c.o.svg == c.o.report)
    error = "--svg and --report name the same file '" + c.o.svg + "'";
  if (!error.empty()) {
    c.action = commandline::bad;
    c.error = error;
    // take may have stored some options before the bad one was met; the reset keeps a half-read
    // set from reaching the caller.
    c.o = options{};
    return c;
  }
  c.o.files = a.operands;
  // Gives run at least one file to read; the help, version and bad results leave the list empty.
  if (c.o.files.empty()) c.o.files.push_back("-");
  return c;
}

std::string helptext() { return std::string(usagetext) + descriptiontext; }

std::string versiontext() { return std::string(program) + " " + MARENDO_VERSION + "\n"; }

int answer(const commandline& c, std::ostream& out, std::ostream& err) {
  switch (c.action) {
    case commandline::help:
      return arguments::print(helptext(), program, out, err);
    case commandline::version:
      return arguments::print(versiontext(), program, out, err);
    case commandline::bad:
      err << program << ": " << c.error << '\n'
          << usagetext << "Try 'marendo-step --help' for more.\n"
          << std::flush;
      return 2;
    // Returns 0 without printing, the same value a successful help gives, so the caller must look
    // at the action and not at the status to know whether to step.
    case commandline::run:
      break;
  }
  return 0;
}

}  // namespace stepper
