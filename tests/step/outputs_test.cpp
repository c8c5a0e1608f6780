// marendo-step's reporting options: --findings and --exact against literal
// expected lines (in this process), --svg and --report written by the built
// program and checked as documents, and output files that cannot be saved.
//
// The exact figures of the unit square are known by hand: its shrunk corners
// are 0.025 k and 1 - 0.025 k exactly, the engine's are the singles it
// stores. After one shrink the largest true coordinate is 0.975 = 39/40, in
// [0.5, 1), so one ulp is 2^-24; 0.975 * 2^24 = 16357785.6 and the stored
// single is 16357786 * 2^-24: 0.4 ulp, at corner 2 (0.975, 0.025), the first
// corner with 0.975 in it. After one expand the largest is 1.025, ulp 2^-23,
// 1.025 * 2^23 = 8598323.2, stored 8598323: 0.2 ulp. Twenty shrinks take
// each corner to 0.5 exactly, where the engine has 0.5000005 (0.5 + 8 *
// 2^-24): a drift of 8 ulps. The other figures were computed once with the
// program and pasted here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "stepper/observer.h"
#include "stepper/options.h"
#include "stepper/stepper.h"
#include "tests/support/process.h"
#include "tests/support/tempfolder.h"

namespace {

// What a run inside this process gives back. The status starts at -1, a value no test here
// expects, so a result that was left unfilled cannot pass for a good one.
struct outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Step times vary: every "time= N usecs" reads as "time= T usecs".
std::string notimes(const std::string& text) {
  // Built once, on the first call. The figure alone is replaced, so the words around it stay
  // checked. Refused steps print no time and pass through unchanged, as do the min, median and max
  // figures of a repeated step.
  static const std::regex time("time= [0-9]+ usecs");
  return std::regex_replace(text, time, "time= T usecs");
}

// The stepper in this process, as its main runs it, with input as standard
// input; the times read as T.
outcome step(const std::vector<std::string>& args, const std::string& input) {
  std::vector<const char*> argv = {"marendo-step"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const stepper::commandline c =
      stepper::readoptions(static_cast<int>(argv.size()) - 1, argv.data());
  std::istringstream in(input);
  std::ostringstream out, err;
  outcome r;
  r.status = c.action == stepper::commandline::run ? stepper::run(c.o, in, out, err)
                                                   : stepper::answer(c, out, err);
  r.out = notimes(out.str());
  r.err = err.str();
  return r;
}

// The built program with a plain environment.
testsupport::runresult program(const std::vector<std::string>& args, const std::string& input = "") {
  std::vector<std::string> argv = {STEP_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::runoptions o;
  o.input = input;
  return testsupport::run(argv, o);
}

// These three end with a line end, so they can be set one after another and each still takes one
// input line.
const char* const square = "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n";
// Edges 1 and 3 cross at (1, 1), and the turns cancel: two corners turn -135 degrees and two turn
// 135, which sums to 0.
const char* const bowtie = "POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))\n";
// Five corners joined by skipping one each time, so that every two edges without a common corner
// cross. Five edges have five such pairs, which gives the five crossings, and the path goes round
// twice, clockwise: -720 degrees.
const char* const pentagram = "POLYGON ((0 4, 2 -3, -3 1, 3 1, -2 -3, 0 4))\n";

TEST(step_findings, every_finding_follows_the_at_line_in_the_checks_order) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> args;
    std::string out;  // the whole output, or after 20 OK steps its end
  };
  // A step line reads as step number, result code and text, so "1 5" is step 1 refused with code
  // 5. The "  at:" line names the first trouble alone, while the findings go through them all. In
  // the pentagram edges 2 and 4 cross at x = 0 by symmetry; the text pins what the computation
  // gives, -2^-25. In the collapse the side of about 0.0000004 loses 0.05 and becomes about -0.05
  // both ways, so the signed area is the positive 0.0025 although each edge turned round.
  const std::vector<Case> cases = {
      {"a bow-tie: its crossing and its whole turn", bowtie, {"--findings"},
       "1 5 intersecting edges\n"
       "  at: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)\n"
       "  finding: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4) at (1, 1)\n"
       "  finding: the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed\n"
       "POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))\n"},
      {"a pentagram: five crossings and a double turn", pentagram, {"--findings"},
       "1 5 intersecting edges\n"
       "  at: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)\n"
       "  finding: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4) at (0.85714287, 1)\n"
       "  finding: edge 1 (corner 1 to 2) meets edge 4 (corner 4 to 5) at (1.255814, -0.39534885)\n"
       "  finding: edge 2 (corner 2 to 3) meets edge 4 (corner 4 to 5) at (-2.9802322e-08, -1.4)\n"
       "  finding: edge 2 (corner 2 to 3) meets edge 5 (corner 5 to 6) at (-1.2558141, -0.3953488)\n"
       "  finding: edge 3 (corner 3 to 4) meets edge 5 (corner 5 to 6) at (-0.8571428, 1)\n"
       "  finding: the whole turn is -720 degrees; one full turn, 360 or -360 degrees, is needed\n"
       "POLYGON ((0 4, 2 -3, -3 1, 3 1, -2 -3, 0 4))\n"},
      {"a collapse: the edges that turned round and the area", square, {"--findings", "--until-refused"},
       "21 6 polygon collapsed\n"
       "  at: the shrunk polygon collapsed: every edge turned round\n"
       "  finding: edge 1 (corner 1 to 2) turned round in the shrunk polygon\n"
       "  finding: edge 2 (corner 2 to 3) turned round in the shrunk polygon\n"
       "  finding: edge 3 (corner 3 to 4) turned round in the shrunk polygon\n"
       "  finding: edge 4 (corner 4 to 5) turned round in the shrunk polygon\n"
       "  finding: the shrunk polygon's signed area came out 0.002499956488798638\n"
       "POLYGON ((0.5000000596046448 0.5000000596046448, 0.5000004768371582 0.5000000596046448, "
       "0.5000004768371582 0.5000004768371582, "
       "0.5000000596046448 0.5000004768371582, 0.5000000596046448 0.5000000596046448))\n"},
      {"an OK step has none", square, {"--findings"},
       "1 0 OK  time= T usecs\n"
       "POLYGON ((0.02500000037252903 0.02500000037252903, "
       "0.9750000238418579 0.02500000037252903, 0.9750000238418579 0.9750000238418579, "
       "0.02500000037252903 0.9750000238418579, 0.02500000037252903 0.02500000037252903))\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const outcome r = step(c.args, c.input);
    // A case that starts at step 21 checks the output's end; the others
    // the whole output after the geometry's place.
    const bool tail = c.out.rfind("21 ", 0) == 0;
    // The min keeps the unsigned subtraction from wrapping when the output came out shorter than
    // expected: from is then 0, and the comparison fails with the whole output in the message
    // instead of substr throwing.
    const std::size_t from = tail ? r.out.size() - std::min(r.out.size(), c.out.size()) : 0;
    EXPECT_EQ(r.out.substr(from), (tail ? "" : "# -:1\n") + c.out);
    EXPECT_EQ(r.err, "");
  }
  // Every step refused gets its lines again, each after its own "  at:".
  const outcome twice = step({"--findings", "--steps", "2"}, bowtie);
  // Both steps print the same lines because a refused step leaves the polygon as it was. The
  // polygon itself is written once, after the last step.
  EXPECT_EQ(twice.out,
            "# -:1\n"
            "1 5 intersecting edges\n"
            "  at: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)\n"
            "  finding: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4) at (1, 1)\n"
            "  finding: the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed\n"
            "2 5 intersecting edges\n"
            "  at: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)\n"
            "  finding: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4) at (1, 1)\n"
            "  finding: the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed\n"
            "POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))\n");
  EXPECT_EQ(twice.status, 1);
}

TEST(step_exact, the_unit_square_has_its_hand_known_errors) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  };
  // A step's figure measures that step alone, from the polygon it was given; the drift measures
  // against the exact path from the start. In units of 2^-24 the second shrink takes 16357786 -
  // 419430.4 = 15938355.6, stored as 15938356: 0.40 again. The true 0.95 is 15938355.2 units, so
  // the drift is 0.80. The timed case has an empty out, because its nanosecond figures cannot be
  // written down in advance.
  const std::vector<Case> cases = {
      {"two shrinks", {"--exact", "--steps", "2"},
       "1 0 OK  time= T usecs exact=0.40@2\n"
       "2 0 OK  time= T usecs exact=0.40@2\n"
       "  drift: 0.80@2 after 2 steps\n"
       "POLYGON ((0.05000000074505806 0.05000000074505806, "
       "0.9500000476837158 0.05000000074505806, 0.9500000476837158 0.9500000476837158, "
       "0.05000000074505806 0.9500000476837158, 0.05000000074505806 0.05000000074505806))\n"},
      {"one expand", {"--exact", "--expand"},
       "1 0 OK  time= T usecs exact=0.20@2\n"
       "  drift: 0.20@2 after 1 step\n"
       "POLYGON ((-0.02500000037252903 -0.02500000037252903, "
       "1.024999976158142 -0.02500000037252903, 1.024999976158142 1.024999976158142, "
       "-0.02500000037252903 1.024999976158142, -0.02500000037252903 -0.02500000037252903))\n"},
      {"timed: the figure after the times", {"--exact", "--repeat", "3"}, ""},
      {"no step, no drift", {"--exact", "--steps", "0"}, "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const outcome r = step(c.args, square);
    // An empty out stands for the timed case and is matched by pattern. regex_match takes the
    // whole text, and a dot does not match a line end, so just one polygon line may follow the
    // drift. The exact figure must come last on the step line, after the nanoseconds.
    if (c.out.empty()) {
      EXPECT_TRUE(std::regex_match(
          r.out, std::regex("# -:1\n1 0 OK  time= T usecs min=[0-9]+ median=[0-9]+ max=[0-9]+ ns "
                            "exact=0\\.40@2\n  drift: 0\\.40@2 after 1 step\nPOLYGON .*\n")))
          << r.out;
    } else {
      EXPECT_EQ(r.out, "# -:1\n" + c.out);
    }
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(step_exact, drift_counts_the_ok_steps_and_refused_steps_carry_no_figure) {
  // Twenty OK shrinks to the exact 0.5, then the collapse.
  const outcome square20 = step({"--exact", "--until-refused"}, square);
  // The true side after twenty shrinks is 0; rounding leaves about 0.0000004 of it, so step 20 is
  // still OK and step 21 is refused. The refused step is not counted in the drift line.
  const std::string tail =
      "20 0 OK  time= T usecs exact=0.40@1\n"
      "21 6 polygon collapsed\n"
      "  at: the shrunk polygon collapsed: every edge turned round\n"
      "  drift: 8.00@2 after 20 steps\n"
      "POLYGON ((0.5000000596046448 0.5000000596046448, 0.5000004768371582 0.5000000596046448, "
      "0.5000004768371582 0.5000004768371582, "
      "0.5000000596046448 0.5000004768371582, 0.5000000596046448 0.5000000596046448))\n";
  ASSERT_GE(square20.out.size(), tail.size());
  EXPECT_EQ(square20.out.substr(square20.out.size() - tail.size()), tail);
  // Each figure of the right form becomes E and takes its "exact=" away with it, so whatever is
  // still found has another form.
  EXPECT_EQ(std::regex_replace(square20.out, std::regex("exact=[0-9.]+@[0-9]+"), "E").find("exact="),
            std::string::npos)
      << "every figure is U@I";
  long long figures = 0;
  for (std::size_t at = 0; (at = square20.out.find(" exact=", at)) != std::string::npos; ++at) ++figures;
  EXPECT_EQ(figures, 20);

  // Nothing OK, nothing measured: no figure and no drift.
  const outcome refused = step({"--exact", "--steps", "3"}, bowtie);
  EXPECT_EQ(refused.out.find("exact="), std::string::npos);
  EXPECT_EQ(refused.out.find("drift"), std::string::npos);

  // A long run: the regular convex 39-gon of radius 6, 1000 expand steps.
  std::string gon = "POLYGON ((";
  // Forty points for 39 corners: k % 39 makes the last point use the same angle as the first, so
  // the two are equal bit for bit and the ring is closed. The sine of a full turn computed in
  // doubles is not quite 0, so without the remainder the ends would differ.
  for (int k = 0; k <= 39; ++k) {
    const float x = static_cast<float>(6 * std::cos(2 * M_PI * (k % 39) / 39));
    const float y = static_cast<float>(6 * std::sin(2 * M_PI * (k % 39) / 39));
    std::ostringstream p;
    // Nine significant digits are enough to give back the same single when the text is read, so
    // the program starts from these very corners.
    p.precision(9);
    p << (k ? ", " : "") << x << ' ' << y;
    gon += p.str();
  }
  gon += "))\n";
  const outcome long1000 = step({"--exact", "--expand", "--steps", "1000"}, gon);
  EXPECT_NE(long1000.out.find("\n1000 0 OK  time= T usecs exact="), std::string::npos);
  EXPECT_NE(long1000.out.find("\n  drift: 2344.22@3 after 1000 steps\nPOLYGON (("), std::string::npos);
  EXPECT_NE(long1000.out.find(" exact=6.08@19\n"), std::string::npos) << "the largest step error";
  EXPECT_EQ(long1000.out.find("exact=6.09"), std::string::npos);
  EXPECT_EQ(long1000.status, 0);
}

TEST(step_exact, where_the_exact_predicates_decide_otherwise_a_line_says_how) {
  struct Case {
    const char* name;
    std::string input;
    std::string out;
  };
  // In the first case edges 1 and 3 both cover x from 1 to 2, and so do edges 2 and 4; edges that
  // follow one another share a corner and are not listed. In the second the corner (2, 0.000001)
  // lies a millionth above edge 1, near enough for the check to call it a meeting, though exactly
  // there is a gap. The exact lines are added beside the check's verdict: the code, 3 or 5, and
  // the "  at:" line stay as they are.
  const std::vector<Case> cases = {
      {"a collinear overlap the check passes over",
       "POLYGON ((0 0, 2 0, 1 0, 3 0, 0 0))\n",
       "1 3 wrong polygon\n"
       "  at: the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed\n"
       "  exact: the check found no meeting edges; exactly, edges 1 and 3 overlap from 1 0 to 2 0\n"
       "  exact: the check found no meeting edges; exactly, edges 2 and 4 overlap from 1 0 to 2 0\n"
       "POLYGON ((0 0, 2 0, 1 0, 3 0, 0 0))\n"},
      {"a meeting the check's tolerance makes up",
       "POLYGON ((0 0, 4 0, 4 4, 2 0.000001, 0 4, 0 0))\n",
       "1 5 intersecting edges\n"
       "  at: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)\n"
       "  exact: the check found edge 1 meets edge 3; exactly, they do not meet\n"
       "POLYGON ((0 0, 4 0, 4 4, 2 9.999999974752427e-07, 0 4, 0 0))\n"},
      {"agreement says nothing", bowtie,
       "1 5 intersecting edges\n"
       "  at: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)\n"
       "POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(step({"--exact"}, c.input).out, "# -:1\n" + c.out);
  }
  // With both, the findings come first, then what the exact check says.
  const outcome both = step({"--exact", "--findings"}, cases[1].input);
  EXPECT_LT(both.out.find("  finding: "), both.out.find("  exact: "));
}

TEST(step_options, the_reporting_options_and_their_bad_usage) {
  const char* argv[] = {"marendo-step", "--findings", "--exact", "--svg", "a.svg",
                        "--report=r.html", "in.wkt", nullptr};
  const stepper::commandline c = stepper::readoptions(7, argv);
  ASSERT_EQ(c.action, stepper::commandline::run);
  EXPECT_TRUE(c.o.findings);
  EXPECT_TRUE(c.o.exact);
  EXPECT_EQ(c.o.svg, "a.svg");
  EXPECT_EQ(c.o.report, "r.html");
  EXPECT_EQ(c.o.files, std::vector<std::string>{"in.wkt"});
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* error;
  };
  // A value that is missing and one that is empty are told apart: "--svg" at the end needs a file
  // name, while "--svg=" has one, the empty text, and the message quotes it. Giving both options
  // one name is bad usage too, since the two documents cannot share a file.
  const std::vector<Case> bad = {
      {"--svg without a value", {"--svg"}, "marendo-step: option '--svg' needs a file name\n"},
      {"--report without a value", {"in.wkt", "--report"},
       "marendo-step: option '--report' needs a file name\n"},
      {"an empty name", {"--svg="}, "marendo-step: --svg needs a file name, not ''\n"},
      {"one file for both", {"--svg", "x", "--report", "x"},
       "marendo-step: --svg and --report name the same file 'x'\n"},
      {"--exact takes no value", {"--exact=1"}, "marendo-step: option '--exact' takes no value\n"},
  };
  for (const Case& b : bad) {
    SCOPED_TRACE(b.name);
    const outcome r = step(b.args, square);
    EXPECT_EQ(r.status, 2);
    // The usage text follows the message, so the first line alone is compared. Without a line end
    // find's npos plus 1 would be 0, and the empty text would fail the comparison.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), b.error);
    EXPECT_EQ(r.out, "");
  }
  const std::string help = stepper::helptext();
  for (const char* line : {"\n  --findings        ", "\n  --exact           ", "\n  --svg FILE        ",
                           "\n  --report FILE     "})
    EXPECT_NE(help.find(line), std::string::npos) << line;
}

// Observers of the caller's own still hear everything, after the options' lines.
struct appender : stepper::observer {
  // An observer adds to the step line in place and puts whole lines in more, which comes out below
  // it. line arrives without its line end, so the addition lands on the same line; more must bring
  // its own.
  void step(const stepper::place&, const stepper::stepinfo&, std::string& line,
            std::string& more) override {
    line += " [mine]";
    more += "  mine\n";
  }
};

TEST(step_exact, the_callers_observers_come_after_the_options_own) {
  const stepper::commandline c = [] {
    const char* argv[] = {"marendo-step", "--exact", nullptr};
    return stepper::readoptions(2, argv);
  }();
  appender mine;
  std::istringstream in("POLYGON ((0 0, 2 0, 1 0, 3 0, 0 0))\n" + std::string(square));
  std::ostringstream out, err;
  // The observer is passed by address and stays the caller's, so it must live until run returns.
  // The first geometry's refusal makes the status 1.
  EXPECT_EQ(stepper::run(c.o, in, out, err, {&mine}), 1);
  // " [mine]" comes after the exact figure and "  mine" after the exact lines, so the options' own
  // observers speak first. The drift follows "  mine" because it belongs to the end of the
  // geometry, not to the step.
  EXPECT_EQ(notimes(out.str()),
            "# -:1\n"
            "1 3 wrong polygon [mine]\n"
            "  at: the whole turn is 0 degrees; one full turn, 360 or -360 degrees, is needed\n"
            "  exact: the check found no meeting edges; exactly, edges 1 and 3 overlap from 1 0 to 2 0\n"
            "  exact: the check found no meeting edges; exactly, edges 2 and 4 overlap from 1 0 to 2 0\n"
            "  mine\n"
            "POLYGON ((0 0, 2 0, 1 0, 3 0, 0 0))\n"
            "# -:2\n"
            "1 0 OK  time= T usecs exact=0.40@2 [mine]\n"
            "  mine\n"
            "  drift: 0.40@2 after 1 step\n"
            "POLYGON ((0.02500000037252903 0.02500000037252903, "
            "0.9750000238418579 0.02500000037252903, 0.9750000238418579 0.9750000238418579, "
            "0.02500000037252903 0.9750000238418579, 0.02500000037252903 0.02500000037252903))\n");
}

// The base gives a temporary folder as dir and file, which writes a named file there and returns
// its path. The tests also need xmllint and rsvg-convert on the machine.
class step_files : public testsupport::TempFolderTest {
 protected:
  // xmllint's verdict on a document: "" when well-formed.
  std::string xmlerrors(const std::string& path) {
    const testsupport::runresult r = testsupport::run({"xmllint", "--noout", path});
    return r.status == 0 ? std::string() : "status " + std::to_string(r.status) + ": " + r.err;
  }
  // Counts hits that do not overlap: the search goes on behind the whole word. The word must not
  // be empty, because an empty one is found at the same place again and the loop would not end.
  static long long count(const std::string& text, const std::string& word) {
    long long n = 0;
    for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += word.size()) ++n;
    return n;
  }
};

TEST_F(step_files, svg_and_report_hold_every_geometry_and_are_well_formed) {
  const std::string svg = dir + "/steps.svg", html = dir + "/report.html";
  const std::string input = std::string("# a square, a bow-tie\n") + square + "\n" + bowtie;
  const testsupport::runresult r =
      program({"--exact", "--steps", "3", "--svg", svg, "--report", html}, input);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  // The text is what it is without the files.
  EXPECT_EQ(notimes(r.out), notimes(program({"--exact", "--steps", "3"}, input).out));
  ASSERT_EQ(xmlerrors(svg), "");
  ASSERT_EQ(xmlerrors(html), "");
  const std::string picture = testsupport::slurp(svg);
  const std::string page = testsupport::slurp(html);
  EXPECT_EQ(count(picture, "<g id=\"line-2\""), 1);
  EXPECT_EQ(count(picture, "<g id=\"line-4\""), 1);
  EXPECT_EQ(count(picture, "id=\"f"), 0) << "one file: no file places";
  // The start and final WKT are in both.
  for (const std::string* doc : {&picture, &page}) {
    EXPECT_NE(doc->find("POLYGON ((0.07500000298023224 0.07500000298023224, "
                        "0.9250000715255737 0.07500000298023224"), std::string::npos);
    EXPECT_NE(doc->find("POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))"), std::string::npos);
  }
  // The report's rows: the worst exact error as the step lines give it.
  EXPECT_NE(page.find(">0.40 ulp<"), std::string::npos);
  EXPECT_NE(page.find("edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // Without --exact the page has no such column.
  ASSERT_EQ(program({"--report", html}, input).status, 1);
  // The second run wrote over the same path, so the file is read again; page still holds the first
  // report.
  EXPECT_EQ(testsupport::slurp(html).find(" ulp<"), std::string::npos);
  // rsvg-convert renders the pictures.
  const testsupport::runresult png = testsupport::run({"rsvg-convert", "-o", dir + "/steps.png", svg});
  EXPECT_EQ(png.status, 0) << png.err;
}

TEST_F(step_files, several_files_give_their_place_in_the_ids) {
  const std::string a = file("a.wkt", std::string(square) + bowtie);
  const std::string b = file("b.wkt", std::string("\n") + pentagram);
  const std::string svg = dir + "/all.svg";
  std::istringstream in;
  std::ostringstream out, err;
  stepper::options o;
  o.files = {a, b};
  o.svg = svg;
  EXPECT_EQ(stepper::run(o, in, out, err), 1);
  EXPECT_EQ(err.str(), "");
  ASSERT_EQ(xmlerrors(svg), "");
  const std::string picture = testsupport::slurp(svg);
  for (const char* id : {"<g id=\"f1-line-1\"", "<g id=\"f1-line-2\"", "<g id=\"f2-line-2\""})
    EXPECT_EQ(count(picture, id), 1) << id;
  EXPECT_EQ(count(picture, "<g id=\""), 3) << picture.substr(0, 2000);
}

TEST_F(step_files, an_output_that_cannot_be_saved_is_said_and_the_text_goes_on) {
  const std::string in = file("in.wkt", square);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  // A missing parent folder, a folder where the file should go, and the program's own input. The
  // second case gives no reason after the name, so the system's wording stays open there.
  const std::vector<Case> cases = {
      {"no such folder", {"--svg", dir + "/none/p.svg", in},
       "marendo-step: cannot write " + dir + "/none/p.svg: No such file or directory\n"},
      {"a folder in the way", {"--report", dir, in}, "marendo-step: cannot write " + dir},
      {"the input itself", {"--svg", in, in},
       "marendo-step: cannot write " + in + ": it is one of the input files\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::runresult r = program(c.args);
    // The step itself was OK, but a document that cannot be saved raises the status to 2, while
    // the steps are still printed in full.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    // One line in all, which also bounds what may follow the compared beginning.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(notimes(r.out),
              "# " + in + ":1\n"
              "1 0 OK  time= T usecs\n"
              "POLYGON ((0.02500000037252903 0.02500000037252903, "
              "0.9750000238418579 0.02500000037252903, 0.9750000238418579 0.9750000238418579, "
              "0.02500000037252903 0.9750000238418579, "
              "0.02500000037252903 0.02500000037252903))\n");
  }
  EXPECT_EQ(testsupport::slurp(in), square) << "the input is kept";
  // A good file beside a bad one is still saved.
  const testsupport::runresult r = program({"--svg", dir + "/ok.svg", "--report", dir + "/none/r.html", in});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(xmlerrors(dir + "/ok.svg"), "");
}

}  // namespace
