// The window program's start in this process, its calibration and window
// stood in for: where X is the only platform the toolkit will try and
// DISPLAY cannot serve, the refusal comes before the calibration, and
// nothing after it runs; everywhere else the calibration comes first, then
// the window, whose start decides.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/start.h"

namespace {

// The display variables of this process, cleared for a test and put back.
class startorder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : names) {
      // The value is copied into a string before unsetenv runs, because the pointer getenv gives
      // need not outlive a change to the environment. A variable that was not set gets no entry,
      // while one set to an empty value is kept as empty.
      if (const char* v = std::getenv(n)) saved_[n] = v;
      unsetenv(n);
    }
  }
  void TearDown() override {
    // Clearing comes first because a test may have set a variable that had no value before; the
    // loop over saved_ alone would leave that one behind.
    for (const char* n : names) unsetenv(n);
    for (const auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
  }
  // A test may set only variables named here: SetUp, TearDown and the table's loop clear no
  // others, so another would leak into later tests.
  static constexpr const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                          "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};

  struct outcome {
    int status = -1;
    std::vector<std::string> steps;  // what ran, in order
    std::string out, err;
  };
  // Runs app::startwindow with "marendo" as the program name, followed by args. The two steps only
  // record that they ran, and the window step returns 0, so a status of 0 beside both steps is
  // that of a successful window.
  static outcome start(const std::vector<std::string>& args) {
    outcome r;
    app::startsteps s;
    s.calibrate = [&] { r.steps.push_back("calibrate"); };
    s.runwindow = [&](const commandline::options&, const char* program) {
      r.steps.push_back(std::string("window ") + program);
      return 0;
    };
    // The pointers refer to the strings in args, which outlive the call. The closing null is not
    // counted: {"--help"} makes three entries and a count of 2.
    std::vector<const char*> argv = {"marendo"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    r.status = app::startwindow(static_cast<int>(argv.size()) - 1, argv.data(), s, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

 private:
  std::map<std::string, std::string> saved_;
};

const std::vector<std::string> nothing;
const std::vector<std::string> started = {"calibrate", "window marendo"};

TEST_F(startorder, a_display_fault_is_said_before_the_calibration) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    std::string err;  // empty: the calibration, then the window
  };
  // The number lies between 40000 and 59999 and varies with the process id, so 12345 gives
  // ":52345". The cases keep bare pointers into this string, so it must outlive them.
  const std::string unused = ":" + std::to_string(40000 + getpid() % 20000);
  const std::vector<Case> cases = {
      {"nothing set", {},
       "marendo: no display found (DISPLAY is not set); start it in a desktop session, "
       "set DISPLAY, or run it under xvfb-run\n"},
      {"a list of nothing", {{"QT_QPA_PLATFORM", ";"}},
       "marendo: no display found (DISPLAY is not set); start it in a desktop session, "
       "set DISPLAY, or run it under xvfb-run\n"},
      {"not a display name", {{"DISPLAY", "garbage"}},
       "marendo: DISPLAY=garbage is not an X display name; set DISPLAY to one such as :0\n"},
      {"nothing listens", {{"DISPLAY", unused.c_str()}},
       "marendo: cannot open the X display " + unused + "; start an X server or set DISPLAY\n"},
      {"an X session, nothing listens", {{"DISPLAY", unused.c_str()}, {"XDG_SESSION_TYPE", "x11"}},
       "marendo: cannot open the X display " + unused + "; start an X server or set DISPLAY\n"},
      {"xcb chosen without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}},
       "marendo: QT_QPA_PLATFORM asks for X (xcb) but DISPLAY is not set; "
       "set DISPLAY to a running X server such as :0\n"},
      {"xcb with options, in capitals, not a name",
       {{"QT_QPA_PLATFORM", "XCB:nograb"}, {"DISPLAY", "garbage"}},
       "marendo: DISPLAY=garbage is not an X display name; set DISPLAY to one such as :0\n"},
      // The toolkit may start elsewhere: its start decides.
      {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, ""},
      {"a list that goes on after xcb", {{"QT_QPA_PLATFORM", "xcb;offscreen"}, {"DISPLAY", "garbage"}},
       ""},
      {"a Wayland display named", {{"WAYLAND_DISPLAY", "wayland-none"}, {"DISPLAY", "garbage"}}, ""},
      {"a Wayland socket given", {{"WAYLAND_SOCKET", "9"}}, ""},
      {"a Wayland session", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", unused.c_str()}}, ""},
      {"an unknown platform", {{"QT_QPA_PLATFORM", "nosuch"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so each case clears what the last one set. Otherwise
    // "xcb chosen without DISPLAY" would still see the DISPLAY of the case before it.
    for (const char* n : names) unsetenv(n);
    for (const auto& [k, v] : c.settings) setenv(k, v, 1);
    const outcome r = start({});
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // An expected message means status 1 and no step run; an empty one means the window's own 0
    // after both steps, in order.
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(r.steps, c.err.empty() ? started : nothing);
  }
}

TEST_F(startorder, the_command_line_answers_before_any_display_step) {
  // With no other variable set, this value alone is refused with status 1, so the 0 and 2 below
  // show that the arguments were answered first.
  setenv("DISPLAY", "garbage", 1);
  const outcome help = start({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, commandline::usage());
  EXPECT_EQ(help.steps, nothing);
  const outcome version = start({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, commandline::version() + "\n");
  EXPECT_EQ(version.steps, nothing);
  const outcome bad = start({"--nosuch"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  // The leading newline requires the hint to stand on a line of its own, after the reason.
  EXPECT_NE(bad.err.find("\nTry 'marendo --help' for more information.\n"), std::string::npos)
      << bad.err;
  // Searching backwards from position 0 can match only at the very start, so this is a test of the
  // prefix.
  EXPECT_EQ(bad.err.rfind("marendo: ", 0), 0u) << bad.err;
  EXPECT_EQ(bad.steps, nothing);
}

}  // namespace
