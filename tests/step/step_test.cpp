// marendo-step: its module run in this process (the options, the reading,
// the stepping and the report) against literal expected outputs, and the
// built program itself, started with a clean environment (no DISPLAY): its
// standard output, error and exit status.
//
// The expected outputs were computed once with the program, read against
// the geometry (each offset moves every edge by 0.025 per step; the corners
// of the unit square after k shrinks are at 0.025 k, rounded to singles on
// every step) and pasted here; step times read as "time= T usecs".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "app/stepmain.h"
#include "cases/wkt.h"
#include "clock/clock_unit.h"
#include "stepper/options.h"
#include "stepper/stepper.h"
#include "tests/support/process.h"
#include "tests/support/tempfolder.h"

namespace {

// What a run gives: of the built program, or of the module in this process.
using run_result = testsupport::runresult;

class marendo_step : public testsupport::TempFolderTest {};

// Runs the built program with args, input on standard input, and an
// environment of PATH alone (no DISPLAY, no locale; a sanitizer build's
// settings pass through); stdout may be sent elsewhere (such as /dev/full).
run_result program(const std::vector<std::string>& args, const std::string& input = "",
                   const std::string& stdoutpath = "") {
  std::vector<std::string> argv = {STEP_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::runoptions o;
  o.input = input;
  o.stdoutpath = stdoutpath;
  return testsupport::run(argv, o);
}

// Step times vary: every "time= N usecs" reads as "time= T usecs".
std::string notimes(const std::string& text) {
  static const std::regex time("time= [0-9]+ usecs");
  return std::regex_replace(text, time, "time= T usecs");
}

// Splits at line ends and drops them. A last line without its end still counts, and a line end at
// the very end adds no empty entry. The tests below that count and index output lines rest on
// this.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) out.push_back(l);
  return out;
}

// The words of args as argv (pointing into args, which must outlive it).
std::vector<const char*> argvof(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"marendo-step"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return argv;
}

// The stepper in this process: the program's own entry, with input as
// standard input and the output not a file.
run_result step(const std::vector<std::string>& args, const std::string& input = "") {
  const std::vector<const char*> argv = argvof(args);
  std::istringstream in(input);
  std::ostringstream out, err;
  run_result r;
  r.status = app::stepmain(static_cast<int>(argv.size()) - 1, argv.data(), in, out, err, -1);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// The line before each geometry's lines: "# -:3" for standard input's line 3.
std::string at(int line, const std::string& file = "-") {
  return "# " + file + ":" + std::to_string(line) + "\n";
}

// "1 0 OK  time= T usecs" ... up to step n: the lines of n good steps.
std::string good(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) s += std::to_string(k) + " 0 OK  time= T usecs\n";
  return s;
}

// The inputs carry no line end, so a test can place them last in the input or add the line end
// itself. squareonce and bowtiesteps are output and do end their lines.
const char* const square = "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))";
// The exact corners, 0.025 and 0.975, are not singles; the digits are those of the nearest singles
// written out in full, 0.975 becoming 16357786 / 2^24.
const char* const squareonce =
    "POLYGON ((0.02500000037252903 0.02500000037252903, 0.9750000238418579 0.02500000037252903, "
    "0.9750000238418579 0.9750000238418579, 0.02500000037252903 0.9750000238418579, "
    "0.02500000037252903 0.02500000037252903))\n";
const char* const lshape = "POLYGON ((0 0, 4 0, 4 1, 1 1, 1 4, 0 4, 0 0))";
const char* const bowtie = "POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))";
const char* const bowtiesteps =
    "1 5 intersecting edges\n"
    "  at: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)\n";

TEST_F(marendo_step, known_engine_results_bit_for_bit) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string output;  // times as T; after the place of the first geometry, line 1
    int status;
  };
  const std::string collapsed =
      "  at: the shrunk polygon collapsed: its signed area came out -6.258486022758802e-07\n";
  // The arms are 0.5 wide and lose 0.025 on each side, 0.05 a step, so the tenth step would bring
  // them to nothing: nine steps are good. Steps 10 to 40 are refused with one and the same area,
  // because each starts again from the polygon of step 9, whose arms run from 0.225 to 0.275.
  std::string thinl = good(9);
  for (int k = 10; k <= 40; ++k) thinl += std::to_string(k) + " 6 polygon collapsed\n" + collapsed;
  // Fifteen steps move each edge by 0.375. The concave L shows it at both kinds of corner: the far
  // edge goes from 4 to 3.625, and the inner edge from 1 to 0.625, into the body of the polygon.
  // The growing triangle's sharp corner goes from 2 to 2 + 0.375 * (1 + sqrt 2), about 2.9053. The
  // case without steps prints numbers in their plain form, "1e0" as 1 and "-0.0" as -0, and a
  // two-point line passes there because the checks belong to the steps.
  const Case cases_[] = {
      {"unit square shrinks by default", {}, square, good(1) + squareonce, 0},
      {"clockwise unit square expands", {"--expand"}, "polygon ((0 0, 0 1, 1 1, 1 0, 0 0))\n",
       good(1) +
           "POLYGON ((-0.02500000037252903 -0.02500000037252903, "
           "-0.02500000037252903 1.024999976158142, 1.024999976158142 1.024999976158142, "
           "1.024999976158142 -0.02500000037252903, -0.02500000037252903 -0.02500000037252903))\n",
       0},
      {"a corner on a straight run moves straight out", {"--expand"},
       "POLYGON ((0 0, 1 0, 2 0, 2 2, 0 2, 0 0))",
       good(1) + "POLYGON ((-0.02500000037252903 -0.02500000037252903, 1 -0.02500000037252903, "
                 "2.0250000953674316 -0.02500000037252903, 2.0250000953674316 2.0250000953674316, "
                 "-0.02500000037252903 2.0250000953674316, "
                 "-0.02500000037252903 -0.02500000037252903))\n",
       0},
      {"a closed line is the same polygon", {"--shrink"}, "LINESTRING (0 0, 1 0, 1 1, 0 1, 0 0)",
       good(1) + squareonce, 0},
      {"no steps prints the polygon as read", {"--steps", "0"}, "linestring (1e0 +2, .5 -0.0)",
       "LINESTRING (1 2, 0.5 -0)\n", 0},
      {"triangle grows", {"--expand", "--steps", "15"}, "POLYGON ((0 0, 2 0, 0 2, 0 0))",
       good(15) + "POLYGON ((-0.3750000596046448 -0.3750000596046448, "
                  "2.9053313732147217 -0.3750000596046448, "
                  "-0.3750000596046448 2.905332088470459, "
                  "-0.3750000596046448 -0.3750000596046448))\n",
       0},
      {"concave L shrinks", {"--shrink", "--steps=15"}, lshape,
       good(15) + "POLYGON ((0.3750000596046448 0.3750000596046448, "
                  "3.6249985694885254 0.3750000596046448, 3.6249985694885254 0.6250003576278687, "
                  "0.6250003576278687 0.6250003576278687, 0.6250003576278687 3.6249985694885254, "
                  "0.3750000596046448 3.6249985694885254, "
                  "0.3750000596046448 0.3750000596046448))\n",
       0},
      {"clockwise pentagon grows", {"--expand", "--steps", "15"},
       "POLYGON ((0 0, -0.5 1.5, 1 2.5, 2.5 1.5, 2 0, 0 0))",
       good(15) + "POLYGON ((-0.27028465270996094 -0.3750000596046448, "
                  "-0.9463314414024353 1.6531399488449097, 1 2.950693368911743, "
                  "2.946333885192871 1.6531398296356201, 2.270284652709961 -0.3750000596046448, "
                  "-0.27028465270996094 -0.3750000596046448))\n",
       0},
      {"thin L shrinks until it collapses, then stays", {"--steps", "40"},
       "POLYGON ((0 0, 4 0, 4 0.5, 0.5 0.5, 0.5 4, 0 4, 0 0))",
       thinl + "POLYGON ((0.2250000238418579 0.2250000238418579, "
               "3.7749991416931152 0.2250000238418579, 3.7749991416931152 0.2749999463558197, "
               "0.2749999463558197 0.2749999463558197, 0.2749999463558197 3.7749991416931152, "
               "0.2250000238418579 3.7749991416931152, "
               "0.2250000238418579 0.2250000238418579))\n",
       1},
      {"too few points", {"--steps", "2"}, "LINESTRING (0 0, 1 0)",
       "1 1 insufficient points\n"
       "  at: 2 points; at least 3 are needed\n"
       "2 1 insufficient points\n"
       "  at: 2 points; at least 3 are needed\n"
       "LINESTRING (0 0, 1 0)\n",
       1},
      {"one point", {}, "POINT (1 2)",
       "1 1 insufficient points\n  at: 1 point; at least 3 are needed\nPOINT (1 2)\n", 1},
      {"not closed", {}, "LINESTRING (0 0, 1 0, 1 1, 0 1)",
       "1 2 polygon not closed\n"
       "  at: the first point (0, 0) and the last, point 4 (0, 1), differ\n"
       "LINESTRING (0 0, 1 0, 1 1, 0 1)\n",
       1},
      {"wrong polygon", {"--expand"}, "POLYGON ((0 0, 1 0, 2 0, 0 0))",
       "1 3 wrong polygon\n"
       "  at: the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed\n"
       "POLYGON ((0 0, 1 0, 2 0, 0 0))\n",
       1},
      {"duplicate point", {}, "POLYGON ((0 0, 2 0, 2 2, 1 1, 2 0, 0 2, 0 0))",
       "1 4 duplicate point\n"
       "  at: corners 2 and 5 are the same point (2, 0)\n"
       "POLYGON ((0 0, 2 0, 2 2, 1 1, 2 0, 0 2, 0 0))\n",
       1},
      {"bow-tie", {}, bowtie, bowtiesteps + std::string(bowtie) + "\n", 1},
      // Several geometries in one input: each starts from a fresh engine.
      {"three geometries", {"--steps", "3"},
       std::string(lshape) + "\n" + bowtie + "\n" + square + "\n",
       good(3) +
           "POLYGON ((0.07500000298023224 0.07500000298023224, "
           "3.924999713897705 0.07500000298023224, 3.924999713897705 0.9250000715255737, "
           "0.9250000715255737 0.9250000715255737, "
           "0.9250000715255737 3.924999713897705, 0.07500000298023224 3.924999713897705, "
           "0.07500000298023224 0.07500000298023224))\n" + at(2) +
           bowtiesteps + "2 5 intersecting edges\n" + lines(bowtiesteps)[1] + "\n" +
           "3 5 intersecting edges\n" + lines(bowtiesteps)[1] + "\n" + bowtie + "\n" + at(3) +
           good(3) +
           "POLYGON ((0.07500000298023224 0.07500000298023224, "
           "0.9250000715255737 0.07500000298023224, 0.9250000715255737 0.9250000715255737, "
           "0.07500000298023224 0.9250000715255737, "
           "0.07500000298023224 0.07500000298023224))\n",
       1},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    const run_result r = step(c.args, c.input);
    EXPECT_EQ(notimes(r.out), at(1) + c.output);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, c.status);
  }
}

