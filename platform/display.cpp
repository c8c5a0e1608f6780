#include "platform/display.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace forms {

XScreenProbe probexscreen(const std::string& display) {
  XScreenProbe probe;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
  const int error = xcb_connection_has_error(connection);
  if (error == 0) {
    // Older libraries connect to any screen number: count the roots ourselves.
    probe.screen = screen;
    probe.result = screen < xcb_setup_roots_length(xcb_get_setup(connection))
                       ? XScreenProbe::answered
                       : XScreenProbe::noscreen;
  } else if (error == XCB_CONN_CLOSED_PARSE_ERR) {
    probe.result = XScreenProbe::badname;
  } else if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
    probe.result = XScreenProbe::noscreen;
    char* host = nullptr;
    int number = 0;
    if (xcb_parse_display(display.c_str(), &host, &number, &screen)) probe.screen = screen;
    std::free(host);
  }
  xcb_disconnect(connection);
  return probe;
}

std::vector<std::string> platformnames(const std::string& value) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    std::string name = value.substr(start, std::min(value.find(':', start), end) - start);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

namespace {

// The variable's value; empty when it is not set.
std::string value(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

const char* const nodisplay =
    "no display found (DISPLAY is not set); start it in a desktop session, "
    "set DISPLAY, or run it under xvfb-run";

// ":7.3" -> ":7.0", the same server's first screen.
std::string firstscreen(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  const std::size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
  return display.substr(0, dot) + ".0";
}

// What is wrong with the X display DISPLAY names; empty when it answers and
// has the screen.
std::string xfault(const std::string& display) {
  const XScreenProbe probe = probexscreen(display);
  switch (probe.result) {
    case XScreenProbe::badname:
      return "DISPLAY=" + display + " is not an X display name; set DISPLAY to one such as :0";
    case XScreenProbe::cannotconnect:
      return "cannot open the X display " + display + "; start an X server or set DISPLAY";
    case XScreenProbe::noscreen:
      return "the X display " + display + " has no screen " + std::to_string(probe.screen) +
             "; set DISPLAY to a screen it has, such as " + firstscreen(display);
    case XScreenProbe::answered:
      break;
  }
  return {};
}

// The toolkit tried X (chosen, or its own choice).
std::string xfailure(bool chosen) {
  const std::string display = value("DISPLAY");
  if (display.empty())
    return chosen ? "QT_QPA_PLATFORM asks for X (xcb) but DISPLAY is not set; "
                    "set DISPLAY to a running X server such as :0"
                  : nodisplay;
  const std::string fault = xfault(display);
  if (!fault.empty()) return fault;
  // The server is fine, so the toolkit's side of X is what failed.
  return "the toolkit's X platform did not start on the X display " + display +
         "; install its plugin and the libraries it needs (Debian: libqt6gui6)";
}

std::string waylandfailure(bool chosen) {
  const std::string named = value("WAYLAND_DISPLAY");
  return "the toolkit's Wayland platform did not start (" +
         (named.empty() ? std::string("WAYLAND_DISPLAY is not set") : "WAYLAND_DISPLAY=" + named) +
         "); install its plugin (Debian: qt6-wayland) and start it in a Wayland session, " +
         (chosen ? "or use X: set QT_QPA_PLATFORM=xcb and DISPLAY" : "or set DISPLAY to an X server");
}

bool waylandnamed() { return !value("WAYLAND_DISPLAY").empty() || !value("WAYLAND_SOCKET").empty(); }

}  // namespace

// The toolkit tries the platforms a list names in order; when all fail, the
// first one's reason is given. Without a list it chooses itself: then DISPLAY
// set names X (what the server says, or else the toolkit's side of X), a
// Wayland display named names Wayland, and with neither there is no display.
std::string startfailure() {
  const std::string chosen = value("QT_QPA_PLATFORM");
  const std::vector<std::string> names = platformnames(chosen);
  if (names.empty()) {
    if (!value("DISPLAY").empty() || !waylandnamed()) return xfailure(false);
    return waylandfailure(false);
  }
  const std::string& first = names.front();
  if (first == "xcb") return xfailure(true);
  if (first.compare(0, 7, "wayland") == 0) return waylandfailure(true);
  return "the toolkit's platform \"" + first + "\" did not start (QT_QPA_PLATFORM=" + chosen +
         "); set QT_QPA_PLATFORM to one that starts here, such as xcb or offscreen";
}

std::string xrefusal() {
  const std::vector<std::string> names = platformnames(value("QT_QPA_PLATFORM"));
  const bool xalone = names.empty() ? !waylandnamed() && value("XDG_SESSION_TYPE") != "wayland"
                                    : names.size() == 1 && names.front() == "xcb";
  if (!xalone) return {};
  const std::string display = value("DISPLAY");
  if (display.empty()) return xfailure(!names.empty());
  return xfault(display);
}

std::string shallowscreen(int depth) {
  return "the X display " + value("DISPLAY") + " has " + std::to_string(depth) +
         "-bit colour and the window needs 24 bits; start the X server with a 24-bit screen";
}

bool DisplayReachable(std::string& why) {
  why.clear();
  if (!platformnames(value("QT_QPA_PLATFORM")).empty() || waylandnamed()) return true;
  const std::string display = value("DISPLAY");
  why = display.empty() ? std::string(nodisplay) : xfault(display);
  return why.empty();
}

}  // namespace forms
