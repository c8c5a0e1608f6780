#!/bin/sh
# The built program under a real X server, driven with a real pointer as a
# person would: draw a closed square, hold the expand button for about a
# second, then check from a screenshot that the frame, the grid colours and
# the moved polygon are where they must be.
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/scripts/lib.sh"
exe="$build/app/marendo"
needtools "real-pointer test" Xvfb xdotool import convert || exit 0

xstart x 1280x1024x24
export DISPLAY="$x"
unset QT_QPA_PLATFORM
"$exe" >"$work/app.log" 2>&1 &
track $!
if ! xwindow '^Marendo$'; then echo "window did not appear"; cat "$work/app.log"; exit 1; fi
xsettle

drag 200 200 400 200
drag 400 200 400 400
drag 400 400 200 400
drag 200 400 200 200
# the expand button (54 x 54 at (328, 5))
hold 355 32 1
pointer 1100 900
shot
expect 14 62 'srgb(0,0,0)' 'frame top-left black'
expect 978 62 'srgb(0,0,0)' 'frame top-right black'
expect 14 866 'srgb(192,192,192)' 'frame bottom-left silver'
expect 978 866 'srgb(192,192,192)' 'frame bottom-right silver'
expect $((16 + 20)) $((64 + 40)) 'srgb(192,192,255)' 'grid line on a multiple of 40'
expect $((16 + 40)) $((64 + 20)) 'srgb(224,224,255)' 'grid line on an odd multiple of 20'
expect $((16 + 480)) $((64 + 600)) 'srgb(0,0,255)' 'vertical axis'
expect $((16 + 300)) $((64 + 200)) 'srgb(192,192,255)' 'old top edge gone (grid row 200)'
# the top edge moved up by one pixel per step
if waitfor 5 edgemoved 300 200; then
  ok "moved top edge found on drawing row $found"
else
  bad "moved top edge not found above row 197 (found: '$found')"
fi
keepshot "$build" real-pointer
exit $fail
