#include "platform/display.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace forms {

// ---- the real machine ----

const char* DisplaySystem::variable(const char* name) const { return std::getenv(name); }

XScreenProbe DisplaySystem::xscreen(const std::string& display) const {
  XScreenProbe probe;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
  const int error = xcb_connection_has_error(connection);
  if (error == 0) {
    // Older libraries connect to any screen number: count the roots ourselves.
    probe.screen = screen;
    probe.result = XScreenProbe::noscreen;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
      if (i == screen) {
        probe.result = XScreenProbe::answered;
        probe.depth = it.data->root_depth;
        break;
      }
    }
  } else if (error == XCB_CONN_CLOSED_PARSE_ERR) {
    probe.result = XScreenProbe::badname;
  } else if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
    probe.result = XScreenProbe::noscreen;
    char* host = nullptr;
    int number = 0;
    if (xcb_parse_display(display.c_str(), &host, &number, &screen)) probe.screen = screen;
    std::free(host);
  } else {
    probe.result = XScreenProbe::cannotconnect;
  }
  // Closed here, so the toolkit starts with no connection of ours around.
  xcb_disconnect(connection);
  return probe;
}

SocketProbe DisplaySystem::unixsocket(const std::string& path) const {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return SocketProbe::missing;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return SocketProbe::stale;
  std::memcpy(addr.sun_path, path.data(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return SocketProbe::stale;
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok ? SocketProbe::listening : SocketProbe::stale;
}

std::vector<std::string> DisplaySystem::pluginfiles(const std::string& folder) const {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) names.push_back(name);
  }
  closedir(dir);
  return names;
}

// ---- the decision ----