TEST_F(marendo_step, until_refused_finds_the_collapse) {
  struct Case {
    const char* name;
    const char* wkt;
    // Steps before the refusal; the refused one is okdsteps + 1, and the run ends with it.
    int okdsteps;
    const char* where;  // after "  at: the shrunk polygon collapsed: "
    const char* last;   // the polygon after the last good step
  };
  // The smallest half-width divided by 0.025 gives the count: 0.5 for the square makes 20, 2 for
  // the rectangle's height of 4 makes 80, and the thin triangle's inscribed circle, radius about
  // 0.244, makes 9.75, so 9 whole steps. The refusal is worded by what turned round. In the square
  // both directions flip. In the rectangle the height becomes about -0.05 while the width stays
  // near 1.95, so the sign of the area, about -0.0975, gives it away.
  const Case cases_[] = {
      {"1 x 1 square", square, 20, "every edge turned round",
       "POLYGON ((0.5000000596046448 0.5000000596046448, 0.5000004768371582 0.5000000596046448, "
       "0.5000004768371582 0.5000004768371582, "
       "0.5000000596046448 0.5000004768371582, 0.5000000596046448 0.5000000596046448))"},
      {"1 x 1 square, clockwise", "POLYGON ((0 0, 0 1, 1 1, 1 0, 0 0))", 20,
       "every edge turned round",
       "POLYGON ((0.5000000596046448 0.5000000596046448, 0.5000000596046448 0.5000004768371582, "
       "0.5000004768371582 0.5000004768371582, "
       "0.5000004768371582 0.5000000596046448, 0.5000000596046448 0.5000000596046448))"},
      {"6 x 4 rectangle around the origin", "POLYGON ((-3 -2, 3 -2, 3 2, -3 2, -3 -2))", 80,
       "its signed area came out -0.09749449573053237",
       "POLYGON ((-0.9999972581863403 -1.34113190597418e-06, "
       "0.9999972581863403 -1.3411764712145668e-06, "
       "0.9999972581863403 1.34113190597418e-06, -0.9999972581863403 1.3411764712145668e-06, "
       "-0.9999972581863403 -1.34113190597418e-06))"},
      {"thin triangle", "POLYGON ((-5 0, 5 0, -5 0.5, -5 0))", 9, "every edge turned round",
       "POLYGON ((-4.774999141693115 0.2250000238418579, -4.005622386932373 0.2250000238418579, "
       "-4.774999141693115 0.26346883177757263, "
       "-4.774999141693115 0.2250000238418579))"},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    const run_result r = step({"--until-refused"}, c.wkt);
    EXPECT_EQ(notimes(r.out), at(1) + good(c.okdsteps) + std::to_string(c.okdsteps + 1) +
                                  " 6 polygon collapsed\n"
                                  "  at: the shrunk polygon collapsed: " +
                                  c.where + "\n" + c.last + "\n");
    EXPECT_EQ(r.status, 1);
  }
  // Growing never collapses: the limit of 100000 steps ends it, all OK,
  // and a line says so.
  const run_result grow = step({"--until-refused", "--expand"}, square);
  const std::vector<std::string> grown = lines(grow.out);
  // One place line, 100000 step lines, the line that says it stopped, and the polygon. The place
  // takes index 0, so step k is at index k. The check ends the test before the indexing below when
  // lines are missing.
  ASSERT_EQ(grown.size(), 100003u);
  EXPECT_EQ(grown[0], "# -:1");
  EXPECT_EQ(notimes(grown[100000]), "100000 0 OK  time= T usecs");
  EXPECT_EQ(grown[100001], "  stopped: 100000 steps, none refused");
  EXPECT_EQ(grow.status, 0);
}

