// The stepper as a user runs it: the built program, started with a clean
// environment (no DISPLAY), its standard output, error and exit status.
// Its results are checked against known engine results and against the
// engine itself run in this process on the same input.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "clock/clock_unit.h"
#include "engine/poly_unit.h"
#include "tests/cases/tempfolder.h"

namespace {

namespace fs = std::filesystem;

struct run_result {
  int status = -1;
  std::string out;
  std::string err;
};

using casestest::slurp;

class stepper : public casestest::TempFolderTest {
 protected:
  // Runs the program with args, input on standard input, and an environment
  // of PATH alone; stdout may be sent elsewhere (such as /dev/full).
  run_result run(const std::vector<std::string>& args, const std::string& input = "",
                 const std::string& stdoutpath = "") {
    const std::string in = file("stdin", input);
    const std::string out = stdoutpath.empty() ? dir + "/stdout" : stdoutpath;
    const std::string err = dir + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv0 = {STEP_PROGRAM};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv0) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // No DISPLAY, no locale; a sanitizer build's settings pass through.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    pid_t pid = 0;
    run_result r;
    if (posix_spawn(&pid, STEP_PROGRAM, &actions, nullptr, argv.data(), envp.data()) != 0) return r;
    posix_spawn_file_actions_destroy(&actions);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (stdoutpath.empty()) r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
};

// Step times vary: every "time= N usecs" reads as "time= T usecs".
std::string notimes(const std::string& text) {
  static const std::regex time("time= [0-9]+ usecs");
  return std::regex_replace(text, time, "time= T usecs");
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) out.push_back(l);
  return out;
}

// The engine run here, as the stepper should run it: a fresh engine, then
// the steps; returns the lines the stepper should print, times as T.
std::string engineoutput(const std::vector<cases::fpoint>& pts, bool expand, int steps,
                         bool untilrefused = false) {
  for (int i = 1; i <= poly_unit::maxpoints; ++i) {
    poly_unit::pointlist[i] = cases::fpoint{0, 0};
    poly_unit::edgelist[i] = poly_unit::edgerec{0, 0, 0, 0, 0, 0};
  }
  poly_unit::edgecount = 0;
  poly_unit::polystatus = 0;
  poly_unit::isect_ok = 0;
  poly_unit::isect_s = 0;
  poly_unit::isect_t = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) poly_unit::pointlist[i + 1] = pts[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(pts.size());
  std::string out;
  for (int k = 1; k <= steps; ++k) {
    poly_unit::offsetpolygon(expand);
    out += std::to_string(k) + " " + std::to_string(poly_unit::polystatus) + " " +
           poly_unit::resulttext() + "\n";
    if (poly_unit::polystatus != 0) {
      out += "  at: " + poly_unit::refusalwhere() + "\n";
      if (untilrefused) break;
    }
  }
  out += cases::writewkt(poly_unit::pointlist.data(), poly_unit::pointcount) + "\n";
  return notimes(out);
}

std::vector<cases::fpoint> parsed(const std::string& wkt) {
  const cases::readresult r = cases::readwkt(wkt);
  EXPECT_TRUE(r.ok) << r.error;
  return r.points;
}

TEST_F(stepper, known_engine_results_bit_for_bit) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* input;
    const char* output;  // times as T
    int status;
  };
  const Case cases_[] = {
      {"unit square shrinks by default", {}, "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))",
       "1 0 OK  time= T usecs\n"
       "POLYGON ((0.025 0.025, 0.975 0.025, 0.975 0.975, 0.025 0.975, 0.025 0.025))\n",
       0},
      {"clockwise unit square expands", {"--expand"}, "polygon ((0 0, 0 1, 1 1, 1 0, 0 0))\n",
       "1 0 OK  time= T usecs\n"
       "POLYGON ((-0.025 -0.025, -0.025 1.025, 1.025 1.025, 1.025 -0.025, -0.025 -0.025))\n",
       0},
      {"a corner on a straight run moves straight out", {"--expand"},
       "POLYGON ((0 0, 1 0, 2 0, 2 2, 0 2, 0 0))",
       "1 0 OK  time= T usecs\n"
       "POLYGON ((-0.025 -0.025, 1 -0.025, 2.025 -0.025, 2.025 2.025, -0.025 2.025, "
       "-0.025 -0.025))\n",
       0},
      {"a closed line is the same polygon", {"--shrink"}, "LINESTRING (0 0, 1 0, 1 1, 0 1, 0 0)",
       "1 0 OK  time= T usecs\n"
       "POLYGON ((0.025 0.025, 0.975 0.025, 0.975 0.975, 0.025 0.975, 0.025 0.025))\n",
       0},
      {"no steps prints the polygon as read", {"--steps", "0"}, "linestring (1e0 +2, .5 -0.0)",
       "LINESTRING (1 2, 0.5 -0)\n", 0},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    const run_result r = run(c.args, c.input);
    EXPECT_EQ(notimes(r.out), c.output);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, c.status);
  }
}

