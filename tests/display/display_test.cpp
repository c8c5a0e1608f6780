#include "platform/display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/tempfolder.h"

namespace {

using forms::SocketProbe;
using forms::XScreenProbe;

// A made-up machine: its environment, X servers, sockets and plugin folders.
// A folder it does not list holds the toolkit's usual plugins.
class FakeSystem : public forms::DisplaySystem {
 public:
  std::map<std::string, std::string> env;
  std::map<std::string, XScreenProbe> xservers;  // by display name; others do not answer
  std::map<std::string, SocketProbe> sockets;    // by path; others are missing
  std::map<std::string, std::vector<std::string>> folders;
  std::vector<std::string> usual = {"libqxcb.so", "libqoffscreen.so", "libqminimal.so",
                                    "libqminimalegl.so"};
  mutable std::vector<std::string> asked;  // the X display names probed

  const char* variable(const char* name) const override {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  }
  XScreenProbe xscreen(const std::string& display) const override {
    asked.push_back(display);
    const auto it = xservers.find(display);
    return it == xservers.end() ? XScreenProbe{XScreenProbe::cannotconnect, 0, 0} : it->second;
  }
  SocketProbe unixsocket(const std::string& path) const override {
    const auto it = sockets.find(path);
    return it == sockets.end() ? SocketProbe::missing : it->second;
  }
  std::vector<std::string> pluginfiles(const std::string& folder) const override {
    const auto it = folders.find(folder);
    return it == folders.end() ? usual : it->second;
  }
};

// The machine of every case below, before the case's own settings.
FakeSystem machine() {
  FakeSystem m;
  m.env["XDG_RUNTIME_DIR"] = "/run/user/1000";
  m.xservers[":7"] = {XScreenProbe::answered, 0, 24};
  m.xservers[":7.0"] = {XScreenProbe::answered, 0, 24};
  m.xservers[":7.3"] = {XScreenProbe::noscreen, 3, 0};
  m.xservers[":8"] = {XScreenProbe::answered, 0, 8};
  m.xservers[":9"] = {XScreenProbe::answered, 0, 32};
  m.xservers["garbage"] = {XScreenProbe::badname, 0, 0};
  m.xservers["host.example:1"] = {XScreenProbe::answered, 0, 24};
  m.xservers["host.example:1.2"] = {XScreenProbe::noscreen, 2, 0};
  m.sockets["/run/user/1000/stale"] = SocketProbe::stale;
  m.sockets["/run/user/1000/live"] = SocketProbe::listening;
  m.sockets["/run/user/1000/wayland-0"] = SocketProbe::listening;
  m.sockets["/tmp/w"] = SocketProbe::listening;
  m.folders["/opt/qt/plugins/platforms"] = {"libqwayland-generic.so", "libqwayland-egl.so"};
  m.folders["/opt/direct"] = {"libqwayland-generic.so"};
  return m;
}

const std::string nodisplay =
    "no display found (DISPLAY is not set); start it in a desktop session, "
    "set DISPLAY, or run it under xvfb-run";
const std::string nowaylandplugin =
    "the toolkit's Wayland platform plugin is not installed; install it "
    "(Debian: qt6-wayland) or use X: set QT_QPA_PLATFORM=xcb and DISPLAY";
const std::string stalewayland =
    "no Wayland compositor answers at /run/user/1000/stale; start it in a running desktop "
    "session or set DISPLAY to an X server";
const std::string xlocalhost5 =
    "cannot open the X display localhost:5; start an X server or set DISPLAY";

TEST(display, decides_like_the_toolkit_would_start) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    bool ok;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"nothing set", {}, false, nodisplay},
      {"x display answers, 24 bits", {{"DISPLAY", ":7"}}, true, ""},
      {"x display answers, 32 bits", {{"DISPLAY", ":9"}}, true, ""},
      {"x screen named", {{"DISPLAY", ":7.0"}}, true, ""},
      {"nothing listens", {{"DISPLAY", "localhost:5"}}, false, xlocalhost5},
      {"not a display name",
       {{"DISPLAY", "garbage"}},
       false,
       "DISPLAY=garbage is not an X display name; set DISPLAY to one such as :0"},
      {"no such screen",
       {{"DISPLAY", ":7.3"}},
       false,
       "the X display :7.3 has no screen 3; set DISPLAY to a screen it has, such as :7.0"},
      {"remote display answers", {{"DISPLAY", "host.example:1"}}, true, ""},
      {"remote display, no such screen",
       {{"DISPLAY", "host.example:1.2"}},
       false,
       "the X display host.example:1.2 has no screen 2; set DISPLAY to a screen it has, "
       "such as host.example:1.0"},
      {"8-bit screen",
       {{"DISPLAY", ":8"}},
       false,
       "the X display :8 has 8-bit colour and the window needs 24 bits; "
       "start the X server with a 24-bit screen"},
      {"8-bit screen is taken before a later platform",
       {{"DISPLAY", ":8"}, {"QT_QPA_PLATFORM", "xcb;offscreen"}},
       false,
       "the X display :8 has 8-bit colour and the window needs 24 bits; "
       "start the X server with a 24-bit screen"},
      {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true, ""},
      {"offscreen with options",
       {{"QT_QPA_PLATFORM", "offscreen:configfile=/tmp/s.json"}},
       true,
       ""},
      {"xcb chosen, upper case", {{"QT_QPA_PLATFORM", "XCB"}, {"DISPLAY", ":7"}}, true, ""},
      {"xcb chosen without DISPLAY",
       {{"QT_QPA_PLATFORM", "xcb"}},
       false,
       "QT_QPA_PLATFORM asks for X (xcb) but DISPLAY is not set; "
       "set DISPLAY to a running X server such as :0"},
      {"unknown platform",
       {{"QT_QPA_PLATFORM", "nosuch"}, {"DISPLAY", ":7"}},
       false,
       "the toolkit has no platform plugin named \"nosuch\" (QT_QPA_PLATFORM); "
       "use one it has, such as xcb or offscreen"},
      {"stale wayland socket, no plugin, no DISPLAY",
       {{"WAYLAND_DISPLAY", "stale"}},
       false,
       nowaylandplugin},
      {"stale wayland socket, no DISPLAY",
       {{"WAYLAND_DISPLAY", "stale"}, {"QT_PLUGIN_PATH", "/opt/qt/plugins"}},
       false,
       stalewayland},
      {"wayland socket missing, no DISPLAY",
       {{"WAYLAND_DISPLAY", "gone"}, {"QT_PLUGIN_PATH", "/opt/qt/plugins"}},
       false,
       "no Wayland display at /run/user/1000/gone (no such socket); start it in a desktop "
       "session or set DISPLAY to an X server"},
      {"wayland without XDG_RUNTIME_DIR",
       {{"WAYLAND_DISPLAY", "live"}, {"XDG_RUNTIME_DIR", ""}, {"QT_PLUGIN_PATH", "/opt/qt/plugins"}},
       false,
       "the Wayland display cannot be found (XDG_RUNTIME_DIR or WAYLAND_DISPLAY is not set); "
       "set DISPLAY to an X server instead"},
      {"live wayland, no plugin, no DISPLAY",
       {{"WAYLAND_DISPLAY", "live"}},
       false,
       nowaylandplugin},
      {"live wayland, no plugin, X behind it",
       {{"WAYLAND_DISPLAY", "live"}, {"DISPLAY", ":7"}},
       true,
       ""},
      {"stale wayland, X behind it",
       {{"WAYLAND_DISPLAY", "stale"}, {"DISPLAY", ":7"}, {"QT_PLUGIN_PATH", "/opt/qt/plugins"}},
       true,
       ""},
      {"wayland chosen without a runtime folder: no plugin comes first",
       {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", ""}, {"DISPLAY", ":7"}},
       false,
       nowaylandplugin},
      {"wayland session type, X behind it",
       {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":7"}},
       true,
       ""},
      {"wayland chosen, no plugin: X is not tried",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "live"}, {"DISPLAY", ":7"}},
       false,
       nowaylandplugin},
      {"wayland-egl chosen, no plugin",
       {{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", "live"}},
       false,
       nowaylandplugin},
      {"list: wayland, then xcb", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":7"}}, true, ""},
      {"list: both down, the first one's reason",
       {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"WAYLAND_DISPLAY", "stale"},
        {"DISPLAY", "localhost:5"}, {"QT_PLUGIN_PATH", "/opt/qt/plugins"}},
       false,
       stalewayland},
      {"list: empty items skipped", {{"QT_QPA_PLATFORM", ";offscreen;"}}, true, ""},
      {"wayland plugin on QT_PLUGIN_PATH",
       {{"WAYLAND_DISPLAY", "live"}, {"QT_PLUGIN_PATH", "/nowhere:/opt/qt/plugins"}},
       true,
       ""},
      {"wayland plugin in QT_QPA_PLATFORM_PLUGIN_PATH, absolute socket",
       {{"QT_QPA_PLATFORM", "wayland"},
        {"WAYLAND_DISPLAY", "/tmp/w"},
        {"QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/direct"}},
       true,
       ""},
      {"default wayland socket name",
       {{"XDG_SESSION_TYPE", "wayland"}, {"QT_PLUGIN_PATH", "/opt/qt/plugins"}},
       true,
       ""},
      {"compositor's own socket, no plugin",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "5"}},
       false,
       nowaylandplugin},
      {"compositor's own socket",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "5"},
        {"QT_PLUGIN_PATH", "/opt/qt/plugins"}},
       true,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem m = machine();
    for (const auto& [k, v] : c.env) {
      if (v.empty())
        m.env.erase(k);
      else
        m.env[k] = v;
    }
    const forms::DisplayVerdict verdict = forms::checkdisplay(m);
    EXPECT_EQ(verdict.ok, c.ok);
    EXPECT_EQ(verdict.why, c.why);
  }
}

