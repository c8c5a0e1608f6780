// Why the toolkit could not show the window here, in one line. The toolkit
// chooses its platform itself; when it fails, these name the cause from the
// environment and from what the X client library finds behind DISPLAY, never
// from the toolkit's own wording (which changes between its versions).
#pragma once

#include <string>
#include <vector>

namespace forms {

// What the X client library finds behind a display name (the connection is
// closed again before the call returns).
struct XScreenProbe {
  enum Result {
    answered,       // connected, and the server has the screen the name chooses
    badname,        // the name is not of the form [host]:display[.screen]
    cannotconnect,  // nothing answers, or the server refused us
    noscreen,       // the server answers but has no such screen
  };
  Result result = cannotconnect;
  int screen = 0;  // the screen the name chooses
};
XScreenProbe probexscreen(const std::string& display);

// The platform names a QT_QPA_PLATFORM value lists ("wayland;xcb",
// "offscreen:configfile=..."), options dropped, in lower case as the toolkit
// matches them; empty items are skipped.
std::vector<std::string> platformnames(const std::string& value);

// Once the toolkit has failed to start a platform: what went wrong and what to
// do, from QT_QPA_PLATFORM, DISPLAY (asked of the X server) and WAYLAND_DISPLAY.
std::string startfailure();

// Before anything slow runs: when the toolkit will try X and nothing else
// (QT_QPA_PLATFORM names xcb alone, or nothing while no Wayland display or
// Wayland session is named) and DISPLAY is not set or its X server cannot
// serve the window, the line startfailure() would give once the toolkit had
// failed; empty otherwise, when the toolkit decides.
std::string xrefusal();

// The toolkit came up on an X screen of depth bits, too few for the window.
std::string shallowscreen(int depth);

// For test and benchmark entries that take the offscreen platform where there
// is no display: false, with why, when the environment names no platform and
// no Wayland display, and DISPLAY is unset or its X server does not answer.
bool DisplayReachable(std::string& why);

}  // namespace forms