TEST_F(marendo_step, repeat_times_every_step_and_keeps_the_bits) {
  const std::string wkt = std::string(lshape) + "\n" + bowtie;
  const run_result timed = step({"--steps", "4", "--repeat", "25"}, wkt);
  const run_result plain = step({"--steps", "4"}, wkt);
  EXPECT_EQ(timed.status, 1);
  EXPECT_EQ(timed.err, "");
  // Without the timing the output is the plain run's.
  static const std::regex timing(" min=([0-9]+) median=([0-9]+) max=([0-9]+) ns$");
  std::string stripped;
  int timedlines = 0;
  for (const std::string& l : lines(timed.out)) {
    std::smatch m;
    // The pattern is tied to the line's end. Cutting the line where the match starts gives back
    // the plain line, so the rebuilt text can be compared with a run without --repeat; the place,
    // "  at:" and polygon lines have no figures and are copied whole.
    if (std::regex_search(l, m, timing)) {
      ++timedlines;
      const long long lo = std::stoll(m[1]), mid = std::stoll(m[2]), hi = std::stoll(m[3]);
      EXPECT_LE(lo, mid) << l;
      EXPECT_LE(mid, hi) << l;
      EXPECT_TRUE(std::regex_match(l, std::regex("[1-4] [0-6] .+ min=[0-9]+ median=[0-9]+ max=[0-9]+ ns"))) << l;
      stripped += l.substr(0, static_cast<std::size_t>(m.position(0))) + "\n";
    } else {
      stripped += l + "\n";
    }
  }
  // Two geometries of four steps each, the refused ones timed as well; 25 repeats of a step still
  // print one line.
  EXPECT_EQ(timedlines, 8);
  // The polygons are part of this comparison, so it also shows that the extra timed rounds do not
  // move the polygon on.
  EXPECT_EQ(notimes(stripped), notimes(plain.out));
  // Ties the plain run to known text, as two runs that went wrong alike would still equal each
  // other.
  EXPECT_EQ(notimes(plain.out).substr(0, at(1).size() + good(4).size()), at(1) + good(4));
}

