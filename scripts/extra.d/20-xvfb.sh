#!/bin/sh
# The window tests once more under a real X server (Xvfb, the xcb platform)
# instead of Qt's offscreen platform: every test binary labelled "qt" in the
# build. Then the program itself is started there and its window is taken
# as a screenshot into <build>/screenshots/window.png, with a check of a few
# pixels (frame, grid) and of the window's client size.
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/scripts/lib.sh"
needtools "the window tests under a real X server" Xvfb || exit 0

xstart x 1280x1024x24
export DISPLAY="$x"
echo "Xvfb on $DISPLAY"
qttests "$build" 600 "under X"

# The program's own window.
exe="$build/app/marendo"
if [ -x "$exe" ] && needtools "the screenshot" xdotool import convert; then
  QT_QPA_PLATFORM=xcb "$exe" >"$work/app.log" 2>&1 &
  track $!
  if ! xwindow '^Marendo$'; then bad "the window did not appear"; cat "$work/app.log"; exit 1; fi
  xsettle
  if [ "$WIDTH" = 1219 ] && [ "$HEIGHT" = 947 ]; then
    ok "client area 1219 x 947"
  else
    bad "client area ${WIDTH} x ${HEIGHT}, want 1219 x 947"
  fi
  expect 14 62 'srgb(0,0,0)' 'frame: top-left black'
  expect 978 62 'srgb(0,0,0)' 'frame: top-right black'
  expect 14 866 'srgb(192,192,192)' 'frame: bottom-left silver'
  expect 977 865 'srgb(192,192,192)' 'frame: inner bottom-right silver'
  expect 984 63 'srgb(0,0,0)' 'vertical ruler frame black'
  expect 36 104 'srgb(192,192,255)' 'grid line on a multiple of 40'
  expect 56 84 'srgb(224,224,255)' 'grid line on an odd multiple of 20'
  expect 496 664 'srgb(0,0,255)' 'vertical axis'
  expect 21 69 'srgb(255,255,240)' 'background'
  keepshot "$build" window
else
  echo "the program is missing: no screenshot"
fi
exit $fail
