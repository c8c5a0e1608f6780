// Whether the display server the toolkit would connect to can be reached,
// checked before the toolkit starts (which aborts the process otherwise).
#pragma once

#include <string>

namespace forms {

// True when the toolkit has a display to start on: a platform chosen with
// QT_QPA_PLATFORM, a Wayland socket, or an X server behind DISPLAY. A local
// X display (":N", "unix:N") is tried by connecting to its socket; a remote
// one ("host:N") is left to the toolkit. When false, why says what is missing.
bool DisplayReachable(std::string& why);

}  // namespace forms