TEST_F(marendo_step, reads_options_and_refuses_bad_usage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    stepper::commandline::Action action;
    const char* error;  // for bad
  };
  using A = stepper::commandline;
  // Help wins even when it comes last, behind two bad words, but not behind "--", where it is a
  // file name. Without help the first bad word in the given order is the one reported: "--steps x
  // --bogus" complains of x, the other order of --bogus. The messages name both ends of the range,
  // 0 to 1000000000 for steps and 1 to 1000000 for repeats.
  const Case cases_[] = {
      {"nothing", {}, A::run, ""},
      {"help", {"--help"}, A::help, ""},
      {"short help", {"-h"}, A::help, ""},
      {"help wins over bad usage", {"--bogus", "--steps", "x", "--help"}, A::help, ""},
      {"help wins over version", {"--version", "-h"}, A::help, ""},
      {"version", {"--version"}, A::version, ""},
      {"--help after -- is a file", {"--", "--help"}, A::run, ""},
      {"unknown option", {"--bogus"}, A::bad, "unknown option '--bogus'"},
      {"unknown short option", {"-x"}, A::bad, "unknown option '-x'"},
      {"unknown option with a value", {"--bogus=1"}, A::bad, "unknown option '--bogus'"},
      {"no number", {"--steps"}, A::bad, "option '--steps' needs a number"},
      {"not a number", {"--steps", "x"}, A::bad,
       "--steps needs a whole number from 0 to 1000000000, not 'x'"},
      {"a negative number", {"--steps=-1"}, A::bad,
       "--steps needs a whole number from 0 to 1000000000, not '-1'"},
      {"too many steps", {"--steps", "1000000001"}, A::bad,
       "--steps needs a whole number from 0 to 1000000000, not '1000000001'"},
      {"no repeat", {"--repeat", "0"}, A::bad,
       "--repeat needs a whole number from 1 to 1000000, not '0'"},
      {"help takes no value", {"--help=yes"}, A::bad, "option '--help' takes no value"},
      {"a flag takes no value", {"--expand=1"}, A::bad, "option '--expand' takes no value"},
      {"the first bad word in order: a value", {"--steps", "x", "--bogus"}, A::bad,
       "--steps needs a whole number from 0 to 1000000000, not 'x'"},
      {"the first bad word in order: an option", {"--bogus", "--steps", "x"}, A::bad,
       "unknown option '--bogus'"},
      {"shrink and expand", {"--shrink", "--expand"}, A::bad,
       "--shrink and --expand exclude each other"},
      {"steps and until refused", {"--steps", "2", "--until-refused"}, A::bad,
       "--steps and --until-refused exclude each other"},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    const std::vector<const char*> argv = argvof(c.args);
    const A got = stepper::readoptions(static_cast<int>(argv.size()) - 1, argv.data());
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.error, c.error);
  }
  // What the options set, and the files in order; standard input without any.
  const std::vector<std::string> words = {"b.wkt", "--expand", "--steps=7", "--repeat",
                                          "3",     "-",        "--",        "-c.wkt"};
  const std::vector<const char*> argv = argvof(words);
  const A c = stepper::readoptions(static_cast<int>(argv.size()) - 1, argv.data());
  ASSERT_EQ(c.action, A::run);
  EXPECT_TRUE(c.o.expand);
  EXPECT_EQ(c.o.steps, 7);
  EXPECT_EQ(c.o.repeat, 3);
  EXPECT_FALSE(c.o.untilrefused);
  // "--" ends the options and is not kept itself; "-c.wkt" behind it is a file in spite of its
  // dash. A lone "-" is kept in its place among the files and stands for standard input. The file
  // in front of the options is kept as well, so files and options may be mixed.
  EXPECT_EQ(c.o.files, (std::vector<std::string>{"b.wkt", "-", "-c.wkt"}));
  const std::vector<std::string> until = {"--until-refused"};
  // The vector from argvof is a temporary that lasts to the end of this statement, long enough for
  // the options to be read. until has a name of its own because the pointers lead into its
  // strings.
  const A d = stepper::readoptions(2, argvof(until).data());
  EXPECT_FALSE(d.o.expand);
  EXPECT_TRUE(d.o.untilrefused);
  EXPECT_EQ(d.o.files, std::vector<std::string>{"-"});
}

TEST_F(marendo_step, answers_usage_help_and_version) {
  const run_result bad = step({"--bogus"}, square);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err,
            "marendo-step: unknown option '--bogus'\n"
            "Usage: marendo-step [--shrink | --expand] [--steps N | --until-refused] [--repeat R]\n"
            "                    [--distance D] [--jobs N] [--max-points N] [--findings]\n"
            "                    [--max-findings N] [--exact] [--svg FILE]\n"
            "                    [--report FILE.html] [--report-all] [--format F] [--rings]\n"
            "                    [--reduce] [--reduce-out FILE] [FILE ... | -]\n"
            "Try 'marendo-step --help' for more.\n");
  EXPECT_EQ(bad.out, "") << "nothing is stepped";
  const run_result version = step({"--version"});
  EXPECT_EQ(version.out, "marendo-step " MARENDO_VERSION "\n");
  EXPECT_EQ(version.status, 0);
  for (const char* h : {"--help", "-h"}) {
    SCOPED_TRACE(h);
    const run_result help = step({h}, square);
    EXPECT_EQ(help.out, stepper::helptext());
    EXPECT_EQ(help.out.rfind("Usage: marendo-step [--shrink | --expand]", 0), 0u);
    EXPECT_NE(help.out.find("--until-refused"), std::string::npos);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);
  }
}