TEST_F(stepper, same_steps_and_bits_as_the_engine_itself) {
  struct Case {
    const char* name;
    const char* wkt;
    bool expand;
    int steps;
    int status;
  };
  const Case cases_[] = {
      {"triangle grows", "POLYGON ((0 0, 2 0, 0 2, 0 0))", true, 15, 0},
      {"concave L shrinks", "POLYGON ((0 0, 4 0, 4 1, 1 1, 1 4, 0 4, 0 0))", false, 15, 0},
      {"clockwise pentagon grows", "POLYGON ((0 0, -0.5 1.5, 1 2.5, 2.5 1.5, 2 0, 0 0))", true, 15,
       0},
      {"thin L shrinks until its edges cross",
       "POLYGON ((0 0, 4 0, 4 0.5, 0.5 0.5, 0.5 4, 0 4, 0 0))", false, 40, 1},
      {"too few points", "LINESTRING (0 0, 1 0)", false, 2, 1},
      {"not closed", "LINESTRING (0 0, 1 0, 1 1, 0 1)", false, 1, 1},
      {"wrong polygon", "POLYGON ((0 0, 1 0, 2 0, 0 0))", true, 1, 1},
      {"duplicate point", "POLYGON ((0 0, 2 0, 2 2, 1 1, 2 0, 0 2, 0 0))", false, 1, 1},
      {"bow-tie", "POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))", false, 1, 1},
  };
  std::string all, want;
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    const std::string steps = std::to_string(c.steps);
    const run_result r = run({c.expand ? "--expand" : "--shrink", "--steps", steps}, c.wkt);
    const std::string expected = engineoutput(parsed(c.wkt), c.expand, c.steps);
    EXPECT_EQ(notimes(r.out), expected);
    EXPECT_EQ(r.status, c.status);
  }
  // Several geometries in one input: each starts from a fresh engine.
  const run_result r = run({"--steps", "3"},
                           "POLYGON ((0 0, 4 0, 4 1, 1 1, 1 4, 0 4, 0 0))\n"
                           "POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))\n"
                           "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n");
  EXPECT_EQ(notimes(r.out),
            engineoutput(parsed("POLYGON ((0 0, 4 0, 4 1, 1 1, 1 4, 0 4, 0 0))"), false, 3) +
                engineoutput(parsed("POLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))"), false, 3) +
                engineoutput(parsed("POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))"), false, 3));
  EXPECT_EQ(r.status, 1);
}

TEST_F(stepper, until_refused_finds_the_collapse) {
  struct Case {
    const char* name;
    const char* wkt;
    int okdsteps;
  };
  const Case cases_[] = {
      {"1 x 1 square", "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))", 20},
      {"1 x 1 square, clockwise", "POLYGON ((0 0, 0 1, 1 1, 1 0, 0 0))", 20},
      {"6 x 4 rectangle around the origin", "POLYGON ((-3 -2, 3 -2, 3 2, -3 2, -3 -2))", 80},
      {"thin triangle", "POLYGON ((-5 0, 5 0, -5 0.5, -5 0))", 9},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    const run_result r = run({"--until-refused"}, c.wkt);
    const std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(c.okdsteps) + 3);
    for (int k = 1; k <= c.okdsteps; ++k)
      EXPECT_EQ(notimes(got[k - 1]), std::to_string(k) + " 0 OK  time= T usecs");
    EXPECT_EQ(got[c.okdsteps], std::to_string(c.okdsteps + 1) + " 6 polygon collapsed");
    EXPECT_EQ(got[c.okdsteps + 1].rfind("  at: ", 0), 0u);
    EXPECT_EQ(notimes(r.out), engineoutput(parsed(c.wkt), false, 100000, true));
    EXPECT_EQ(r.status, 1);
  }
  // Growing never collapses: the limit of 100000 steps ends it, all OK.
  const run_result grow = run({"--until-refused", "--expand"}, "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))");
  EXPECT_EQ(lines(grow.out).size(), 100001u);
  EXPECT_EQ(notimes(lines(grow.out)[99999]), "100000 0 OK  time= T usecs");
  EXPECT_EQ(grow.status, 0);
}

