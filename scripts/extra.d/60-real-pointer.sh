#!/bin/sh
# The built program under a real X server, driven with a real pointer as a
# person would: draw a closed square, hold the expand button for about a
# second, then check from a screenshot that the frame, the grid colours and
# the moved polygon are where they must be.
set -e
build="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
exe="$build/app/marendo"
for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: real-pointer test skipped"
    exit 0
  fi
done
work="$(mktemp -d)"
# Xvfb picks a free display number itself and tells it through a file.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
i=0
while [ ! -s "$work/display" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  sleep 0.1
done
display=":$(cat "$work/display")"
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display"
unset QT_QPA_PLATFORM
i=0
while ! xdpyinfo >/dev/null 2>&1; do i=$((i + 1)); [ $i -gt 50 ] && { echo "Xvfb did not start"; exit 1; }; sleep 0.1; done

"$exe" >"$work/app.log" 2>&1 &
app=$!
win=""
i=0
while [ -z "$win" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && { echo "window did not appear"; cat "$work/app.log"; exit 1; }
  sleep 0.1
  win="$(xdotool search --onlyvisible --name '^Marendo$' 2>/dev/null | head -1 || true)"
done
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$win")"
# Client pixels of the drawing area start at (16, 64) in the window.
px() { echo $((X + 16 + $1)); }
py() { echo $((Y + 64 + $1)); }
step() { xdotool mousemove "$(px "$1")" "$(py "$2")"; sleep 0.05; }
drag() {  # from (x1,y1) to (x2,y2) with the left button, through a midpoint
  step "$1" "$2"; xdotool mousedown 1; sleep 0.05
  step $((($1 + $3) / 2)) $((($2 + $4) / 2)); step "$3" "$4"; step "$3" "$4"
  xdotool mouseup 1; sleep 0.05
}
drag 200 200 400 200
drag 400 200 400 400
drag 400 400 200 400
drag 200 400 200 200
# hold the expand button (54 x 54 at (328, 5))
xdotool mousemove $((X + 355)) $((Y + 32)); sleep 0.1
xdotool mousedown 1; sleep 1; xdotool mouseup 1; sleep 0.3
xdotool mousemove $((X + 1100)) $((Y + 900)); sleep 0.2
import -window root "$work/shot.png"
pixel() { convert "$work/shot.png" -format "%[pixel:p{$(( X + $1 )),$(( Y + $2 ))}]" info:-; }
fail=0
expect() {  # client x, client y, expected colour, what
  got="$(pixel "$1" "$2")"
  case "$got" in
    $3) echo "ok: $4 ($1,$2) $got" ;;
    *) echo "FAIL: $4 at ($1,$2): got $got, want $3"; fail=1 ;;
  esac
}
expect 14 62 'srgb(0,0,0)' 'frame top-left black'
expect 978 62 'srgb(0,0,0)' 'frame top-right black'
expect 14 866 'srgb(192,192,192)' 'frame bottom-left silver'
expect 978 866 'srgb(192,192,192)' 'frame bottom-right silver'
expect $((16 + 20)) $((64 + 40)) 'srgb(192,192,255)' 'grid line on a multiple of 40'
expect $((16 + 40)) $((64 + 20)) 'srgb(224,224,255)' 'grid line on an odd multiple of 20'
expect $((16 + 480)) $((64 + 600)) 'srgb(0,0,255)' 'vertical axis'
expect $((16 + 300)) $((64 + 200)) 'srgb(192,192,255)' 'old top edge gone (grid row 200)'
# the top edge moved up by one pixel per step: find it between rows 170 and 198
found=""
for r in $(seq 198 -1 170); do
  if [ "$(pixel $((16 + 300)) $((64 + r)))" = 'srgb(0,0,0)' ]; then found=$r; break; fi
done
if [ -n "$found" ] && [ "$found" -le 196 ]; then
  echo "ok: moved top edge found on drawing row $found"
else
  echo "FAIL: moved top edge not found above row 197 (found: '$found')"; fail=1
fi
mkdir -p "$build/screenshots"
convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$build/screenshots/real-pointer.png"
echo "screenshot: $build/screenshots/real-pointer.png"
exit $fail