TEST(display, x_is_asked_only_when_it_is_tried) {
  FakeSystem m = machine();
  m.env["QT_QPA_PLATFORM"] = "offscreen;xcb";
  m.env["DISPLAY"] = ":7";
  EXPECT_TRUE(forms::checkdisplay(m).ok);
  EXPECT_TRUE(m.asked.empty());
  m.env["QT_QPA_PLATFORM"] = "nosuch;xcb";
  EXPECT_TRUE(forms::checkdisplay(m).ok);
  EXPECT_EQ(m.asked, std::vector<std::string>{":7"});
}

TEST(display, a_missing_x_plugin_is_named) {
  FakeSystem m = machine();
  m.usual = {"libqoffscreen.so"};
  m.env["DISPLAY"] = ":7";
  const forms::DisplayVerdict v = forms::checkdisplay(m);
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.why,
            "the toolkit's X platform plugin (libqxcb.so) is not installed; install it "
            "(Debian: libqt6gui6)");
  EXPECT_TRUE(m.asked.empty());
  m.env["QT_QPA_PLATFORM"] = "minimal";  // libqminimalegl.so is not libqminimal.so
  m.usual = {"libqminimalegl.so"};
  EXPECT_FALSE(forms::checkdisplay(m).ok);
}

// ---- the real probes ----

