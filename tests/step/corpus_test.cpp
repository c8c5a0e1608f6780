// marendo-step on corpora: the options of jobs, distance, limits and the
// report's reach; many jobs giving the output of one; the findings' cap;
// the report's rows, inputs, unreadable lines, times and plots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "clock/clock_unit.h"
#include "stepper/options.h"
#include "stepper/stepper.h"
#include "tests/support/process.h"
#include "tests/support/tempfolder.h"

namespace {

struct outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::vector<const char*> argvof(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"marendo-step"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return argv;
}

stepper::commandline readargs(const std::vector<std::string>& args) {
  const std::vector<const char*> argv = argvof(args);
  return stepper::readoptions(static_cast<int>(argv.size()) - 1, argv.data());
}

// The stepper in this process as its main runs it, input on standard input.
outcome step(const std::vector<std::string>& args, const std::string& input = "") {
  const stepper::commandline c = readargs(args);
  std::istringstream in(input);
  std::ostringstream out, err;
  outcome r;
  r.status = c.action == stepper::commandline::run ? stepper::run(c.o, in, out, err)
                                                   : stepper::answer(c, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// What measured times leave in a text: the step times, the report's
// medians and its dots.
std::string notimes(const std::string& text) {
  static const std::regex usecs("time= [0-9]+ usecs");
  static const std::regex cells("[0-9]+ (ns|usecs)<");
  static const std::regex dots("stroke-linecap=\"square\" d=\"[^\"]*\"");
  static const std::regex count("median step time against corners, [0-9,]+ geometries");
  std::string t = std::regex_replace(text, usecs, "time= T usecs");
  t = std::regex_replace(t, cells, "T<");
  t = std::regex_replace(t, dots, "D");
  return std::regex_replace(t, count, "C");
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char* const square = "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))";
const char* const bowtie = "POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))";

TEST(step_options, reads_the_corpus_options_and_refuses_bad_values) {
  using A = stepper::commandline;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* error;  // "" when good
  };
  const Case cases[] = {
      {"jobs", {"--jobs", "8"}, ""},
      {"every core", {"--jobs=0"}, ""},
      {"too many jobs", {"--jobs", "1025"}, "--jobs needs a whole number from 0 to 1024, not '1025'"},
      {"jobs no number", {"--jobs", "two"}, "--jobs needs a whole number from 0 to 1024, not 'two'"},
      {"the default distance as text", {"--distance", "0.025"}, ""},
      {"the same decimal written otherwise", {"--distance", "25e-3"}, ""},
      {"a negative distance", {"--distance", "-0.025"},
       "--distance needs a positive decimal number up to 1000000, not '-0.025'"},
      {"no distance", {"--distance", "0"},
       "--distance needs a positive decimal number up to 1000000, not '0'"},
      {"not a decimal", {"--distance", "0x1p-5"},
       "--distance needs a positive decimal number up to 1000000, not '0x1p-5'"},
      {"no number at all", {"--distance", "inf"},
       "--distance needs a positive decimal number up to 1000000, not 'inf'"},
      {"a lone exponent", {"--distance", "1e"},
       "--distance needs a positive decimal number up to 1000000, not '1e'"},
      {"too far", {"--distance", "1000001"},
       "--distance needs a positive decimal number up to 1000000, not '1000001'"},
      {"points", {"--max-points", "16777216"}, ""},
      {"too many points", {"--max-points", "16777217"},
       "--max-points needs a whole number from 1 to 16777216, not '16777217'"},
      {"no points", {"--max-points", "0"},
       "--max-points needs a whole number from 1 to 16777216, not '0'"},
      {"no findings listed", {"--max-findings", "0"}, ""},
      {"findings no number", {"--max-findings", "-1"},
       "--max-findings needs a whole number from 0 to 1000000000, not '-1'"},
      {"report all", {"--report-all"}, ""},
      {"report all takes no value", {"--report-all=1"}, "option '--report-all' takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const A got = readargs(c.args);
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.action, *c.error ? A::bad : A::run);
  }
  // The defaults, and what the options set.
  const A none = readargs({});
  EXPECT_EQ(none.o.jobs, 1);
  EXPECT_EQ(stepper::jobsof(none.o), 1);
  EXPECT_EQ(none.o.distancetext, "0.025");
  EXPECT_EQ(none.o.distance, 0.025L);
  EXPECT_EQ(none.o.maxpoints, 16777216);
  EXPECT_EQ(none.o.maxfindings, 1000);
  EXPECT_FALSE(none.o.reportall);
  const A set = readargs({"--jobs", "0", "--distance", "25e-3", "--max-points", "5",
                          "--max-findings", "2", "--report-all"});
  ASSERT_EQ(set.action, A::run);
  EXPECT_GE(stepper::jobsof(set.o), 1);
  EXPECT_EQ(set.o.distancetext, "25e-3");
  EXPECT_EQ(set.o.distance, 0.025L) << "the nearest extended, as the engine's own";
  EXPECT_EQ(set.o.maxpoints, 5);
  EXPECT_EQ(set.o.maxfindings, 2);
  EXPECT_TRUE(set.o.reportall);
}

TEST(step_options, the_help_names_every_new_option) {
  const std::string help = stepper::helptext();
  for (const char* word : {"--jobs N", "--distance D", "--max-points N", "--max-findings N",
                           "--report-all", "# PLACE", "  stopped: 100000 steps, none refused"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(step_distance, every_edge_moves_by_the_distance_given) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string final;  // the square after two steps
  };
  const Case cases[] = {
      {"the default", {"--steps", "2"},
       "POLYGON ((0.05000000074505806 0.05000000074505806, 0.9500000476837158 0.05000000074505806, "
       "0.9500000476837158 0.9500000476837158, 0.05000000074505806 0.9500000476837158, "
       "0.05000000074505806 0.05000000074505806))"},
      {"0.025 is the default", {"--steps", "2", "--distance", "0.025"},
       "POLYGON ((0.05000000074505806 0.05000000074505806, 0.9500000476837158 0.05000000074505806, "
       "0.9500000476837158 0.9500000476837158, 0.05000000074505806 0.9500000476837158, "
       "0.05000000074505806 0.05000000074505806))"},
      {"so is 25e-3", {"--steps", "2", "--distance", "25e-3"},
       "POLYGON ((0.05000000074505806 0.05000000074505806, 0.9500000476837158 0.05000000074505806, "
       "0.9500000476837158 0.9500000476837158, 0.05000000074505806 0.9500000476837158, "
       "0.05000000074505806 0.05000000074505806))"},
      {"a tenth", {"--steps", "2", "--distance", "0.1"},
       "POLYGON ((0.20000000298023224 0.20000000298023224, 0.7999999523162842 0.20000000298023224, "
       "0.7999999523162842 0.7999999523162842, 0.20000000298023224 0.7999999523162842, "
       "0.20000000298023224 0.20000000298023224))"},
      {"outwards by 2", {"--steps", "2", "--distance", "2", "--expand"},
       "POLYGON ((-4 -4, 5 -4, 5 5, -4 5, -4 -4))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const outcome r = step(c.args, square);
    EXPECT_EQ(notimes(r.out), "# -:1\n1 0 OK  time= T usecs\n2 0 OK  time= T usecs\n" + c.final + "\n");
    EXPECT_EQ(r.status, 0);
  }
  // Shrunk past its middle by a half: collapsed at the first step.
  const outcome half = step({"--distance", "0.5"}, square);
  EXPECT_NE(half.out.find("1 6 polygon collapsed"), std::string::npos) << half.out;
  // The exact check measures against the decimal itself: stepping by the
  // nearest extended to 0.1 stays within half an ulp of the scale a step,
  // where measuring against 1/40 would show errors of thousands of ulps.
  const outcome exact = step({"--exact", "--distance", "0.1", "--steps", "2"}, square);
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(notimes(exact.out),
            "# -:1\n1 0 OK  time= T usecs exact=0.40@2\n2 0 OK  time= T usecs exact=0.40@2\n"
            "  drift: 0.80@2 after 2 steps\n" + cases[3].final + "\n");
}

TEST(step_limits, a_geometry_over_max_points_is_refused_with_its_place) {
  const outcome r = step({"--max-points", "4"},
                         std::string(square) + "\nPOLYGON ((0 0, 1 0, 0 1, 0 0))\n");
  // Refused at the fifth point.
  EXPECT_EQ(r.err, "marendo-step: -:1:31: the geometry holds more than 4 points\n");
  EXPECT_EQ(notimes(r.out), "# -:2\n1 0 OK  time= T usecs\n"
                            "POLYGON ((0.02500000037252903 0.02500000037252903, "
                            "0.9396446943283081 0.02500000037252903, "
                            "0.02500000037252903 0.9396446943283081, "
                            "0.02500000037252903 0.02500000037252903))\n");
  EXPECT_EQ(r.status, 2);
}

class step_jobs : public testsupport::TempFolderTest {};

// A regular n-gon of radius r around the origin as a WKT line, its corners
// printed with the given decimals; each corner repeated times over, and
// corners a and b (0-based, a < b) swapped when a != b.
std::string regulargon(int n, double r, int decimals, int a = 0, int b = 0, int repeated = 1) {
  std::vector<std::string> corners;
  char buf[96];
  for (int k = 0; k < n; ++k) {
    std::snprintf(buf, sizeof buf, "%.*f %.*f", decimals, r * std::cos(2 * M_PI * k / n), decimals,
                  r * std::sin(2 * M_PI * k / n));
    for (int t = 0; t < repeated; ++t) corners.push_back(buf);
  }
  std::swap(corners[static_cast<std::size_t>(a)], corners[static_cast<std::size_t>(b)]);
  std::string ring = "POLYGON ((";
  for (const std::string& c : corners) ring += c + ", ";
  return ring + corners.front() + "))";
}

// The lines of an output that are the engine's own results: the places,
// the step lines without what --exact appends, the "  at:" lines and the
// final polygons.
std::string engineresults(const std::string& out) {
  static const std::regex exactsuffix(" exact=[0-9.inf]+@[0-9]+$");
  std::istringstream in(notimes(out));
  std::string line, kept;
  while (std::getline(in, line)) {
    if (line.rfind("  finding:", 0) == 0 || line.rfind("  exact:", 0) == 0 ||
        line.rfind("  drift:", 0) == 0)
      continue;
    kept += std::regex_replace(line, exactsuffix, "") + "\n";
  }
  return kept;
}

TEST_F(step_jobs, a_ring_of_more_than_40_corners_is_followed_by_every_reporter) {
  // A valid 200-gon, and one with corners 101 and 102 swapped: edges 100
  // and 102 cross.
  const std::string valid = regulargon(200, 100, 2);
  const std::string crossed = regulargon(200, 100, 2, 100, 101);
  const std::string in = file("rings.wkt", valid + "\n" + crossed + "\n");
  const outcome plain = step({"--steps", "2", in});
  ASSERT_EQ(plain.status, 1) << plain.err;
  ASSERT_NE(plain.out.find("1 5 intersecting edges\n  at: edge 100 (corner 100 to 101) meets edge "
                           "102 (corner 102 to 103)\n"),
            std::string::npos)
      << plain.out;
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const std::string svg = dir + "/p.svg", html = dir + "/r.html";
  const Case cases[] = {
      {"findings", {"--findings"}},
      {"exact", {"--exact"}},
      {"pictures", {"--svg", svg}},
      {"report", {"--report", html, "--exact"}},
      {"all of them on four jobs", {"--jobs", "4", "--findings", "--exact", "--svg", svg, "--report", html}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--steps", "2", in});
    const outcome r = step(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    // The reporters add lines; the engine's results stay as they were.
    EXPECT_EQ(engineresults(r.out), engineresults(plain.out));
  }
  // The findings name the pair the check refused first.
  const outcome found = step({"--findings", in});
  EXPECT_NE(found.out.find("  at: edge 100 (corner 100 to 101) meets edge 102 (corner 102 to 103)\n"
                           "  finding: edge 100 (corner 100 to 101) meets edge 102 (corner 102 to 103) at ("),
            std::string::npos)
      << found.out;
  // The exact check measures every OK step of the valid ring, and its drift.
  const outcome exact = step({"--exact", "--steps", "2", in});
  EXPECT_TRUE(std::regex_search(exact.out, std::regex("\n1 0 OK  time= [0-9]+ usecs exact=[0-9]+\\.[0-9]{2}@[0-9]+\n")))
      << exact.out;
  EXPECT_EQ(count(exact.out, "  drift: "), 1);
  // Pictures: both polygons drawn corner by corner with their WKT, the
  // crossing marked; the report's rows count 201 points.
  const std::string picture = testsupport::slurp(svg);
  EXPECT_NE(picture.find("line 2: shrink, 2 steps, refused at step 1: intersecting edges"), std::string::npos);
  EXPECT_NE(picture.find("data-wkt=\"POLYGON ((100 0, 99.94999694824219 3.140000104904175, "),
            std::string::npos);
  EXPECT_EQ(picture.find("data-source"), std::string::npos);
  EXPECT_NE(picture.find("<line "), std::string::npos) << "the meeting edges are marked";
  const std::string page = testsupport::slurp(html);
  EXPECT_EQ(count(page, "<td class=\"n\">201</td>"), 2);
}

TEST_F(step_jobs, a_picture_of_a_large_ring_carries_its_place_and_marks_at_most_2000_findings) {
  // 12,000 corners: more than a picture writes corner by corner.
  const std::string large = file("large.wkt", regulargon(12000, 1000, 4) + "\n");
  const std::string svg = dir + "/p.svg", html = dir + "/r.html";
  const outcome r = step({"--steps", "2", "--svg", svg, "--report", html, large});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string picture = testsupport::slurp(svg);
  EXPECT_EQ(count(picture, "data-source=\"" + large + ":1\""), 3) << "start, steps and final";
  EXPECT_EQ(picture.find("data-wkt"), std::string::npos);
  EXPECT_LT(picture.size(), 200u * 1000);
  const std::string page = testsupport::slurp(html);
  EXPECT_EQ(count(page, "12001 points, too many to write here"), 2);
  EXPECT_LT(page.size(), 200u * 1000);
  // 700 corners, each three times over: 2,100 pairs of repeated corners,
  // 700 pairs of edges meeting across the empty edges, and the turn. The
  // text lists --max-findings of them; the picture marks 2,000 and says how
  // many more there are.
  const std::string thrice = file("thrice.wkt", regulargon(700, 100, 3, 0, 0, 3) + "\n");
  const outcome many = step({"--findings", "--svg", svg, thrice});
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(count(many.out, "  finding: corners "), 1000);
  EXPECT_NE(many.out.find("  finding: 1801 more\n"), std::string::npos) << many.out.substr(0, 400);
  const std::string marked = testsupport::slurp(svg);
  EXPECT_NE(marked.find("refused at step 1: duplicate point (2000 findings marked, 801 more)"),
            std::string::npos);
}

TEST_F(step_jobs, a_picture_names_a_distance_that_is_not_the_default) {
  const std::string in = file("in.wkt", std::string(square) + "\n#! --expand --distance 0.5\n" + square + "\n" + square + "\n");
  const std::string svg = dir + "/p.svg";
  step({"--svg", svg, in});
  std::string picture = testsupport::slurp(svg);
  EXPECT_NE(picture.find(">line 1: shrink, 1 step, OK<"), std::string::npos);
  EXPECT_NE(picture.find(">line 3: expand by 0.5, 1 step, OK<"), std::string::npos);
  EXPECT_NE(picture.find(">line 4: shrink, 1 step, OK<"), std::string::npos);
  step({"--svg", svg, "--distance", "1e-2", in});
  picture = testsupport::slurp(svg);
  EXPECT_NE(picture.find(">line 1: shrink by 1e-2, 1 step, OK<"), std::string::npos);
  EXPECT_NE(picture.find(">line 3: expand by 0.5, 1 step, OK<"), std::string::npos);
}

TEST(step_limits, findings_past_the_cap_are_counted_in_one_line) {
  // The pentagram: five meeting pairs and the wrong turn.
  const std::string star = "POLYGON ((0 4, 2 -3, -3 1, 3 1, -2 -3, 0 4))";
  const outcome all = step({"--findings"}, star);
  ASSERT_EQ(count(all.out, "  finding: "), 6) << all.out;
  struct Case {
    const char* max;
    int listed;
    const char* more;  // "" when none is left
  };
  const Case cases[] = {
      {"0", 0, "  finding: 6 more\n"},
      {"1", 1, "  finding: 5 more\n"},
      {"5", 5, "  finding: 1 more\n"},
      {"6", 6, ""},
      {"1000", 6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    const outcome r = step({"--findings", "--max-findings", c.max}, star);
    EXPECT_EQ(count(r.out, "  finding: ") - (*c.more ? 1 : 0), c.listed) << r.out;
    if (*c.more) {
      EXPECT_NE(r.out.find(std::string(c.more) + "POLYGON"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, all.out);
    }
    EXPECT_EQ(r.out.find("more"), *c.more ? r.out.find(c.more) + 13 : std::string::npos);
  }
}

// A corpus of every kind of line: good rings, refused ones, lines that
// cannot be read, comments and blanks, a line too long to be read.
std::string mixedcorpus(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) {
    const std::string x = std::to_string(k % 37), x1 = std::to_string(k % 37 + 1 + k % 3);
    switch (k % 9) {
      case 0: text += "# comment " + std::to_string(k) + "\n"; break;
      case 1: text += "\n"; break;
      case 2: text += "POLYGON ((0 0, 1 0\n"; break;
      case 3: text += std::string(bowtie) + "\n"; break;
      case 4: text += "POINT (" + x + " 2)\n"; break;
      case 5: text += "POLYGON ((0 0, 4 0, 4 4, 2 0.000001, 0 4, 0 0))\n"; break;
      default:
        text += "POLYGON ((" + x + " 0, " + x1 + " 0, " + x1 + " 1, " + x + " 1, " + x + " 0))\n";
    }
  }
  return text;
}

TEST_F(step_jobs, many_jobs_write_what_one_job_writes) {
  // Its last line is a ring of 12,000 corners with a crossing: findings,
  // the exact check and a picture of a large polygon, on a worker too.
  const std::string a = file("a.wkt", mixedcorpus(400) + regulargon(12000, 1000, 4, 6000, 6001) + "\n");
  // Line 131 is over 1 MiB: it is read on by the reading, not by a worker.
  const std::string b = file("b.wkt", mixedcorpus(130) + "POLYGON ((0 0, 1 0," +
                                          std::string(1024 * 1024 + 5, ' ') + " 1 1, 0 1, 0 0))" +
                                          "\n" + square + "\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"plain", {}},
      {"three steps, findings, exact", {"--steps", "3", "--findings", "--exact"}},
      {"until refused", {"--until-refused", "--max-findings", "1", "--findings"}},
      {"repeated", {"--repeat", "3", "--steps", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pictures[2], reports[2];
    outcome runs[2];
    for (int k = 0; k < 2; ++k) {
      std::vector<std::string> args = c.args;
      const std::string svg = dir + "/p" + std::to_string(k) + ".svg";
      const std::string html = dir + "/r" + std::to_string(k) + ".html";
      for (const std::string& w : {std::string("--jobs"), std::string(k == 0 ? "1" : "4"),
                                   std::string("--svg"), svg, std::string("--report"), html, a,
                                   std::string("-"), b})
        args.push_back(w);
      runs[k] = step(args, mixedcorpus(50));
      pictures[k] = testsupport::slurp(svg);
      reports[k] = testsupport::slurp(html);
    }
    static const std::regex timing(" min=[0-9]+ median=[0-9]+ max=[0-9]+ ns");
    EXPECT_EQ(runs[1].status, runs[0].status);
    EXPECT_EQ(runs[1].err, runs[0].err);
    EXPECT_EQ(std::regex_replace(notimes(runs[1].out), timing, " R"),
              std::regex_replace(notimes(runs[0].out), timing, " R"));
    EXPECT_EQ(pictures[1], pictures[0]);
    EXPECT_EQ(notimes(reports[1]), notimes(reports[0]));
    // The corpus is all there: three inputs, every kind of line. Six lines
    // in nine are geometries: 44 times six, and one of the last four.
    EXPECT_EQ(count(runs[0].out, "# " + a + ":"), 44 * 6 + 1 + 1);
    EXPECT_NE(runs[0].out.find("# " + a + ":401\n1 5 intersecting edges"), std::string::npos);
    EXPECT_NE(pictures[0].find("data-source=\"" + a + ":401\""), std::string::npos);
    EXPECT_NE(runs[0].out.find("# " + b + ":131\n"), std::string::npos);
    EXPECT_NE(runs[0].out.find("# " + b + ":132\n"), std::string::npos);
    EXPECT_EQ(runs[0].status, 2);
  }
}

TEST(step_jobs_pipe, with_many_jobs_each_line_is_answered_before_the_next_comes) {
  // The built program on pipes: a line is sent only after the answer to the
  // one before has been read, so a job that waited for more lines to fill
  // itself would never be answered.
  using testsupport::conversation;
  conversation c({STEP_PROGRAM, "--jobs", "4"});
  ASSERT_TRUE(c.started());
  // Unit squares a unit apart, so that each answer ends in its own way.
  std::string want;
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const std::string x = std::to_string(k), x1 = std::to_string(k + 1);
    ASSERT_TRUE(c.send("POLYGON ((" + x + " 0, " + x1 + " 0, " + x1 + " 1, " + x + " 1, " + x +
                       " 0))\n"));
    // The polygon as the stepper in this process writes it.
    const std::string alone = step({}, "POLYGON ((" + x + " 0, " + x1 + " 0, " + x1 + " 1, " +
                                           x + " 1, " + x + " 0))").out;
    const std::string once = alone.substr(alone.find("POLYGON"));
    want += "# -:" + x + "\n1 0 OK  time= T usecs\n" + once;
    EXPECT_EQ(notimes(c.readuntil(conversation::output, once)), want);
  }
  ASSERT_TRUE(c.send("POLYGON ((0 0\n"));
  EXPECT_EQ(c.readuntil(conversation::error, "\n"), "marendo-step: -:6:14: expected ',' or ')'\n");
  EXPECT_EQ(c.wait(), 2);
}

// A counter that moves 500 ticks a reading: a step takes a fraction of a
// microsecond at any calibrated rate above 1,500 ticks a microsecond, also
// under a sanitizer that slows everything down.
std::uint64_t scriptedticks = 0;
std::uint64_t steadycycles() { return scriptedticks += 500; }

TEST(step_jobs_pipe, with_many_jobs_a_full_output_ends_the_run_as_with_one) {
  std::string input;
  for (int k = 0; k < 20000; ++k) input += std::string(square) + "\n";
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    testsupport::runoptions o;
    o.input = input;
    o.stdoutpath = "/dev/full";
    const testsupport::runresult r = testsupport::run({STEP_PROGRAM, "--jobs", jobs}, o);
    EXPECT_EQ(r.err, "marendo-step: cannot write the output: No space left on device\n");
    EXPECT_EQ(r.status, 2);
  }
}

TEST_F(step_jobs, the_report_shows_the_first_rows_whole_and_counts_the_rest) {
  // 150 OK squares and 1,010 refused bow-ties, and two lines that cannot be read.
  std::string text;
  for (int k = 0; k < 1010; ++k) text += std::string(bowtie) + "\n";
  for (int k = 0; k < 150; ++k) text += std::string(square) + "\n";
  text += "POINT (1\nMULTIPOINT ((1 2))\n";
  const std::string in = file("in.wkt", text);
  const std::string html = dir + "/r.html";
  step({}, square);  // the clock calibrates on the real counter first
  ASSERT_GT(clock_unit::ticksperusec, 1500);
  clock_unit::setclocksources(steadycycles, nullptr);
  const outcome r = step({"--report", html, in});
  clock_unit::setclocksources(nullptr, nullptr);
  EXPECT_EQ(r.status, 2);
  const std::string page = testsupport::slurp(html);
  // Rows with a picture: the first 1,000 refused and the first 100 OK.
  EXPECT_EQ(count(page, "<tr id=\"row-"), 1100);
  EXPECT_EQ(count(page, "<tr class=\"compact\" id=\"row-"), 10);
  EXPECT_NE(page.find("<tr class=\"compact\" id=\"row-line-1001\"><td class=\"n\">1001</td>"
                      "<td class=\"n\">5</td><td class=\"n\">1</td><td>intersecting edges</td>"
                      "<td>edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr id=\"row-line-1110\">"), std::string::npos);
  EXPECT_EQ(page.find("<tr id=\"row-line-1111\">"), std::string::npos);
  EXPECT_NE(page.find("<p id=\"notshown\">50 OK geometries not shown; --report-all shows them</p>"),
            std::string::npos);
  // Its inputs, the lines read, the unreadable ones with their places.
  EXPECT_NE(page.find("<tr><td>" + in + "</td><td class=\"n\">1,162</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("<tr><td>" + in + ":1161:9</td><td>expected a number</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>" + in + ":1162:1</td><td>multi-part geometries are not supported"),
            std::string::npos);
  // Times under a microsecond in ns, the rows' and the summary's.
  EXPECT_TRUE(std::regex_search(page, std::regex("<td class=\"n\">[0-9]{1,3} ns</td>"))) << "no ns";
  EXPECT_TRUE(std::regex_search(page, std::regex("<th>median step time</th><td class=\"n\">[0-9]{1,3} ns</td>")));
  // The result cell keeps the engine's own text.
  EXPECT_FALSE(std::regex_search(page, std::regex("<td class=\"n\">[0-9]+ usecs</td>")));
  EXPECT_NE(page.find("<td>OK  time= 0 usecs</td>"), std::string::npos);
  // The plots: the time dots, the refusals by code (1,010 of code 5).
  EXPECT_EQ(count(page, "<svg class=\"plot\""), 2);
  EXPECT_NE(page.find("median step time against corners, 150 geometries"), std::string::npos);
  EXPECT_NE(page.find("<title>1010</title>"), std::string::npos);
  // With --report-all every geometry has its picture.
  const std::string every = dir + "/all.html";
  step({"--report", every, "--report-all", "--exact", in});
  const std::string all = testsupport::slurp(every);
  EXPECT_EQ(count(all, "<tr id=\"row-"), 1160);
  EXPECT_EQ(all.find("not shown"), std::string::npos);
  // With --exact the worst errors' histogram too: 150 squares at 0.40 ulp.
  EXPECT_EQ(count(all, "<svg class=\"plot\""), 3);
  EXPECT_NE(all.find("worst exact error of each geometry"), std::string::npos);
}

TEST_F(step_jobs, the_report_names_the_first_hundred_unreadable_lines_and_counts_the_rest) {
  std::string text;
  for (int k = 0; k < 130; ++k) text += "POLYGON ((0 0, 1 0\n";
  const std::string in = file("bad.wkt", text);
  const std::string html = dir + "/r.html";
  step({"--report", html, in, "-"}, square);
  const std::string page = testsupport::slurp(html);
  EXPECT_EQ(count(page, "<td>expected &#39;,&#39; or &#39;)&#39;</td>"), 100);
  EXPECT_NE(page.find(in + ":100:19</td>"), std::string::npos);
  EXPECT_EQ(page.find(in + ":101:19</td>"), std::string::npos);
  EXPECT_NE(page.find("<tr><td colspan=\"2\">and 30 more</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("<tr><td>- (standard input)</td><td class=\"n\">1</td></tr>"),
            std::string::npos);
}

TEST_F(step_jobs, the_report_of_100000_geometries_stays_under_20_mb) {
  // Convex rings of 3 to 16 corners around a 100 x 100 field; every tenth
  // of four corners or more has two corners swapped, so that edges cross.
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> corners(3, 16);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::string text;
  char buf[64];
  long long crossed = 0;
  for (int g = 0; g < 100000; ++g) {
    const int k = corners(rng);
    const double cx = 100 * unit(rng), cy = 100 * unit(rng), r = 1 + 9 * unit(rng);
    std::vector<double> a(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) a[static_cast<std::size_t>(i)] = 2 * M_PI * (i + 0.1 + 0.8 * unit(rng)) / k;
    if (g % 10 == 0 && k >= 4) {
      std::swap(a[1], a[2]);
      ++crossed;
    }
    text += "POLYGON ((";
    for (int i = 0; i <= k; ++i) {
      const double t = a[static_cast<std::size_t>(i % k)];
      std::snprintf(buf, sizeof buf, "%s%.4f %.4f", i ? ", " : "", cx + r * std::cos(t),
                    cy + r * std::sin(t));
      text += buf;
    }
    text += "))\n";
  }
  const std::string html = dir + "/big.html";
  const outcome r = step({"--report", html}, text);
  EXPECT_EQ(r.status, 1);
  const std::string page = testsupport::slurp(html);
  EXPECT_LE(page.size(), 20u * 1000 * 1000);
  // Every geometry is in it: 1,000 pictured and the other refused compact,
  // 100 OK pictured and the rest counted.
  const int compact = count(page, "<tr class=\"compact\"");
  EXPECT_EQ(count(page, "<tr id=\"row-"), 1100);
  EXPECT_GT(compact, crossed * 9 / 10 - 1000) << "most swapped rings are refused";
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page, m, std::regex("<p id=\"notshown\">([0-9]+),([0-9]{3}) OK")));
  EXPECT_EQ(std::stoi(m[1]) * 1000 + std::stoi(m[2]), 100000 - 1100 - compact);
}

}  // namespace
