/*
 * Turns the command line, and the "#!" lines that change settings for one geometry, into checked
 * options. readoptions lets arguments::read split the words, has take check each value and then
 * looks for conflicts between options; what it returns is either a filled options, a request for
 * help or version, or one error. answer then prints whatever such a request or error needs.
 * readdirective and applied do the same for a "#!" line, and share stepsvalue and distancevalue
 * with the command line, so both places accept the same values and word a refusal alike.
 */
#include "stepper/options.h"

#include <charconv>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

#include "platform/arguments.h"

namespace stepper {

namespace {

const char* const program = "marendo-step";

// Printed whole on bad usage and also as the head of the help text, so it ends with a newline and
// the description can follow directly.
const char* const usagetext =
    "Usage: marendo-step [--shrink | --expand] [--steps N | --until-refused] [--repeat R]\n"
    "                    [--distance D] [--jobs N] [--max-points N] [--findings]\n"
    "                    [--max-findings N] [--exact] [--svg FILE]\n"
    "                    [--report FILE.html] [--report-all] [--format F] [--rings]\n"
    "                    [--reduce] [--reduce-out FILE] [FILE ... | -]\n";

// The limits and defaults here are typed out as plain text, not built from the constants, so
// changing a constant means changing this text too.
const char* const descriptiontext =
    "Runs the polygon offset step on point lists given as WKT text, one geometry\n"
    "per line (blank lines and lines starting with '#' are skipped), or in the\n"
    "other formats of --format, read from the FILEs in turn, or from standard\n"
    "input when there is none or for '-'. Input is read line by line, any number\n"
    "of lines of any length (a line over 1 MB is read on without being held\n"
    "whole). Each geometry's lines are written before the next line is read, so\n"
    "the stepper can follow a growing file ('tail -f log | marendo-step'); into a\n"
    "regular file they are written in large pieces.\n"
    "\n"
    "  --shrink          move every edge inwards (the default)\n"
    "  --expand          move every edge outwards\n"
    "  --steps N         run N steps on each geometry, each on what the last left\n"
    "                    (default 1; 0 only prints the geometry)\n"
    "  --until-refused   step until the first refusal, at most 100000 steps\n"
    "  --repeat R        run every step R times from the same start and append the\n"
    "                    cycle-counter time of one run: min=A median=B max=C ns\n"
    "                    (the median of an even count is the lower middle one)\n"
    "  --distance D      move every edge by D world units a step, a positive\n"
    "                    decimal (default 0.025, one pixel of the window)\n"
    "  --jobs N          step N geometries at once on N threads (default 1;\n"
    "                    0 every core); the output is the same but for the times\n"
    "  --max-points N    refuse a geometry of more than N points (default 16777216)\n"
    "  --findings        after a refused step, every fault of its polygon\n"
    "  --max-findings N  list at most N findings a step, then '  finding: K more'\n"
    "                    (default 1000)\n"
    "  --exact           measure every OK step against exact arithmetic\n"
    "  --svg FILE        write a picture of every geometry's steps to FILE (SVG)\n"
    "  --report FILE     write an HTML page of every geometry, its picture and WKT\n"
    "  --report-all      give every geometry of the report its picture, not only\n"
    "                    the first 1000 refused and the first 100 OK ones\n"
    "  --format F        read every FILE as F: wkt (WKT or EWKT lines), wkb (hex\n"
    "                    WKB or EWKB lines), xml (test files of <case> elements\n"
    "                    with <a> and <b>) or caption (CAPTION: blocks of\n"
    "                    SUBJECTS, CLIPS and SUBJECTS_OPEN paths); without it\n"
    "                    each file's first bytes tell\n"
    "  --rings           step a polygon with holes, and each polygon of a\n"
    "                    multipolygon, ring by ring (PLACE ends '#ring K')\n"
    "  --reduce          shrink every refused geometry to a smallest case with the\n"
    "                    same outcome: '  reduced: N to M corners: WKT'\n"
    "  --reduce-out FILE write the reduced cases to FILE, each with a comment and\n"
    "                    a '#! OPTIONS' line that replays it\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "\n"
    "Before each geometry's lines a line '# PLACE': FILE:LINE, '-' naming standard\n"
    "input. For every step a line 'K CODE TEXT': the step K from 1, the result code\n"
    "(0 OK, 1 insufficient points, 2 polygon not closed, 3 wrong polygon,\n"
    "4 duplicate point, 5 intersecting edges, 6 polygon collapsed) and the text\n"
    "the window's message line shows; after a refused step a line '  at: WHERE';\n"
    "after the last step of a geometry the polygon as WKT. --until-refused that\n"
    "reaches its cap says '  stopped: 100000 steps, none refused'.\n"
    "\n"
    "With --findings, after the '  at:' line a line '  finding: TEXT' for every\n"
    "fault the checks meet. With --exact, each OK step's line ends with\n"
    "' exact=U@I': its largest error against the true offset in ulps of the\n"
    "polygon's scale (0.5 is as good as rounding the exact corners), U rounded up,\n"
    "at corner I; a line '  exact: TEXT' says where exact predicates decide the\n"
    "checks otherwise, and after the last step '  drift: U@I after K steps' gives\n"
    "the final polygon against the start moved by K exact steps. The SVG file and\n"
    "the report are saved when the input is done, whole or not at all. With\n"
    "--exact an OK step also says once a geometry that it is under half the single\n"
    "spacing at a corner (that corner cannot move), and names every edge that\n"
    "turned round in the step.\n"
    "\n"
    "PLACE is FILE:LINE for a line, FILE:case N a (or b) for an XML case,\n"
    "FILE:case N subject K (or clip K, open K) for a CAPTION path, each with\n"
    "'#ring K' after it with --rings. An XML case's description and an SRID\n"
    "show in the report. A line '#! OPTIONS' in a WKT file sets --expand or\n"
    "--shrink, --steps N and --distance D for the next geometry alone.\n"
    "\n"
    "A line that cannot be read (malformed, unsupported, over --max-points) is said\n"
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
// parsecount takes at most twelve digits, so a bound raised past that could not be typed. The
// refusal messages spell these bounds out as well and have to be kept in step.
constexpr long long maxrepeat = 1000000;

// The largest --distance: beyond it the corners leave what singles hold
// after a few steps.
constexpr long double maxdistance = 1000000.0L;
// The longest --distance text, so that the exact check's decimal stays small.
constexpr std::size_t maxdistancedigits = 64;

// A plain decimal: digits with at most one point among them, at least one
// digit, and an optional exponent (1e-3, 2.5E+1). No sign, no hex, no
// "inf" or "nan": the exact check reads the same text as a decimal.
bool isdecimal(const std::string& t) {
  // digits counts on both sides of the point, so "5." and ".5" pass while "." alone does not.
  std::size_t k = 0, digits = 0;
  bool point = false;
  for (; k < t.size(); ++k) {
    if (t[k] >= '0' && t[k] <= '9') {
      ++digits;
    } else if (t[k] == '.' && !point) {
      point = true;
    } else {
      // A second point also stops the scan here: "1.2.3" halts at the second '.', which is no
      // exponent letter, and is refused below.
      break;
    }
  }
  if (digits == 0) return false;
  if (k == t.size()) return true;
  if (t[k] != 'e' && t[k] != 'E') return false;
  ++k;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
  // An exponent needs at least one digit of its own, so "1e" and "1e+" are refused.
  if (k == t.size()) return false;
  for (; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  return true;
}

// --distance's value: the decimal and its nearest extended, positive and
// at most maxdistance.
bool parsedistance(const std::string& text, long double& out) {
  // The form is checked before the conversion because from_chars by itself would accept "inf" and
  // "nan", and would stop quietly at trailing text.
  if (text.size() > maxdistancedigits || !isdecimal(text)) return false;
  long double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // A well-formed decimal can still fail here: "1e9999" is beyond the type's range and comes back
  // as an error code.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  // Zero passes isdecimal and is turned away here. out is written only after every check, so a
  // refused value leaves the caller's distance as it was.
  if (!(v > 0) || v > maxdistance) return false;
  out = v;
  return true;
}

// A whole decimal count in lo..hi, digits only.
bool parsecount(const std::string& text, long long lo, long long hi, long long& out) {
  // Twelve digits give at most 999999999999, so the sum below cannot overflow and needs no check
  // of its own. Leading zeros count towards the twelve.
  if (text.empty() || text.size() > 12) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// The values --steps and --distance take, on the command line and on a
// "#!" line alike: "" or why not.
std::string stepsvalue(const std::string& value, long long& steps) {
  if (parsecount(value, 0, maxsteps, steps)) return "";
  return "--steps needs a whole number from 0 to 1000000000, not '" + value + "'";
}
std::string distancevalue(const std::string& value, long double& distance) {
  if (parsedistance(value, distance)) return "";
  return "--distance needs a positive decimal number up to 1000000, not '" + value + "'";
}

// The option's own check of its value: "" when it is good.
std::string take(const arguments::given& g, options& o, bool& shrink, bool& expand,
                 bool& steps) {
  // shrink, expand and steps record that an option was given at all, which o cannot tell: o.expand
  // holds only the last direction, and o.steps may equal its default. readoptions needs them for
  // its conflict checks. A name without a branch here falls through to "", so a new option needs a
  // branch as well as its entry in the table of known options.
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
    // An empty name has to be refused because readoptions reads an empty o.svg as the option not
    // having been given.
    if (g.value.empty()) return g.name + " needs a file name, not ''";
    (g.name == "--svg" ? o.svg : o.report) = g.value;
  } else if (g.name == "--steps") {
    const std::string why = stepsvalue(g.value, o.steps);
    if (!why.empty()) return why;
    steps = true;
  } else if (g.name == "--report-all") {
    o.reportall = true;
  } else if (g.name == "--distance") {
    const std::string why = distancevalue(g.value, o.distance);
    if (!why.empty()) return why;
    // The text is kept beside the converted number because the exact check works from the decimal
    // as typed, not from its rounded value.
    o.distancetext = g.value;
  } else if (g.name == "--jobs") {
    // 0 is let through on purpose; jobsof later turns it into the number of cores.
    if (!parsecount(g.value, 0, maxjobs, o.jobs))
      return "--jobs needs a whole number from 0 to 1024, not '" + g.value + "'";
  } else if (g.name == "--max-points") {
    // The upper bound is defaultmaxpoints itself, so the option can lower the limit but not raise
    // it past that.
    if (!parsecount(g.value, 1, defaultmaxpoints, o.maxpoints))
      return "--max-points needs a whole number from 1 to 16777216, not '" + g.value + "'";
  } else if (g.name == "--max-findings") {
    if (!parsecount(g.value, 0, maxsteps, o.maxfindings))
      return "--max-findings needs a whole number from 0 to 1000000000, not '" + g.value + "'";
  } else if (g.name == "--format") {
    o.format = formatnamed(g.value);
    if (!o.format) return "--format needs wkt, wkb, xml or caption, not '" + g.value + "'";
  } else if (g.name == "--rings") {
    o.rings = true;
  } else if (g.name == "--reduce") {
    o.reduce = true;
  } else if (g.name == "--reduce-out") {
    if (g.value.empty()) return g.name + " needs a file name, not ''";
    o.reduceout = g.value;
  } else if (g.name == "--repeat") {
    if (!parsecount(g.value, 1, maxrepeat, o.repeat))
      return "--repeat needs a whole number from 1 to 1000000, not '" + g.value + "'";
  }
  return "";
}

}  // namespace

// Every check after the first is guarded by error.empty(), so exactly one error is reported, and
// single values are judged before conflicts between options. c.o is meant for use only when the
// action is run.
commandline readoptions(int argc, const char* const* argv) {
  // The second member is null for the options whose value take does not read; for the others it
  // says what kind of value is needed.
  static const std::vector<arguments::option> known = {
      {"--shrink", nullptr},       {"--expand", nullptr},       {"--until-refused", nullptr},
      {"--steps", "a number"},     {"--repeat", "a number"},
      {"--findings", nullptr},     {"--exact", nullptr},
      {"--svg", "a file name"},    {"--report", "a file name"},
      {"--report-all", nullptr},   {"--distance", "a number"},
      {"--jobs", "a number"},      {"--max-points", "a number"},
      {"--max-findings", "a number"},
      {"--format", "a format"},    {"--rings", nullptr},
      {"--reduce", nullptr},       {"--reduce-out", "a file name"},
  };
  const arguments::commandline a = arguments::read(argc, argv, known);
  commandline c;
  // This comes before any look at a.error or the option values, so a request for help or version
  // wins over mistakes elsewhere on the line.
  if (a.help || a.version) {
    c.action = a.help ? commandline::help : commandline::version;
    return c;
  }
  // The first bad word in the order given: the reader's, or a bad value.
  bool shrink = false, expand = false, steps = false;
  std::string error;
  for (std::size_t k = 0; k < a.options.size() && error.empty(); ++k) {
    // Options from the reader's error onwards are not taken. With errorat 2, options 0 and 1 are
    // checked first: a bad value in either is reported, and only if both are good does a.error get
    // its turn below.
    if (static_cast<int>(k) == a.errorat) break;
    error = take(a.options[k], c.o, shrink, expand, steps);
  }
  if (error.empty()) error = a.error;
  if (error.empty() && shrink && expand) error = "--shrink and --expand exclude each other";
  if (error.empty() && steps && c.o.untilrefused)
    error = "--steps and --until-refused exclude each other";
  // The test for empty is needed because both names are empty when neither option is given, and
  // would compare equal.
  if (error.empty() && !c.o.svg.empty() && c.o.svg == c.o.report)
    error = "--svg and --report name the same file '" + c.o.svg + "'";
  if (error.empty() && !c.o.reduceout.empty() && !c.o.reduce)
    error = "--reduce-out needs --reduce";
  if (error.empty() && !c.o.reduceout.empty() &&
      (c.o.reduceout == c.o.svg || c.o.reduceout == c.o.report))
    error = "--reduce-out names the same file as --svg or --report '" + c.o.reduceout + "'";
  if (!error.empty()) {
    c.action = commandline::bad;
    c.error = error;
    // Drops what take had already filled in, so a bad command line does not carry half of its
    // settings along.
    c.o = options{};
    return c;
  }
  c.o.files = a.operands;
  // Standard input stands in for missing operands, so a run has at least one entry in files.
  if (c.o.files.empty()) c.o.files.push_back("-");
  return c;
}

// The text must start, after blanks, with "#!"; the caller checks that, not this function. On a
// refusal column is the 1-based start of the word at fault, and d may be partly filled, so it
// counts only when "" is returned.
std::string readdirective(std::string_view text, directive& d, int& column) {
  d = directive{};
  std::size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  k += 2;  // "#!"
  // '\r' counts as blank so that a line ending in "\r\n" does not leave it stuck to the last word.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  // The words and where each starts.
  std::vector<std::pair<std::string, int>> words;
  while (k < text.size()) {
    while (k < text.size() && blank(text[k])) ++k;
    if (k == text.size()) break;
    const std::size_t start = k;
    while (k < text.size() && !blank(text[k])) ++k;
    // In "#! --steps 3" the option starts at index 3 and the value at 11, giving columns 4 and 12.
    words.emplace_back(std::string(text.substr(start, k - start)), static_cast<int>(start) + 1);
  }
  for (std::size_t w = 0; w < words.size(); ++w) {
    const std::string& word = words[w].first;
    column = words[w].second;
    if (word == "--expand" || word == "--shrink") {
      // Repeating the same direction is accepted; only the opposite one is refused.
      if (d.expand && *d.expand != (word == "--expand"))
        return "--shrink and --expand exclude each other";
      d.expand = word == "--expand";
      continue;
    }
    if (word != "--steps" && word != "--distance")
      return "a '#!' line takes --expand, --shrink, --steps N and --distance D only, not '" +
             word + "'";
    if (w + 1 == words.size()) return word + " needs a value";
    // The next word is the value whatever it looks like, so "--steps --expand" is refused as a bad
    // number, with column moved on to "--expand".
    const std::string& value = words[++w].first;
    column = words[w].second;
    if (word == "--steps") {
      long long n = 0;
      const std::string why = stepsvalue(value, n);
      if (!why.empty()) return why;
      d.steps = n;
    } else {
      const std::string why = distancevalue(value, d.distance);
      if (!why.empty()) return why;
      d.distancetext = value;
    }
  }
  column = 0;
  return "";
}

// Works on a copy, so o stays as the command line set it for the geometries that follow.
options applied(const options& o, const directive& d) {
  options a = o;
  if (d.expand) a.expand = *d.expand;
  if (d.steps) {
    a.steps = *d.steps;
    // A step count on the line replaces --until-refused from the command line, since the two
    // exclude each other there.
    a.untilrefused = false;
  }
  // distancetext tells whether the line gave a distance at all; d.distance has no such mark, so
  // text and number are taken over together.
  if (d.distancetext) {
    a.distancetext = *d.distancetext;
    a.distance = d.distance;
  }
  return a;
}

// The result is at least 1 on every path, so it can be used directly as a thread count.
int jobsof(const options& o) {
  if (o.jobs > 0) return static_cast<int>(o.jobs);
  // The cores this process may run on (a container or taskset may give it
  // fewer than the machine has).
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call can fail, for instance when the kernel's CPU mask is larger than cpu_set_t; the count
  // then comes from the standard library.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned h = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is not known, and one thread is used then.
  return h > 0 ? static_cast<int>(h) : 1;
}

std::string helptext() { return std::string(usagetext) + descriptiontext; }

std::string versiontext() { return std::string(program) + " " + MARENDO_VERSION + "\n"; }

// For run nothing is written and 0 comes back, so it is c.action that tells the caller to go on
// with the input.
int answer(const commandline& c, std::ostream& out, std::ostream& err) {
  switch (c.action) {
    case commandline::help:
      return arguments::print(helptext(), program, out, err);
    case commandline::version:
      return arguments::print(versiontext(), program, out, err);
    case commandline::bad:
      // Only the short usage goes out with the error, with a pointer to --help for the rest; 2 is
      // the exit status the help text gives for bad usage.
      err << program << ": " << c.error << '\n'
          << usagetext << "Try 'marendo-step --help' for more.\n"
          << std::flush;
      return 2;
    case commandline::run:
      break;
  }
  return 0;
}

}  // namespace stepper