int unixserver(const std::string& path, bool listening) {
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return -1;  // a long TMPDIR
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  if (listening && listen(fd, 4) != 0) return -1;
  return fd;
}

TEST(display_probes, unix_sockets_missing_stale_and_listening) {
  const testsupport::tempfolder dir;
  ASSERT_FALSE(dir.path().empty());
  const forms::DisplaySystem real;
  EXPECT_EQ(real.unixsocket(dir.name("none")), SocketProbe::missing);
  const int stale = unixserver(dir.name("stale"), false);
  const int live = unixserver(dir.name("live"), true);
  ASSERT_GE(stale, 0);
  ASSERT_GE(live, 0);
  EXPECT_EQ(real.unixsocket(dir.name("stale")), SocketProbe::stale);
  EXPECT_EQ(real.unixsocket(dir.name("live")), SocketProbe::listening);
  close(stale);
  close(live);
  // A server that went away leaves its file behind: stale, not listening.
  EXPECT_EQ(real.unixsocket(dir.name("live")), SocketProbe::stale);
}

TEST(display_probes, plugin_files_are_the_shared_objects_of_a_folder) {
  const testsupport::tempfolder dir;
  for (const char* name : {"libqxcb.so", "readme.txt", "libqwayland-egl.so"}) dir.file(name, "");
  const forms::DisplaySystem real;
  std::vector<std::string> files = real.pluginfiles(dir.path());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"libqwayland-egl.so", "libqxcb.so"}));
  EXPECT_TRUE(real.pluginfiles(dir.name("none")).empty());
}