// A stream that takes nothing: every write fails.
struct refusing : std::streambuf {
  // This buffer has no room of its own, so a single character comes to overflow and a block to
  // xsputn. The end-of-file value and a count of 0 both tell the stream that nothing was taken,
  // and it marks itself as failed.
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(marendo_step, output_that_cannot_be_written_is_said_on_standard_error) {
  refusing sink;
  std::ostream out(&sink);
  std::ostringstream err;
  const stepper::commandline help{stepper::commandline::help, {}, ""};
  EXPECT_EQ(stepper::answer(help, out, err), 1);
  EXPECT_EQ(err.str(), "marendo-step: cannot write the output: the stream failed\n");

  std::ostream out2(&sink);
  std::ostringstream err2;
  std::istringstream in(std::string(square) + "\n" + square);
  // The options are given by position: expand, steps, untilrefused, repeat, files. Here that is
  // one shrink step, untimed, from standard input; putting the members in another order could
  // change what these lines mean. The status is 2, against 1 for help that cannot be written, and
  // two geometries still give one message.
  EXPECT_EQ(stepper::run(stepper::options{false, 1, false, 0, {"-"}}, in, out2, err2), 2);
  EXPECT_EQ(err2.str(), "marendo-step: cannot write the output: the stream failed\n");
}

TEST_F(marendo_step, a_bad_line_or_file_is_said_with_its_place_and_the_rest_is_stepped) {
  const std::string a = file("a.wkt", "# first\nPOLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n");
  const std::string b = file("b.wkt", "POINT (1 2)\n\nLINESTRING (0 0, 1 0, 1 1 ]\nPOINT (3 4)\n");
  const std::string c = file("c.wkt", "POINT (5 6)\n");
  const std::string point34 = "1 1 insufficient points\n  at: 1 point; at least 3 are needed\n";
  const run_result r = step({a, "-", dir + "/none.wkt", b, dir, c}, bowtie);
  EXPECT_EQ(notimes(r.out), at(2, a) + good(1) + squareonce + at(1) + bowtiesteps + bowtie +
                                "\n" + at(1, b) + point34 + "POINT (1 2)\n" + at(4, b) +
                                point34 + "POINT (3 4)\n" + at(1, c) + point34 +
                                "POINT (5 6)\n");
  EXPECT_EQ(r.err, "marendo-step: cannot read " + dir + "/none.wkt: No such file or directory\n"
                   "marendo-step: " + b + ":3:27: expected ',' or ')'\n"
                   "marendo-step: cannot read " + dir + ": Is a directory\n");
  EXPECT_EQ(r.status, 2);

  // Out and err as one stream: each error comes in its place among the
  // geometries' lines.
  std::istringstream in("POINT (1 2)\nPOLYGON ((0 0, 1 0))\n" + std::string(square) +
                        "\nMULTIPOINT ((1 2))\n\n POLYGON ((0 0, 1 0, 1 1, 0 1))\n" + square);
  std::ostringstream both;
  EXPECT_EQ(stepper::run(stepper::options{false, 1, false, 0, {"-"}}, in, both, both), 2);
  EXPECT_EQ(notimes(both.str()),
            at(1) + point34 + "POINT (1 2)\n"
            "marendo-step: -:2:19: a polygon ring needs at least 4 points\n" +
            at(3) + good(1) + squareonce +
            "marendo-step: -:4:1: multi-part geometries are not supported\n"
            "marendo-step: -:6:27: the polygon ring is not closed\n" +
            at(7) + good(1) + squareonce);
}

// A number that single precision changes is noted once per geometry, at the
// first such number; the exit status stays.
TEST_F(marendo_step, numbers_single_precision_changes_are_noted_once_per_geometry) {
  std::istringstream in("POINT (4000000.1 0.123456789)\nPOINT (0.1 0.975)\n"
                        "POINT (0.9750000238418579 4000000.25)\n  POINT (1 2.00000001)\n");
  std::ostringstream out, err;
  EXPECT_EQ(stepper::run(stepper::options{false, 1, false, 0, {"-"}}, in, out, err), 1);
  EXPECT_EQ(err.str(),
            "marendo-step: -:1:8: note: 4000000.1 is held as 4000000 (single precision; 2 numbers "
            "of this geometry changed)\n"
            "marendo-step: -:4:12: note: 2.00000001 is held as 2 (single precision; 1 number of "
            "this geometry changed)\n");
  // Each geometry: its place, its step, its "  at:" line and its polygon.
  EXPECT_EQ(lines(out.str()).size(), 16u);
}

// A stream that gives its text, then fails as a device does.
struct failingafter : std::streambuf {
  explicit failingafter(std::string t) : text(std::move(t)) {
    // The get area lies right over the member text, so the object must stay where it is and text
    // must not change while the stream is read.
    setg(&text[0], &text[0], &text[0] + text.size());
  }
  // Called when the text is used up. An istream catches what its buffer throws and sets its bad
  // bit, so the reader sees a failed stream and not an ordinary end of input.
  int underflow() override { throw std::runtime_error("the device failed"); }
  std::string text;
};

TEST_F(marendo_step, input_that_fails_midway_is_said_and_the_next_file_is_read) {
  // The text breaks off inside the second geometry. That half line is dropped without a syntax
  // error: the output below has the first point, one message about the stream, and then the next
  // file.
  failingafter source("POINT (1 2)\nPOLYGON ((0 0, 1 0, 1 1, 0 1, 0");
  std::istream in(&source);
  const std::string c = file("c.wkt", std::string(square) + "\n");
  std::ostringstream both;
  EXPECT_EQ(stepper::run(stepper::options{false, 1, false, 0, {"-", c}}, in, both, both), 2);
  EXPECT_EQ(notimes(both.str()),
            at(1) + "1 1 insufficient points\n  at: 1 point; at least 3 are needed\nPOINT (1 2)\n"
            "marendo-step: cannot read -: the stream failed\n" +
                at(1, c) + good(1) + squareonce);
}

TEST_F(marendo_step, many_lines_are_stepped_one_by_one) {
  // 40,000 squares, each a unit further right, between comment lines and
  // blank lines: over 2 MB, twice what a whole text may be.
  constexpr int n = 40000;
  std::string input;
  for (int k = 0; k < n; ++k) {
    const std::string x = std::to_string(k), x1 = std::to_string(k + 1);
    input += "# square " + x + "\n\nPOLYGON ((" + x + " 0, " + x1 + " 0, " + x1 + " 1, " + x +
             " 1, " + x + " 0))\n";
  }
  ASSERT_GT(input.size(), 2 * cases::maxtextbytes);
  // No steps: each geometry as read.
  const run_result r = step({"--steps", "0"}, input);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> got = lines(r.out);
  // Without steps a geometry gives two lines, its place and its polygon; with one step, below, it
  // gives three.
  ASSERT_EQ(got.size(), static_cast<std::size_t>(2 * n));
  EXPECT_EQ(got[0], "# -:3");
  EXPECT_EQ(got[1], "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))");
  EXPECT_EQ(got[2 * n - 2], "# -:" + std::to_string(3 * n));
  EXPECT_EQ(got[2 * n - 1], "POLYGON ((39999 0, 40000 0, 40000 1, 39999 1, 39999 0))");
  // One step each: every line's result, and each square in its own place.
  const run_result once = step({}, input);
  EXPECT_EQ(once.status, 0);
  const std::vector<std::string> stepped = lines(notimes(once.out));
  ASSERT_EQ(stepped.size(), static_cast<std::size_t>(3 * n));
  EXPECT_EQ(stepped[3 * 12345], "# -:" + std::to_string(3 * 12345 + 3));
  EXPECT_EQ(stepped[3 * 12345 + 1], "1 0 OK  time= T usecs");
  // Between 8192 and 16384 singles lie 2^-10 apart. 0.025 is 25.6 of these units and is stored as
  // 26, 0.025390625; 0.975 is 998.4 units, stored as 998, 0.974609375. The y values, near 0 and 1,
  // keep the finer grid.
  EXPECT_EQ(stepped[3 * 12345 + 2],
            "POLYGON ((12345.025390625 0.02500000037252903, 12345.974609375 0.02500000037252903, "
            "12345.974609375 0.9750000238418579, 12345.025390625 0.9750000238418579, "
            "12345.025390625 0.02500000037252903))");
}

TEST_F(marendo_step, a_line_of_any_length_is_read_and_the_next_is_read) {
  // A line of up to 1 MiB goes to a worker whole, a longer one is read on
  // by the streaming reader; it is read in pieces of 64 KiB: lengths around
  // the pieces' and the limit's edges, the padding inside the geometry so
  // that a piece lost or doubled shows, each line followed by another
  // geometry.
  const std::string head = "POLYGON ((0 0, 1 0,";
  const std::string tail = " 1 1, 0 1, 0 0))";
  // Gives a line of exactly length bytes. length must be at least that of head and tail together,
  // or the unsigned difference wraps; the smallest used is 65534. The blanks go between the second
  // and third points, where their number does not change the geometry, so each length must give
  // the same result.
  const auto padded = [&](std::size_t length) {
    return head + std::string(length - head.size() - tail.size(), ' ') + tail;
  };
  const std::string next = "\nPOINT (7 8)";
  const std::string point78 = "1 1 insufficient points\n  at: 1 point; at least 3 are needed\n"
                              "POINT (7 8)\n";
  const std::size_t mib = stepper::maxlinebytes;
  // The lengths below are chosen around 1 MiB, so a changed limit must stop the test here, where
  // they would no longer sit on the edge.
  ASSERT_EQ(mib, 1048576u);
  // Multiples of 65536 and their neighbours test the edges of the pieces, mib - 1 to mib + 1 the
  // change from one reader to the other, and the last length takes more than 80 pieces.
  for (std::size_t length : {std::size_t{65534}, std::size_t{65535}, std::size_t{65536},
                             std::size_t{65537}, std::size_t{131071}, std::size_t{131072},
                             mib - 1, mib, mib + 1, mib + 65536, 5 * mib + 12345}) {
    for (const char* end : {"", "\n"}) {
      SCOPED_TRACE(std::to_string(length) + (*end ? " with a line end" : " at the input's end"));
      const run_result r = step({}, padded(length) + end);
      EXPECT_EQ(notimes(r.out), at(1) + good(1) + squareonce);
      EXPECT_EQ(r.err, "");
      const run_result then = step({}, padded(length) + next);
      EXPECT_EQ(notimes(then.out), at(1) + good(1) + squareonce + at(2) + point78);
      EXPECT_EQ(then.status, 1);
    }
  }
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string err;
    std::string out;
    int status;
  };
  const std::string square3 = at(3) + notimes(good(1)) + squareonce;
  // The line count must hold across a long line, be it blank, a comment or a polygon. The columns
  // are computed. The fourth point starts where "0 1," is found last, plus 1 since columns count
  // from 1. In the syntax error six characters follow the blanks up to the third number of a
  // point, " 1 1 0", which gives head.size() + mib + 6. The SRID puts ten characters in front of a
  // text that is already 1 MiB, so the line goes over the limit.
  const Case cases_[] = {
      {"blank", {}, "\n" + std::string(mib + 1, ' ') + next, "", at(3) + point78, 1},
      {"a comment", {}, "\n#" + std::string(mib, '#') + next, "", at(3) + point78, 1},
      {"after a byte order mark", {}, "\xEF\xBB\xBF" + padded(mib + 7) + next, "",
       at(1) + notimes(good(1)) + squareonce + at(2) + point78, 1},
      {"two in a row", {}, padded(mib + 1) + "\n" + padded(2 * mib) + "\n" + square, "",
       at(1) + notimes(good(1)) + squareonce + at(2) + notimes(good(1)) + squareonce + square3, 0},
      {"more points than --max-points, refused at the first too many", {"--max-points", "3"},
       "\n" + padded(mib + 1) + next,
       "marendo-step: -:2:" + std::to_string(padded(mib + 1).rfind("0 1,") + 1) +
           ": the geometry holds more than 3 points\n",
       at(3) + point78, 2},
      {"a syntax error far along", {}, "\n" + head + std::string(mib, ' ') + " 1 1 0 1, 0 0))" + next,
       "marendo-step: -:2:" + std::to_string(head.size() + mib + 6) +
           ": Z and M coordinates are not supported\n",
       at(3) + point78, 2},
      {"EWKT keeps its SRID", {}, "SRID=4326;" + padded(mib) + next, "",
       at(1) + "#   SRID=4326\n" + notimes(good(1)) + squareonce + at(2) + point78, 1},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    const run_result r = step(c.args, c.input);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(notimes(r.out), c.out);
    EXPECT_EQ(r.status, c.status);
  }
  // From a file too, by its name.
  const std::string big = file("big.wkt", padded(mib + 1) + next);
  const run_result f = step({big});
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(notimes(f.out), at(1, big) + notimes(good(1)) + squareonce + at(2, big) + point78);
}