namespace {

std::string value(const DisplaySystem& system, const char* name) {
  const char* v = system.variable(name);
  return v ? std::string(v) : std::string();
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool iswayland(const std::string& platform) { return platform.compare(0, 7, "wayland") == 0; }

// The platform names QT_QPA_PLATFORM lists ("wayland;xcb", "offscreen:
// configfile=..."), options dropped, in lower case as the toolkit matches them.
std::vector<std::string> chosenplatforms(const DisplaySystem& system) {
  std::vector<std::string> names;
  for (const std::string& item : split(value(system, "QT_QPA_PLATFORM"), ';')) {
    const std::string name = lower(item.substr(0, item.find(':')));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// The toolkit's platform names in the order it tries them. Without
// QT_QPA_PLATFORM it tries Wayland first when the session looks like one
// (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland), then X.
std::vector<std::string> platforms(const DisplaySystem& system) {
  std::vector<std::string> names = chosenplatforms(system);
  if (!names.empty()) return names;
  if (system.variable("WAYLAND_DISPLAY") || value(system, "XDG_SESSION_TYPE") == "wayland")
    names.push_back("wayland");
  names.push_back("xcb");
  return names;
}

// The folders the toolkit loads platform plugins from.
std::vector<std::string> pluginfolders(const DisplaySystem& system) {
  std::vector<std::string> folders;
  const std::string direct = value(system, "QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!direct.empty()) folders.push_back(direct);
  const std::string extra = value(system, "QT_PLUGIN_PATH");
  if (!extra.empty())
    for (const std::string& folder : split(extra, ':'))
      if (!folder.empty()) folders.push_back(folder + "/platforms");
#ifdef MARENDO_QT_PLUGINS
  folders.push_back(std::string(MARENDO_QT_PLUGINS) + "/platforms");
#endif
  return folders;
}

// True when some plugin folder holds the platform: libq<name>.so, or for
// the Wayland family any libqwayland*.so (the toolkit reads the names a
// plugin serves from inside it; the file names follow them).
bool hasplugin(const DisplaySystem& system, const std::string& platform) {
  const std::vector<std::string> folders = pluginfolders(system);
  if (folders.empty()) return true;  // nowhere to look: leave it to the toolkit
  for (const std::string& folder : folders) {
    for (const std::string& file : system.pluginfiles(folder)) {
      if (iswayland(platform) ? file.compare(0, 11, "libqwayland") == 0
                              : file == "libq" + platform + ".so")
        return true;
    }
  }
  return false;
}

// How one platform would fare: up, down (try the next one) or refused (the
// toolkit would take it and show nothing useful).
struct Attempt {
  enum Outcome { up, down, refused } outcome;
  std::string why;
};

// ":7.3" -> ":7.0", the same server's first screen.
std::string firstscreen(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  const std::size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
  return display.substr(0, dot) + ".0";
}

Attempt tryx(const DisplaySystem& system, bool chosen) {
  const std::string display = value(system, "DISPLAY");
  if (display.empty()) {
    if (chosen)
      return {Attempt::down,
              "QT_QPA_PLATFORM asks for X (xcb) but DISPLAY is not set; "
              "set DISPLAY to a running X server such as :0"};
    return {Attempt::down,
            "no display found (DISPLAY is not set); start it in a desktop session, "
            "set DISPLAY, or run it under xvfb-run"};
  }
  if (!hasplugin(system, "xcb"))
    return {Attempt::down,
            "the toolkit's X platform plugin (libqxcb.so) is not installed; install it "
            "(Debian: libqt6gui6)"};
  const XScreenProbe probe = system.xscreen(display);
  switch (probe.result) {
    case XScreenProbe::badname:
      return {Attempt::down, "DISPLAY=" + display +
                                 " is not an X display name; set DISPLAY to one such as :0"};
    case XScreenProbe::cannotconnect:
      return {Attempt::down, "cannot open the X display " + display +
                                 "; start an X server or set DISPLAY"};
    case XScreenProbe::noscreen:
      return {Attempt::down, "the X display " + display + " has no screen " +
                                 std::to_string(probe.screen) +
                                 "; set DISPLAY to a screen it has, such as " +
                                 firstscreen(display)};
    case XScreenProbe::answered:
      break;
  }
  if (probe.depth < 24)
    return {Attempt::refused, "the X display " + display + " has " +
                                  std::to_string(probe.depth) +
                                  "-bit colour and the window needs 24 bits; "
                                  "start the X server with a 24-bit screen"};
  return {Attempt::up, {}};
}

Attempt trywayland(const DisplaySystem& system) {
  // Without the plugin the toolkit goes on to the next platform at once.
  if (!hasplugin(system, "wayland"))
    return {Attempt::down,
            "the toolkit's Wayland platform plugin is not installed; install it "
            "(Debian: qt6-wayland) or use X: set QT_QPA_PLATFORM=xcb and DISPLAY"};
  // A socket handed over by the compositor itself: nothing to look at.
  if (system.variable("WAYLAND_SOCKET")) return {Attempt::up, {}};
  const char* named = system.variable("WAYLAND_DISPLAY");
  const std::string name = named ? named : "wayland-0";
  const std::string runtime = value(system, "XDG_RUNTIME_DIR");
  if (name.empty() || (name[0] != '/' && runtime.empty()))
    return {Attempt::down, "the Wayland display cannot be found (XDG_RUNTIME_DIR or "
                           "WAYLAND_DISPLAY is not set); set DISPLAY to an X server instead"};
  const std::string path = name[0] == '/' ? name : runtime + "/" + name;
  switch (system.unixsocket(path)) {
    case SocketProbe::missing:
      return {Attempt::down, "no Wayland display at " + path +
                                 " (no such socket); start it in a desktop session "
                                 "or set DISPLAY to an X server"};
    case SocketProbe::stale:
      return {Attempt::down, "no Wayland compositor answers at " + path +
                                 "; start it in a running desktop session "
                                 "or set DISPLAY to an X server"};
    case SocketProbe::listening:
      break;
  }
  return {Attempt::up, {}};
}

Attempt tryother(const DisplaySystem& system, const std::string& platform) {
  if (hasplugin(system, platform)) return {Attempt::up, {}};
  return {Attempt::down, "the toolkit has no platform plugin named \"" + platform +
                             "\" (QT_QPA_PLATFORM); use one it has, such as xcb or offscreen"};
}

}  // namespace

DisplayVerdict checkdisplay(const DisplaySystem& system) {
  const bool chosen = !chosenplatforms(system).empty();
  std::string first;
  for (const std::string& platform : platforms(system)) {
    const Attempt a = platform == "xcb"   ? tryx(system, chosen)
                      : iswayland(platform) ? trywayland(system)
                                            : tryother(system, platform);
    if (a.outcome == Attempt::up) return {true, {}};
    if (a.outcome == Attempt::refused) return {false, a.why};
    if (first.empty()) first = a.why;
  }
  return {false, first};
}

bool DisplayReachable(std::string& why) {
  const DisplayVerdict verdict = checkdisplay(DisplaySystem());
  why = verdict.why;
  return verdict.ok;
}

}  // namespace forms
