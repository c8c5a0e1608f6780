// The window's working state: every module variable of the window with the
// value the program starts with, in one value, and the module's name for
// each of its members. Plain data: nothing of the forms, so the window
// model and its tests use it without a window.
#pragma once

#include <cstdint>
#include <string>

#include "engine/poly_unit.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace Unit1 {

// ---- the window's module variables ----

// editmode's values.
enum : std::uint8_t { drawmode = 0, modifymode = 1 };
// mouseevent's values.
enum : std::uint8_t { evpress = 0, evmove = 1, evrelease = 2 };
// dragstate's values: a gesture goes idle -> pressed (an accepted press) ->
// dragging (the first move after it) -> idle (any release).
enum : std::uint8_t { idle = 0, pressed = 1, dragging = 2 };

// Every module variable of the window with the value the program starts
// with, in this one place. The variables are the members of the one value
// `state`; each module variable declared below (editmode, originx ...) is a
// reference to its member, so the code reads and writes them by their own
// names, and resetstate makes `state` a fresh windowstate. Not part of it:
// the two layers, which the window owns from FormCreate to FormDestroy, and
// what full redraws keep from one to the next (forgetplots drops that, and
// resetstate calls it).
struct windowstate {
  // main window
  std::uint8_t editmode = drawmode;
  // screen mapping: the pixel position of world (0, 0)
  std::int16_t originx = 480;
  std::int16_t originy = 400;
  // drawing layers: each layer's rectangle changed since its last copy
  // onwards (valid while its flag is set), the last drawn item's bounds and
  // the snapshot of the point list
  graphics::TRect basedirty;
  bool basedirtyset = false;
  graphics::TRect viewdirty;
  bool viewdirtyset = false;
  graphics::TRect lastrect;
  platform::Array1<poly_unit::fpoint, poly_unit::maxpoints> savedpoints;
  std::uint8_t savedcount = 0;
  // point list editing: the picked vertex, 0 for none
  std::uint16_t hotpoint = 0;
  // the pointer: the last accepted position, the one before it, the event
  // being handled and where a gesture is
  std::int32_t mousex = 0;
  std::int32_t mousey = 0;
  std::int32_t prevx = 0;
  std::int32_t prevy = 0;
  std::uint8_t mouseevent = evpress;
  std::uint8_t dragstate = idle;
  // a button went down on a ruler strip and has not come up yet
  bool rulerdrag = false;
  // an offset button is held: the hold loop goes on
  bool repeating = false;
  // the file last opened or saved, "" before the first: Ctrl+S saves to it
  std::string currentfile;
};
extern windowstate state;

// Each member by its module name (window/state.cpp).
extern std::uint8_t& editmode;
extern std::int16_t& originx;
extern std::int16_t& originy;
extern graphics::TRect& basedirty;
extern bool& basedirtyset;
extern graphics::TRect& viewdirty;
extern bool& viewdirtyset;
extern graphics::TRect& lastrect;
extern platform::Array1<poly_unit::fpoint, poly_unit::maxpoints>& savedpoints;
extern std::uint8_t& savedcount;
extern std::uint16_t& hotpoint;
extern std::int32_t& mousex;
extern std::int32_t& mousey;
extern std::int32_t& prevx;
extern std::int32_t& prevy;
extern std::uint8_t& mouseevent;
extern std::uint8_t& dragstate;
extern bool& rulerdrag;
extern bool& repeating;
extern std::string& currentfile;

}  // namespace Unit1