TEST_F(stepper, repeat_times_every_step_and_keeps_the_bits) {
  const char* const wkt = "POLYGON ((0 0, 4 0, 4 1, 1 1, 1 4, 0 4, 0 0))\nPOLYGON ((0 0, 2 2, 2 0, 0 2, 0 0))";
  const run_result timed = run({"--steps", "4", "--repeat", "25"}, wkt);
  const run_result plain = run({"--steps", "4"}, wkt);
  EXPECT_EQ(timed.status, 1);
  EXPECT_EQ(timed.err, "");
  // Without the timing the output is the plain run's.
  static const std::regex timing(" min=([0-9]+) median=([0-9]+) max=([0-9]+) ns$");
  std::string stripped;
  int timedlines = 0;
  for (const std::string& l : lines(timed.out)) {
    std::smatch m;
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
  EXPECT_EQ(timedlines, 8);
  EXPECT_EQ(notimes(stripped), notimes(plain.out));
}

TEST_F(stepper, usage_help_and_version) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;  // the first line of standard error
  };
  const Case cases_[] = {
      {{"--bogus"}, 2, "marendo-step: unknown option '--bogus'"},
      {{"-x"}, 2, "marendo-step: unknown option '-x'"},
      {{"--steps"}, 2, "marendo-step: option '--steps' needs a number"},
      {{"--steps", "x"}, 2, "marendo-step: --steps needs a whole number from 0 to 1000000000, not 'x'"},
      {{"--steps=-1"}, 2, "marendo-step: --steps needs a whole number from 0 to 1000000000, not '-1'"},
      {{"--repeat", "0"}, 2, "marendo-step: --repeat needs a whole number from 1 to 1000000, not '0'"},
      {{"--help=yes"}, 2, "marendo-step: option '--help' takes no value"},
      {{"--shrink", "--expand"}, 2, "marendo-step: --shrink and --expand exclude each other"},
      {{"--steps", "2", "--until-refused"}, 2,
       "marendo-step: --steps and --until-refused exclude each other"},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.args[0]);
    const run_result r = run(c.args, "POINT (1 2)");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(lines(r.err).at(0), c.err);
    EXPECT_NE(r.err.find("Try 'marendo-step --help'"), std::string::npos);
    EXPECT_EQ(r.out, "") << "nothing is stepped";
  }
  const run_result version = run({"--version"});
  EXPECT_EQ(version.out, "marendo-step " MARENDO_VERSION "\n");
  EXPECT_EQ(version.status, 0);
  const run_result help = run({"--help"});
  EXPECT_EQ(help.out.rfind("Usage: marendo-step [--shrink | --expand]", 0), 0u);
  EXPECT_NE(help.out.find("--until-refused"), std::string::npos);
  EXPECT_EQ(help.status, 0);
}

TEST_F(stepper, bad_input_names_file_line_and_column_after_the_good_ones) {
  const std::string a = file("a.wkt", "# first\nPOLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n");
  const std::string b = file("b.wkt", "POINT (1 2)\n\nLINESTRING (0 0, 1 0, 1 1 ]\nPOINT (3 4)\n");
  const std::string c = file("c.wkt", "POINT (5 6)\n");
  const run_result r = run({a, b, c});
  EXPECT_EQ(notimes(r.out), engineoutput(parsed("POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))"), false, 1) +
                                engineoutput(parsed("POINT (1 2)"), false, 1));
  EXPECT_EQ(r.err, "marendo-step: " + b + ":3:27: expected ',' or ')'\n");
  EXPECT_EQ(r.status, 2);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string err;
  };
  const Case cases_[] = {
      {"missing file", {dir + "/none.wkt"}, "",
       "marendo-step: cannot read " + dir + "/none.wkt: No such file or directory\n"},
      {"a folder", {dir}, "", "marendo-step: cannot read " + dir + ": Is a directory\n"},
      {"standard input by '-'", {"-"}, "\n POLYGON ((0 0, 1 0, 1 1, 0 1))",
       "marendo-step: -:2:27: the polygon ring is not closed\n"},
      {"standard input without files", {}, "MULTIPOINT ((1 2))",
       "marendo-step: -:1:1: multi-part geometries are not supported\n"},
      {"input over 1 MB", {}, std::string(cases::maxtextbytes + 1, '\n'),
       "marendo-step: - is larger than 1 MB\n"},
  };
  for (const Case& k : cases_) {
    SCOPED_TRACE(k.name);
    const run_result e = run(k.args, k.input);
    EXPECT_EQ(e.err, k.err);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.status, 2);
  }
}

TEST_F(stepper, a_full_output_is_an_error) {
  const run_result r = run({"--steps", "1000"}, "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))", "/dev/full");
  EXPECT_EQ(r.err, "marendo-step: cannot write the output: No space left on device\n");
  EXPECT_EQ(r.status, 2);
}

TEST_F(stepper, needs_neither_qt_nor_a_display) {
  // Every run above has no DISPLAY; this one proves it steps that way, and
  // that no Qt library is loaded, directly or through another library.
  const run_result r = run({}, "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))");
  EXPECT_EQ(r.status, 0);
  const run_result ldd = [&] {
    run_result out;
    const std::string cmd = std::string("ldd '") + STEP_PROGRAM + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out.out += buf;
    out.status = p ? ::pclose(p) : -1;
    return out;
  }();
  EXPECT_EQ(ldd.status, 0) << ldd.out;
  EXPECT_NE(ldd.out.find("libc.so"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find("libQt"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find("libxcb"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find("libX11"), std::string::npos) << ldd.out;
}

}  // namespace
