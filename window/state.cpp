// The window's module variables: the one value that holds them and the
// module's name for each of its members (see windowstate in Unit1.h). No
// window is needed for them, so the screen mapping's test builds with this
// file alone.
#include "window/state.h"

namespace Unit1 {

// Set up before main runs, like every module variable; nothing reads the
// window's variables during static initialisation.
windowstate state;

std::uint8_t& editmode = state.editmode;
std::int16_t& originx = state.originx;
std::int16_t& originy = state.originy;
graphics::TRect& basedirty = state.basedirty;
bool& basedirtyset = state.basedirtyset;
graphics::TRect& viewdirty = state.viewdirty;
bool& viewdirtyset = state.viewdirtyset;
graphics::TRect& lastrect = state.lastrect;
platform::Array1<poly_unit::fpoint, poly_unit::maxpoints>& savedpoints = state.savedpoints;
std::uint8_t& savedcount = state.savedcount;
std::uint16_t& hotpoint = state.hotpoint;
std::int32_t& mousex = state.mousex;
std::int32_t& mousey = state.mousey;
std::int32_t& prevx = state.prevx;
std::int32_t& prevy = state.prevy;
std::uint8_t& mouseevent = state.mouseevent;
std::uint8_t& dragstate = state.dragstate;
bool& rulerdrag = state.rulerdrag;
bool& repeating = state.repeating;
std::string& currentfile = state.currentfile;

}  // namespace Unit1
