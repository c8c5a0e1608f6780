// The one table of displays: the built program started where the toolkit
// cannot show its window gives one line on standard error naming the cause,
// and exit status 1 (no abort, no black window); where it can, it starts and
// keeps running. Below them, the X probe and the environment reading the
// line is made from.
#include "platform/display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/tempfolder.h"

namespace {

using forms::XScreenProbe;

// A Unix socket bound at path and nobody listening: what a compositor that
// went away leaves behind. The descriptor is closed at once.
bool stalesocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// An X server of our own (Xvfb picks a free display number and writes it to
// the pipe it is given), stopped at the end.
// -noreset: without it the server resets when our first probe disconnects, and a
// probe made during the reset finds nobody listening.
class Xvfb {
 public:
  explicit Xvfb(const char* screen) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // Only the writing end goes to the server.
    fcntl(fds[1], F_SETFD, 0);
    server_ = std::make_unique<testsupport::background>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                 "-noreset", "-nolisten", "tcp"});
    close(fds[1]);
    // The number comes as a line, which may arrive in more than one read.
    std::string line;
    char c = 0;
    while (server_->started() && line.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    if (c == '\n' && !line.empty()) display = ":" + line;
  }
  std::string display;  // empty when it did not start

 private:
  std::unique_ptr<testsupport::background> server_;
};

bool havexvfb() { return testsupport::found("Xvfb"); }

// ---- the program ----

// The program run in a clean display environment plus settings (NAME=value),
// ended after timeout seconds.
testsupport::runresult runprogram(const std::vector<std::string>& settings, double timeout) {
  testsupport::runoptions o;
  if (const char* home = std::getenv("HOME")) o.env.push_back(std::string("HOME=") + home);
  o.env.insert(o.env.end(), settings.begin(), settings.end());
  o.timeout = timeout;
  return testsupport::run({MARENDO_PROGRAM}, o);
}

// Runs of the program all at once: each start that reaches the toolkit
// calibrates the clock (half a second) first.
std::vector<testsupport::runresult> runall(const std::vector<std::vector<std::string>>& settings,
                                           double timeout) {
  std::vector<std::future<testsupport::runresult>> runs;
  for (const std::vector<std::string>& s : settings)
    runs.push_back(std::async(std::launch::async, runprogram, s, timeout));
  std::vector<testsupport::runresult> out;
  for (auto& r : runs) out.push_back(r.get());
  return out;
}

// The machine every case runs on: a 24-bit and an 8-bit X server, and a
// private runtime folder holding a stale Wayland socket.
class displays : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    runtime_ = new testsupport::tempfolder;
    stalesocket(runtime_->name("wayland-stale"));
    if (!havexvfb()) return;
    deep_ = new Xvfb("1280x1024x24");
    shallow_ = new Xvfb("1280x1024x8");
  }
  static void TearDownTestSuite() {
    delete deep_;
    delete shallow_;
    delete runtime_;
    deep_ = shallow_ = nullptr;
    runtime_ = nullptr;
  }
  void SetUp() override {
    if (!deep_) return;  // the cases that need no X server of ours still run
    ASSERT_FALSE(deep_->display.empty());
    ASSERT_FALSE(shallow_->display.empty());
  }
  // Without Xvfb, the cases that name one of our servers are left out.
  static bool runnable(const std::vector<std::string>& settings) {
    if (deep_) return true;
    for (const std::string& s : settings)
      if (s.find("{deep}") != std::string::npos || s.find("{shallow}") != std::string::npos)
        return false;
    return true;
  }
  // Text with {deep}, {shallow} and {runtime} put in.
  static std::string fill(std::string text) {
    const std::pair<const char*, std::string> marks[] = {
        {"{deep}", deep_ ? deep_->display : ""},
        {"{shallow}", shallow_ ? shallow_->display : ""},
        {"{runtime}", runtime_->path()}};
    for (const auto& [mark, with] : marks)
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, std::strlen(mark), with);
    return text;
  }
  static std::vector<std::string> environment(const std::vector<std::string>& settings) {
    std::vector<std::string> env = {fill("XDG_RUNTIME_DIR={runtime}")};
    for (const std::string& s : settings) env.push_back(fill(s));
    return env;
  }
  static Xvfb* deep_;
  static Xvfb* shallow_;
  static testsupport::tempfolder* runtime_;
};

Xvfb* displays::deep_ = nullptr;
Xvfb* displays::shallow_ = nullptr;
testsupport::tempfolder* displays::runtime_ = nullptr;

const char* const nodisplay =
    "marendo: no display found (DISPLAY is not set); start it in a desktop session, "
    "set DISPLAY, or run it under xvfb-run\n";
const char* const waylandchosen =
    "); install its plugin (Debian: qt6-wayland) and start it in a Wayland session, "
    "or use X: set QT_QPA_PLATFORM=xcb and DISPLAY\n";
const char* const waylandfound =
    "); install its plugin (Debian: qt6-wayland) and start it in a Wayland session, "
    "or set DISPLAY to an X server\n";

