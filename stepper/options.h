// marendo-step's command line: what to step and how. Reading it touches no
// input and needs neither Qt nor a display.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stepper/sources.h"

namespace stepper {

// The most steps --until-refused runs on one geometry.
constexpr long long untillimit = 100000;

// The most points a geometry may have by default (--max-points): 2^24.
constexpr long long defaultmaxpoints = cases::stepperpoints;
// The most "  finding:" lines a step lists by default (--max-findings).
constexpr long long defaultmaxfindings = 1000;
// The most jobs --jobs takes; every core is --jobs 0.
constexpr long long maxjobs = 1024;
// The step distance when --distance is not given: one pixel, 1/40 of a
// world unit, as the decimal the exact check reads and the engine's own
// nearest extended to it.
constexpr const char* defaultdistancetext = "0.025";
constexpr long double defaultdistance = 0.025L;

struct options {
  bool expand = false;       // --expand; the default is --shrink
  long long steps = 1;       // --steps N
  bool untilrefused = false; // --until-refused: up to untillimit steps
  long long repeat = 0;      // --repeat R; 0: not timed
  std::vector<std::string> files;  // in order; "-" is standard input; never empty
  // Not a word of the command line: main sets it when standard output is a
  // regular file, where nobody waits for each geometry's lines; the output
  // is then written in large pieces instead of after every geometry.
  bool holdoutput = false;
  bool findings = false;        // --findings: every fault after a refused step
  bool exact = false;           // --exact: each OK step against the true offset
  std::string svg = "";         // --svg FILE; "" when not asked for
  std::string report = "";      // --report FILE; "" when not asked for
  long long jobs = 1;           // --jobs N; 0 asks for every core
  // --distance D: the text as given, which the exact check reads as the
  // exact decimal, and the engine's distance, the nearest extended to it.
  std::string distancetext = defaultdistancetext;
  long double distance = defaultdistance;
  long long maxpoints = defaultmaxpoints;      // --max-points N
  long long maxfindings = defaultmaxfindings;  // --max-findings N
  bool reportall = false;       // --report-all: every geometry gets its picture row
  // --format F: every file read as F; unset, each file's first bytes tell.
  std::optional<inputformat> format = std::nullopt;
  bool rings = false;           // --rings: polygons with holes and multipolygons ring by ring
  bool reduce = false;          // --reduce: every refused geometry shrunk to a smallest case
  std::string reduceout = "";   // --reduce-out FILE: the reduced cases as a file that replays them
};

// What a "#! OPTIONS" line of a WKT file sets for the geometry after it:
// the way, the steps and the distance, each only when given.
struct directive {
  std::optional<bool> expand;
  std::optional<long long> steps;
  std::optional<std::string> distancetext;
  long double distance = defaultdistance;
};

// The options of a "#!" line (text is the whole line, "#!" included).
// Only --expand, --shrink, --steps N and --distance D are allowed. "" when
// good, else why, and column (1-based, in text) is where the bad word starts.
std::string readdirective(std::string_view text, directive& d, int& column);

// o with d's settings in place of its own.
options applied(const options& o, const directive& d);

// The jobs a run uses: o.jobs, or for 0 the cores this process may run on.
int jobsof(const options& o);

struct commandline {
  enum Action {
    run,      // step: run(o, ...)
    help,     // print helptext() and exit 0
    version,  // print versiontext() and exit 0
    bad,      // print error with the usage and exit 2
  };
  Action action = run;
  options o;
  std::string error;  // for bad: "unknown option '--x'"
};

// -h or --help wins over everything else, then --version; otherwise the
// first bad word in order, then options that exclude each other, are bad
// usage. Without FILE, standard input is read.
commandline readoptions(int argc, const char* const* argv);

// The --help text: the usage lines and what every option does.
std::string helptext();
// "marendo-step 1.0\n".
std::string versiontext();

// For any action but run: prints what it asks for and returns the exit
// status: the help or version on out (0; 1 with a line on err when out
// cannot be written), or the usage error on err (2).
int answer(const commandline& c, std::ostream& out, std::ostream& err);

}  // namespace stepper