// A counter that reads 0, then 2^62 ticks, over and over: the time of a
// step, which reads it once before and once after, does not fit its 32-bit
// microseconds, and the step raises the range error.
int leapreadings = 0;
// Readings come in pairs, 0 and then 2^62, so one step sees the full leap between its two. The
// count must be even when a step begins; the test sets leapreadings to 0 before it installs this.
std::uint64_t leapingcycles() { return leapreadings++ % 2 == 0 ? 0 : std::uint64_t{1} << 62; }

TEST_F(marendo_step, the_exit_status_is_the_worst_seen) {
  step({}, square);  // the clock calibrates on the real counter first
  const std::string bad = "POLYGON ((0 0, 1 0";
  const std::string inner = ": internal error: step 1 raised \"Range check error\"";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool leaping;  // the counter leaps: every OK step raises the range error
    int status;
  };
  // The same troubles come in different orders: the worst status must win whether it comes first
  // or last, 3 over 2 over 1 over 0, and a later good geometry must not lower it.
  const Case cases_[] = {
      {"nothing", {}, false, 0},
      {"every step OK", {square, square}, false, 0},
      {"a refusal", {square, bowtie, square}, false, 1},
      {"a bad line", {square, bad, square}, false, 2},
      {"a bad line, then a refusal", {bad, bowtie}, false, 2},
      {"a refusal, then a bad line", {bowtie, bad}, false, 2},
      {"an internal error", {square}, true, 3},
      {"an internal error first, then the rest", {square, bad, bowtie}, true, 3},
      {"an internal error last", {bowtie, bad, square}, true, 3},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    std::string input;
    for (const std::string& l : c.lines) input += l + "\n";
    leapreadings = 0;
    if (c.leaping) clock_unit::setclocksources(leapingcycles, nullptr);
    const run_result r = step({}, input);
    // Taken out right after the run and before the checks, so the leaping counter does not reach
    // the next case.
    clock_unit::setclocksources(nullptr, nullptr);
    EXPECT_EQ(r.status, c.status);
    // Every line had its say: the refused bow-tie is written, and an
    // internal error ends only its own geometry.
    const bool hasbowtie =
        std::find(c.lines.begin(), c.lines.end(), bowtie) != c.lines.end();
    // Holds in both directions: the bow-tie's lines appear when it is among the input and not
    // otherwise. A refused step carries no time, so the bow-tie is answered in the usual way even
    // while the counter leaps.
    EXPECT_EQ(r.out.find(bowtiesteps) != std::string::npos, hasbowtie);
    if (c.leaping) {
      EXPECT_NE(r.err.find(inner), std::string::npos) << r.err;
    }
  }
  // An internal error said with the geometry's place; its polygon is not
  // written, the next geometry is stepped.
  leapreadings = 0;
  clock_unit::setclocksources(leapingcycles, nullptr);
  const run_result r = step({}, std::string("\n") + square + "\n" + bowtie);
  clock_unit::setclocksources(nullptr, nullptr);
  EXPECT_EQ(r.err, "marendo-step: -:2: internal error: step 1 raised \"Range check error\"\n");
  // Its place line stands, so that the output says where the error was.
  EXPECT_EQ(r.out, at(2) + at(3) + bowtiesteps + std::string(bowtie) + "\n");
  EXPECT_EQ(r.status, 3);
}

