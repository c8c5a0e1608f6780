#include "platform/display.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace forms {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Connects to a Unix socket at path (abstract when the name starts with
// '@'); true when something accepts.
bool canconnect(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  if (path[0] == '@') addr.sun_path[0] = '\0';
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool DisplayReachable(std::string& why) {
  if (!env("QT_QPA_PLATFORM").empty()) return true;
  const std::string wayland = env("WAYLAND_DISPLAY");
  if (!wayland.empty()) {
    const std::string path =
        wayland[0] == '/' ? wayland : env("XDG_RUNTIME_DIR") + "/" + wayland;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return true;
  }
  const std::string display = env("DISPLAY");
  if (display.empty()) {
    why = "no display found (DISPLAY is not set)";
    return false;
  }
  // ":N", ":N.S" or "unix:N": a local server listening on /tmp/.X11-unix/XN.
  std::string rest;
  if (display[0] == ':') {
    rest = display.substr(1);
  } else if (display.compare(0, 5, "unix:") == 0) {
    rest = display.substr(5);
  } else {
    return true;  // a remote or unusual display: the toolkit decides
  }
  std::string number;
  for (char c : rest) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    number += c;
  }
  if (number.empty()) return true;
  const std::string socket = "/tmp/.X11-unix/X" + number;
  if (canconnect(socket) || canconnect("@" + socket)) return true;
  why = "cannot connect to the X display " + display;
  return false;
}

}  // namespace forms