TEST(display_probes, x_names_that_lead_nowhere) {
  const forms::DisplaySystem real;
  EXPECT_EQ(real.xscreen("garbage").result, XScreenProbe::badname);
  const std::string unused = ":" + std::to_string(40000 + getpid() % 20000);
  EXPECT_EQ(real.xscreen(unused).result, XScreenProbe::cannotconnect);
  EXPECT_EQ(real.xscreen(unused + ".2").result, XScreenProbe::cannotconnect);
}

// An X server of our own (Xvfb picks a free display number), stopped at the end.
// -noreset: without it the server resets when our first probe disconnects, and a
// probe made during the reset finds nobody listening.
class Xvfb {
 public:
  explicit Xvfb(const char* screen) {
    // The display number comes through a pipe whose writing end the server
    // gets as descriptor fds[1]; the reading end stays with the test.
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    server_ = std::make_unique<testsupport::background>(std::vector<std::string>{
        "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-noreset", "-nolisten",
        "tcp"});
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
  std::unique_ptr<testsupport::background> server_;  // stopped at the end
};

bool havexvfb() { return testsupport::run({"sh", "-c", "command -v Xvfb"}).status == 0; }

TEST(display_probes, x_server_depth_and_screens) {
  if (!havexvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const forms::DisplaySystem real;
  for (const auto& [screen, depth] :
       std::vector<std::pair<const char*, int>>{{"640x480x8", 8}, {"640x480x24", 24}}) {
    SCOPED_TRACE(screen);
    Xvfb server(screen);
    ASSERT_FALSE(server.display.empty());
    const XScreenProbe p = real.xscreen(server.display);
    EXPECT_EQ(p.result, XScreenProbe::answered);
    EXPECT_EQ(p.depth, depth);
    const XScreenProbe three = real.xscreen(server.display + ".3");
    EXPECT_EQ(three.result, XScreenProbe::noscreen);
    EXPECT_EQ(three.screen, 3);
  }
}

// DisplayReachable reads the process's own environment.
TEST(display_probes, reachable_reads_the_environment) {
  const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                         "XDG_SESSION_TYPE", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"};
  std::map<std::string, std::string> saved;
  for (const char* n : names) {
    if (const char* v = std::getenv(n)) saved[n] = v;
    unsetenv(n);
  }
  std::string why;
  EXPECT_FALSE(forms::DisplayReachable(why));
  EXPECT_EQ(why, nodisplay);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);  // the real plugin folder has it
  why.clear();
  EXPECT_TRUE(forms::DisplayReachable(why));
  EXPECT_TRUE(why.empty());
  setenv("QT_QPA_PLATFORM", "nosuch", 1);
  EXPECT_FALSE(forms::DisplayReachable(why));
  for (const char* n : names) unsetenv(n);
  for (const auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
}

}  // namespace