// The events a reporter sees, written as text.
struct recorder : stepper::observer {
  std::string log;
  void start(const stepper::place& at, const stepper::polygon& p) override {
    log += "start " + std::to_string(at.file) + " " + at.name + ":" + std::to_string(at.line) +
           " " + cases::writewkt(p.points) + "\n";
  }
  // Writes the polygon before and after the step, so a log shows whether each step took over where
  // the one before ended. A time below 0 marks a step without one, written as a dash. The word
  // timed appears only if the smallest figure is not above the largest, which turns a wrong order
  // into a different log. What is added to line and more lands in the program's own output.
  void step(const stepper::place&, const stepper::stepinfo& s, std::string& line,
            std::string& more) override {
    log += "step " + std::to_string(s.k) + " " + std::to_string(s.code) + " [" + s.where + "] " +
           (s.usecs >= 0 ? "usecs" : "-") + (s.timed && s.minns <= s.maxns ? " timed" : "") +
           " " + cases::writewkt(s.before.points) + " -> " +
           cases::writewkt(s.after.points) + "\n";
    line += " +";
    more += "  seen\n";
  }
  void end(const stepper::place& at, const stepper::polygon& p, bool complete,
           std::string& more) override {
    log += "end " + std::to_string(at.line) + (complete ? " " : " incomplete ") +
           cases::writewkt(p.points) + "\n";
    more += "  ended\n";
  }
  // Both bad lines and files that cannot be read arrive here; a file that cannot be read has
  // neither line nor column, and both come as 0.
  void refused(const stepper::place& at, int column, const std::string& reason) override {
    log += "refused " + at.name + ":" + std::to_string(at.line) + ":" + std::to_string(column) +
           " " + reason + "\n";
  }
  // Comes last, after all sources. The text returned is a failure to report, and an empty one
  // means none; a test sets failure to make this observer fail.
  std::string finish() override {
    log += "finish\n";
    return failure;
  }
  std::string failure;
};

TEST_F(marendo_step, observers_see_every_geometry_step_and_refusal_in_order) {
  const std::string b = file("b.wkt", std::string("#\n") + bowtie + "\n");
  recorder one, two;
  two.failure = "cannot write the report: it is a test";
  std::istringstream in(std::string(square) + "\nPOINT (1");
  std::ostringstream out, err;
  // By position: shrink, two steps, not until refused, three repeats, and the sources. The missing
  // file still takes number 2, so b.wkt is number 3 in the log.
  const stepper::options o{false, 2, false, 3, {"-", dir + "/none", b}};
  const std::string twice =
      "POLYGON ((0.05000000074505806 0.05000000074505806, 0.9500000476837158 0.05000000074505806, "
      "0.9500000476837158 0.9500000476837158, 0.05000000074505806 0.9500000476837158, "
      "0.05000000074505806 0.05000000074505806))";
  EXPECT_EQ(stepper::run(o, in, out, err, {&one, &two}), 2);
  EXPECT_EQ(one.log, two.log);
  // squareonce ends with a line end, and the length less 1 leaves it out. Step 2 must start from
  // what step 1 gave. Three repeats of a step are still one event, and the refused steps of the
  // bow-tie are marked timed although they carry no microseconds.
  EXPECT_EQ(one.log,
            "start 1 -:1 POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n"
            "step 1 0 [] usecs timed POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0)) -> " +
                std::string(squareonce, std::strlen(squareonce) - 1) + "\n" +
                "step 2 0 [] usecs timed " + std::string(squareonce, std::strlen(squareonce) - 1) +
                " -> " + twice + "\n"
                "end 1 " + twice + "\n"
                "refused -:2:9 expected a number\n"
                "refused " + dir + "/none:0:0 cannot read " + dir +
                "/none: No such file or directory\n"
                "start 3 " + b + ":2 " + bowtie + "\n"
                "step 1 5 [edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)] - timed " +
                bowtie + " -> " + bowtie + "\n"
                "step 2 5 [edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)] - timed " +
                bowtie + " -> " + bowtie + "\n"
                "end 2 " + bowtie + "\nfinish\n");
  // What they add comes in its place, each observer's in turn.
  static const std::regex timing(" min=[0-9]+ median=[0-9]+ max=[0-9]+ ns");
  // " + +" is one mark from each observer on the same line, followed by their lines below it; a
  // refused step's "  at:" line stays ahead of them. The polygon is written after the "  ended"
  // lines.
  EXPECT_EQ(notimes(std::regex_replace(out.str(), timing, " R")),
            at(1) + "1 0 OK  time= T usecs R + +\n  seen\n  seen\n"
            "2 0 OK  time= T usecs R + +\n  seen\n  seen\n"
            "  ended\n  ended\n"
            + twice + "\n" + at(2, b) +
            "1 5 intersecting edges R + +\n" + lines(bowtiesteps)[1] + "\n  seen\n  seen\n"
            "2 5 intersecting edges R + +\n" + lines(bowtiesteps)[1] + "\n  seen\n  seen\n"
            "  ended\n  ended\n" + bowtie + "\n");
  EXPECT_EQ(err.str(), "marendo-step: -:2:9: expected a number\n"
                       "marendo-step: cannot read " + dir + "/none: No such file or directory\n"
                       "marendo-step: cannot write the report: it is a test\n");
}