TEST_F(displays, where_the_window_cannot_show_one_line_and_status_1) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string line;  // {deep}, {shallow} and {runtime} filled in
  };
  const std::vector<Case> table = {
      {"nothing set", {}, nodisplay},
      {"nothing listens",
       {"DISPLAY=localhost:5"},
       "marendo: cannot open the X display localhost:5; start an X server or set DISPLAY\n"},
      {"not a display name",
       {"DISPLAY=garbage"},
       "marendo: DISPLAY=garbage is not an X display name; set DISPLAY to one such as :0\n"},
      {"no such screen",
       {"DISPLAY={deep}.3"},
       "marendo: the X display {deep}.3 has no screen 3; set DISPLAY to a screen it has, "
       "such as {deep}.0\n"},
      {"a host part, no such screen",
       {"DISPLAY=unix{deep}.2"},
       "marendo: the X display unix{deep}.2 has no screen 2; set DISPLAY to a screen it has, "
       "such as unix{deep}.0\n"},
      {"xcb chosen without DISPLAY",
       {"QT_QPA_PLATFORM=xcb"},
       "marendo: QT_QPA_PLATFORM asks for X (xcb) but DISPLAY is not set; "
       "set DISPLAY to a running X server such as :0\n"},
      {"8-bit screen",
       {"DISPLAY={shallow}"},
       "marendo: the X display {shallow} has 8-bit colour and the window needs 24 bits; "
       "start the X server with a 24-bit screen\n"},
      {"8-bit screen is taken before a later platform",
       {"DISPLAY={shallow}", "QT_QPA_PLATFORM=xcb;offscreen"},
       "marendo: the X display {shallow} has 8-bit colour and the window needs 24 bits; "
       "start the X server with a 24-bit screen\n"},
      {"unknown platform",
       {"QT_QPA_PLATFORM=nosuch", "DISPLAY={deep}"},
       "marendo: the toolkit's platform \"nosuch\" did not start (QT_QPA_PLATFORM=nosuch); "
       "set QT_QPA_PLATFORM to one that starts here, such as xcb or offscreen\n"},
      {"unknown platform with options, in capitals",
       {"QT_QPA_PLATFORM=NoSuch:size=4"},
       "marendo: the toolkit's platform \"nosuch\" did not start (QT_QPA_PLATFORM=NoSuch:size=4); "
       "set QT_QPA_PLATFORM to one that starts here, such as xcb or offscreen\n"},
      {"stale wayland socket, no DISPLAY",
       {"WAYLAND_DISPLAY=wayland-stale"},
       std::string("marendo: the toolkit's Wayland platform did not start "
                   "(WAYLAND_DISPLAY=wayland-stale") + waylandfound},
      {"wayland socket missing, no DISPLAY",
       {"WAYLAND_DISPLAY=wayland-none"},
       std::string("marendo: the toolkit's Wayland platform did not start "
                   "(WAYLAND_DISPLAY=wayland-none") + waylandfound},
      {"wayland chosen, X beside it is not tried",
       {"QT_QPA_PLATFORM=wayland", "DISPLAY={deep}"},
       std::string("marendo: the toolkit's Wayland platform did not start "
                   "(WAYLAND_DISPLAY is not set") + waylandchosen},
      {"wayland-egl chosen, stale socket",
       {"QT_QPA_PLATFORM=wayland-egl", "WAYLAND_DISPLAY=wayland-stale"},
       std::string("marendo: the toolkit's Wayland platform did not start "
                   "(WAYLAND_DISPLAY=wayland-stale") + waylandchosen},
      {"list: both down, the first one's reason",
       {"QT_QPA_PLATFORM=wayland;xcb", "WAYLAND_DISPLAY=wayland-stale", "DISPLAY=localhost:5"},
       std::string("marendo: the toolkit's Wayland platform did not start "
                   "(WAYLAND_DISPLAY=wayland-stale") + waylandchosen},
      {"list: X first",
       {"QT_QPA_PLATFORM=xcb;wayland", "WAYLAND_DISPLAY=wayland-stale", "DISPLAY=localhost:5"},
       "marendo: cannot open the X display localhost:5; start an X server or set DISPLAY\n"},
      {"stale wayland socket, DISPLAY leads nowhere: the X reason",
       {"WAYLAND_DISPLAY=wayland-stale", "DISPLAY=localhost:5"},
       "marendo: cannot open the X display localhost:5; start an X server or set DISPLAY\n"},
      {"a list of nothing", {"QT_QPA_PLATFORM=;"}, nodisplay},
      {"xcb alone with an option, not a display name",
       {"QT_QPA_PLATFORM=xcb:nograb", "DISPLAY=garbage"},
       "marendo: DISPLAY=garbage is not an X display name; set DISPLAY to one such as :0\n"},
      {"an X session, nothing listens",
       {"XDG_SESSION_TYPE=x11", "DISPLAY=localhost:5"},
       "marendo: cannot open the X display localhost:5; start an X server or set DISPLAY\n"},
      {"a Wayland session, DISPLAY leads nowhere: the toolkit's start gives the X reason",
       {"XDG_SESSION_TYPE=wayland", "DISPLAY=localhost:5"},
       "marendo: cannot open the X display localhost:5; start an X server or set DISPLAY\n"},
  };
  std::vector<Case> cases;
  for (const Case& c : table)
    if (runnable(c.settings)) cases.push_back(c);
  if (!deep_) std::printf("Xvfb is not installed: %zu of %zu cases\n", cases.size(), table.size());
  std::vector<std::vector<std::string>> settings;
  for (const Case& c : cases) settings.push_back(environment(c.settings));
  const std::vector<testsupport::runresult> runs = runall(settings, 30);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_FALSE(runs[i].timedout);
    EXPECT_EQ(runs[i].status, 1);
    EXPECT_EQ(runs[i].err, fill(cases[i].line));
  }
}

