// Whether the toolkit can show the window here, decided before the toolkit
// starts: it aborts the process when no platform of its list comes up, and
// on an X screen of fewer than 24 bits it shows a black window.
#pragma once

#include <string>
#include <vector>

namespace forms {

// What the X client library finds behind a display name.
struct XScreenProbe {
  enum Result {
    answered,       // connected; depth is the chosen screen's root depth
    badname,        // the name is not of the form [host]:display[.screen]
    cannotconnect,  // nothing answers, or the server refused us
    noscreen,       // the server answers but has no such screen
  };
  Result result = cannotconnect;
  int screen = 0;  // the screen the name chooses
  int depth = 0;
};

// What answers at a Unix socket.
enum class SocketProbe { missing, stale, listening };

// The facts the decision works from. The real ones read the process
// environment, ask the X server (the connection is closed again before the
// call returns) and look at the file system; tests make them up.
class DisplaySystem {
 public:
  virtual ~DisplaySystem() = default;
  // The environment variable's value, nullptr when it is not set.
  virtual const char* variable(const char* name) const;
  virtual XScreenProbe xscreen(const std::string& display) const;
  virtual SocketProbe unixsocket(const std::string& path) const;
  // The names of the shared objects (*.so) in folder; none when it is missing.
  virtual std::vector<std::string> pluginfiles(const std::string& folder) const;
};

// The verdict: ok, or why says in one sentence what is wrong and what to do.
struct DisplayVerdict {
  bool ok = false;
  std::string why;
};

// The platforms the toolkit would try in order (QT_QPA_PLATFORM as a list
// "a;b:options", else its own default), each judged like the toolkit would
// find it: the first that would come up makes the verdict ok. An X screen
// that answers with fewer than 24 bits is refused at once, since the toolkit
// would take it. When none comes up, why is the first one's reason.
DisplayVerdict checkdisplay(const DisplaySystem& system);

// checkdisplay on the real machine. When false, why says what is missing.
bool DisplayReachable(std::string& why);

}  // namespace forms