// The built program: a few runs end to end.
TEST_F(marendo_step, the_program_steps_its_files_and_standard_input) {
  const std::string a = file("a.wkt", std::string(square) + "\n");
  // --until-refused ends each geometry at its first refusal, so the bow-tie gives one step where
  // the square gives 21. The two place lines differ in name: the file's path and a dash.
  const run_result r = program({"--until-refused", a, "-"}, bowtie);
  EXPECT_EQ(notimes(r.out),
            at(1, a) + good(20) +
                "21 6 polygon collapsed\n"
                "  at: the shrunk polygon collapsed: every edge turned round\n"
                "POLYGON ((0.5000000596046448 0.5000000596046448, "
                "0.5000004768371582 0.5000000596046448, 0.5000004768371582 0.5000004768371582, "
                "0.5000000596046448 0.5000004768371582, "
                "0.5000000596046448 0.5000000596046448))\n" +
                at(1) + bowtiesteps + bowtie + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  const run_result bad = program({"--steps", "x"});
  EXPECT_EQ(lines(bad.err).at(0),
            "marendo-step: --steps needs a whole number from 0 to 1000000000, not 'x'");
  EXPECT_EQ(bad.status, 2);
  const run_result help = program({"-h"});
  EXPECT_EQ(help.out, stepper::helptext());
  EXPECT_EQ(help.status, 0);
  const run_result version = program({"--version"});
  EXPECT_EQ(version.out, "marendo-step " MARENDO_VERSION "\n");
  EXPECT_EQ(version.status, 0);
}

TEST_F(marendo_step, through_a_pipe_each_line_is_answered_before_the_next_comes) {
  // The program's three streams are pipes held here; each line is written
  // only after the answer to the one before has been read, as a user of
  // `tail -f log | marendo-step` sees it.
  using testsupport::conversation;
  conversation c({STEP_PROGRAM});
  ASSERT_TRUE(c.started());
  // An ASSERT returns from the function it stands in, which must return void. Inside this lambda
  // it marks the test as failed but does not end it.
  const auto send = [&](const std::string& line) { ASSERT_TRUE(c.send(line)); };

  send(std::string(square) + "\n");
  // Returns once the wanted text has come, and what it returns is all output since the start; the
  // later calls therefore expect the first answer again in front.
  EXPECT_EQ(notimes(c.readuntil(conversation::output, squareonce)), at(1) + good(1) + squareonce);
  send("POLYGON ((0 0\n");
  EXPECT_EQ(c.readuntil(conversation::error, "\n"), "marendo-step: -:2:14: expected ',' or ')'\n");
  send("# a comment, then a line without its end yet\n" + std::string(bowtie));
  send("\n");
  EXPECT_EQ(notimes(c.readuntil(conversation::output, std::string(bowtie) + "\n")),
            at(1) + good(1) + squareonce + at(4) + bowtiesteps + bowtie + "\n");
  c.closeinput();
  // "never" does not occur in the output, so this reads on to its end and shows that nothing more
  // was printed.
  EXPECT_EQ(notimes(c.readuntil(conversation::output, "never")),
            at(1) + good(1) + squareonce + at(4) + bowtiesteps + bowtie + "\n");
  // Its exit status, not a signal.
  EXPECT_EQ(c.wait(), 2);
}

TEST_F(marendo_step, a_full_output_is_an_error) {
  // Writes to /dev/full fail as on a full disk. The output of a thousand steps goes there, yet the
  // error is said once.
  const run_result r = program({"--steps", "1000"}, square, "/dev/full");
  EXPECT_EQ(r.err, "marendo-step: cannot write the output: No space left on device\n");
  EXPECT_EQ(r.status, 2);
  // The help that cannot be written: a line says so, and the status is 1.
  for (const char* what : {"--help", "--version"}) {
    SCOPED_TRACE(what);
    const run_result h = program({what}, "", "/dev/full");
    EXPECT_EQ(h.err, "marendo-step: cannot write the output: No space left on device\n");
    EXPECT_EQ(h.status, 1);
  }
}

TEST_F(marendo_step, needs_neither_qt_nor_a_display) {
  // Every run above has no DISPLAY; this one proves it steps that way, and
  // that no Qt library is loaded, directly or through another library.
  const run_result r = program({}, square);
  EXPECT_EQ(r.status, 0);
  testsupport::runoptions o;
  o.env = testsupport::currentenvironment();
  run_result ldd = testsupport::run({"ldd", STEP_PROGRAM}, o);
  ldd.out += ldd.err;
  EXPECT_EQ(ldd.status, 0) << ldd.out;
  // Shows that ldd listed libraries at all; on an empty listing the three checks after it would
  // pass without proving anything.
  EXPECT_NE(ldd.out.find("libc.so"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find("libQt"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find("libxcb"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find("libX11"), std::string::npos) << ldd.out;
}

}  // namespace