TEST_F(displays, where_it_can_the_program_keeps_running) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
  };
  const std::vector<Case> table = {
      {"a 24-bit X server", {"DISPLAY={deep}"}},
      {"an X screen named", {"DISPLAY={deep}.0"}},
      {"xcb chosen, in capitals", {"QT_QPA_PLATFORM=XCB", "DISPLAY={deep}"}},
      {"offscreen", {"QT_QPA_PLATFORM=offscreen"}},
      {"offscreen beside an 8-bit X server", {"QT_QPA_PLATFORM=offscreen", "DISPLAY={shallow}"}},
      {"list: empty items skipped", {"QT_QPA_PLATFORM=;offscreen;"}},
      {"list: wayland, then xcb", {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY={deep}"}},
      {"stale wayland socket, X behind it", {"WAYLAND_DISPLAY=wayland-stale", "DISPLAY={deep}"}},
      {"wayland session type, X behind it", {"XDG_SESSION_TYPE=wayland", "DISPLAY={deep}"}},
      {"list: xcb first and down, offscreen after it",
       {"QT_QPA_PLATFORM=xcb;offscreen", "DISPLAY=garbage"}},
  };
  std::vector<Case> cases;
  for (const Case& c : table)
    if (runnable(c.settings)) cases.push_back(c);
  std::vector<std::vector<std::string>> settings;
  for (const Case& c : cases) settings.push_back(environment(c.settings));
  // A start that fails ends within a second of its calibration (half a
  // second), so three seconds of running is a start that came up.
  const std::vector<testsupport::runresult> runs = runall(settings, 3);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(runs[i].timedout) << "ended with status " << runs[i].status << ": " << runs[i].err;
  }
}

// ---- the reading ----

TEST(display_reading, platform_names_of_a_list) {
  struct Case {
    const char* value;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"xcb", {"xcb"}},
      {"XCB", {"xcb"}},
      {"wayland;xcb", {"wayland", "xcb"}},
      {";offscreen;", {"offscreen"}},
      {"offscreen:configfile=/tmp/a;b.json", {"offscreen", "b.json"}},
      {"offscreen:configfile=/tmp/s.json;xcb", {"offscreen", "xcb"}},
      {":size=4;;minimal", {"minimal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(forms::platformnames(c.value), c.names);
  }
}

TEST(display_reading, x_names_that_lead_nowhere) {
  EXPECT_EQ(forms::probexscreen("garbage").result, XScreenProbe::badname);
  const std::string unused = ":" + std::to_string(40000 + getpid() % 20000);
  EXPECT_EQ(forms::probexscreen(unused).result, XScreenProbe::cannotconnect);
  EXPECT_EQ(forms::probexscreen(unused + ".2").result, XScreenProbe::cannotconnect);
}

TEST(display_reading, x_server_screens) {
  if (!havexvfb()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server("640x480x24");
  ASSERT_FALSE(server.display.empty());
  EXPECT_EQ(forms::probexscreen(server.display).result, XScreenProbe::answered);
  EXPECT_EQ(forms::probexscreen(server.display + ".0").result, XScreenProbe::answered);
  const XScreenProbe three = forms::probexscreen(server.display + ".3");
  EXPECT_EQ(three.result, XScreenProbe::noscreen);
  EXPECT_EQ(three.screen, 3);
}

// DisplayReachable reads the process's own environment.
TEST(display_reading, reachable_reads_the_environment) {
  const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
  std::map<std::string, std::string> saved;
  for (const char* n : names) {
    if (const char* v = std::getenv(n)) saved[n] = v;
    unsetenv(n);
  }
  std::string why;
  EXPECT_FALSE(forms::DisplayReachable(why));
  EXPECT_EQ("marendo: " + why + "\n", nodisplay);
  setenv("DISPLAY", "garbage", 1);
  EXPECT_FALSE(forms::DisplayReachable(why));
  EXPECT_EQ(why, "DISPLAY=garbage is not an X display name; set DISPLAY to one such as :0");
  // A platform or a Wayland display named: the toolkit decides.
  for (const char* n : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}) {
    SCOPED_TRACE(n);
    setenv(n, "nosuch", 1);
    EXPECT_TRUE(forms::DisplayReachable(why));
    EXPECT_TRUE(why.empty());
    unsetenv(n);
  }
  for (const char* n : names) unsetenv(n);
  for (const auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
}

}  // namespace
