#!/bin/sh
# The window on small and scaled screens under real X servers (Xvfb): the
# screens tests at each screen size, scale factor (QT_SCALE_FACTOR) and
# desktop resolution (Xft.dpi, as a desktop sets it), then the
# built program itself on each, driven with a real pointer: a square drawn
# and the expand button held in the first view, then the wheel scrolls to
# the bottom right, both rulers are pressed there, and the screen is read
# back. A screen that holds the window must show it unscrolled at its own
# size (1219 x 947 logical pixels, n times that in device pixels at scale n).
# Some screens run a window manager (openbox), whose frame and title bar
# must fit on the screen too.
set -e
build="$(cd "$1" && pwd)"
for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: the screens checks under X are skipped"
    exit 0
  fi
done
tests="$build/tests/screens/screens_tests"
exe="$build/app/marendo"
work="$(mktemp -d)"
xvfb=""
app=""
wm=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
limit=""
command -v timeout >/dev/null 2>&1 && limit="timeout -k 10 600"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# An Xvfb of the given size at the given resolution (dots per inch, told
# to clients as a desktop does, by the Xft.dpi resource); it picks a free
# display number itself and keeps its resources between clients.
startx() {
  rm -f "$work/displayfd"
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -dpi "$2" -noreset -nolisten tcp 3>"$work/displayfd" \
    >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  read -r number <"$work/displayfd"
  [ -n "$number" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$number"
  if [ "$2" != 96 ]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s' "$2")"
  fi
}
startwm() {
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm=$!
  i=0
  while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do
    i=$((i + 1)); [ $i -gt 100 ] && { bad "the window manager did not start"; cat "$work/wm.log"; break; }
    sleep 0.1
  done
  sleep 1  # it manages new windows once its own set-up is over
}
stopx() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$wm" ] && wait "$wm" 2>/dev/null || true
  wm=""
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
}

# ---- the program with a real pointer ----

# Client pixel (cx, cy) of the window as a screen position: the middle of
# its block, less the scroll offset (logical pixels).
sx() { echo $((X + n * ($1 - offx) + n / 2)); }
sy() { echo $((Y + n * ($1 - offy) + n / 2)); }
shot() { import -window root "$work/shot.png"; }
pixel() { convert "$work/shot.png" -format "%[pixel:p{$(sx "$1"),$(sy "$2")}]" info:-; }
expect() {  # client x, client y, colour, what
  got="$(pixel "$1" "$2")"
  if [ "$got" = "$3" ]; then echo "ok: $4"; else bad "$4 at ($1,$2): $got, want $3"; fi
}
pointer() { xdotool mousemove "$(sx "$1")" "$(sy "$2")"; sleep 0.05; }
drag() {  # on the drawing area, from (x1,y1) to (x2,y2), through the midpoint
  pointer $((16 + $1)) $((64 + $2)); xdotool mousedown 1; sleep 0.05
  pointer $((16 + ($1 + $3) / 2)) $((64 + ($2 + $4) / 2))
  pointer $((16 + $3)) $((64 + $4)); pointer $((16 + $3)) $((64 + $4))
  xdotool mouseup 1; sleep 0.05
}
wheel() {  # button (5 down, 7 right) pressed often enough to reach the end
  pointer $((16 + 100)) $((64 + 100))
  xdotool click --repeat 60 --delay 5 "$1"
  sleep 0.3
}

# The client area of window $1 on the screen: X, Y, WIDTH, HEIGHT; and its
# frame's extents FL FR FT FB (0 without a window manager).
geometry() {
  info="$(xwininfo -id "$1")"
  X="$(echo "$info" | sed -n 's/^ *Absolute upper-left X: *//p')"
  Y="$(echo "$info" | sed -n 's/^ *Absolute upper-left Y: *//p')"
  WIDTH="$(echo "$info" | sed -n 's/^ *Width: *//p')"
  HEIGHT="$(echo "$info" | sed -n 's/^ *Height: *//p')"
  set -- $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,) 0 0 0 0
  FL=$1 FR=$2 FT=$3 FB=$4
}

program() {  # screen, scale factor, desktop factor
  screen="$1"
  sw="${screen%x*}"
  sh="${screen#*x}"
  n=$((${2%.*} * ${3%.*}))
  QT_SCALE_FACTOR="$2" QT_QPA_PLATFORM=xcb "$exe" >"$work/app.log" 2>&1 &
  app=$!
  win=""
  i=0
  while [ -z "$win" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then bad "the window did not appear"; cat "$work/app.log"; return; fi
    sleep 0.1
    win="$(xdotool search --onlyvisible --name '^Marendo$' 2>/dev/null | head -1 || true)"
  done
  sleep 0.8
  geometry "$win"
  w=$((WIDTH / n))
  h=$((HEIGHT / n))
  if [ $((1219 * n + FL + FR)) -le "$sw" ] && [ $((947 * n + FT + FB)) -le "$sh" ]; then
    if [ "$w" = 1219 ] && [ "$h" = 947 ]; then echo "ok: unscrolled, ${WIDTH} x ${HEIGHT} device pixels"
    else bad "the window is $WIDTH x $HEIGHT, want $((1219 * n)) x $((947 * n))"; fi
    vw=1219
    vh=947
  else
    if [ $((X - FL)) -ge 0 ] && [ $((Y - FT)) -ge 0 ] &&
       [ $((X + WIDTH + FR)) -le "$sw" ] && [ $((Y + HEIGHT + FB)) -le "$sh" ]; then
      echo "ok: the window and its frame fit the screen: $WIDTH x $HEIGHT at $X,$Y, frame $FL $FR $FT $FB"
    else
      bad "the window $WIDTH x $HEIGHT at $X,$Y (frame $FL $FR $FT $FB) is not inside the $screen screen"
    fi
    # The view: the window less a bar along each side that needs one.
    vw=$w
    vh=$h
    [ "$h" -lt 947 ] && vw=$((w - bar))
    [ "$w" -lt 1219 ] && vh=$((h - bar))
    [ "$vw" -lt 1219 ] && vh=$((h - bar))
    [ "$vh" -lt 947 ] && vw=$((w - bar))
  fi
  offx=0
  offy=0
  # First view: a square, then expand held for about a second.
  drag 100 100 300 100; drag 300 100 300 300; drag 300 300 100 300; drag 100 300 100 100
  pointer 355 32
  xdotool mousedown 1; sleep 1; xdotool mouseup 1; sleep 0.3
  pointer 1100 900 2>/dev/null || true
  shot
  expect $((16 + 200)) $((64 + 100)) 'srgb(224,224,255)' 'the old top edge is gone (grid row 100)'
  found=""
  for r in $(seq 98 -1 70); do
    if [ "$(pixel $((16 + 200)) $((64 + r)))" = 'srgb(0,0,0)' ]; then found=$r; break; fi
  done
  if [ -n "$found" ] && [ "$found" -le 96 ]; then echo "ok: the top edge moved up to drawing row $found"
  else bad "the moved top edge is not above row 97 (found: '$found')"; fi
  # Scrolled to the bottom right with the wheel.
  if [ "$vw" -lt 1219 ] || [ "$vh" -lt 947 ]; then
    wheel 5
    wheel 7
    offx=$((1219 - vw))
    offy=$((947 - vh))
  fi
  shot
  expect 978 866 'srgb(192,192,192)' 'drawing frame: bottom-right silver'
  expect $((16 + 920)) $((872 + 8)) 'srgb(255,255,255)' 'horizontal ruler before the press'
  expect 993 $((64 + 760)) 'srgb(255,255,255)' 'vertical ruler before the press'
  pointer $((16 + 925)) $((872 + 8)); xdotool click 1; sleep 0.2
  pointer 993 $((64 + 765)); xdotool click 1; sleep 0.2
  pointer 1100 60 2>/dev/null || true
  shot
  expect $((16 + 920)) $((872 + 8)) 'srgb(0,0,255)' 'horizontal ruler: the origin moved under the pointer'
  expect 993 $((64 + 760)) 'srgb(0,0,255)' 'vertical ruler: the origin moved under the pointer'
  mkdir -p "$build/screenshots"
  convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip \
    "$build/screenshots/screen-${screen}-scale-$2-desktop-$3${wm:+-wm}.png"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}

# The scroll bar's width, from the screen where only the height scrolls.
bar=""
# screen, QT_SCALE_FACTOR, the desktop's factor (Xft.dpi / 96), window manager
for config in "1366x768 1 1" "640x480 1 1" "1600x1200 1 1" "1600x1200 1.5 1" "2600x2000 2 1" \
  "1280x1024 2 1" "2600x2000 1 2" "1600x1200 1 1.5" "1366x768 1 1 wm" "640x480 1 1 wm" "1280x960 1 1 wm" \
  "1600x1200 1 1 wm"; do
  set -- $config
  if [ "$4" = wm ] && ! command -v openbox >/dev/null 2>&1; then
    echo "openbox not found: screen $1 with a window manager skipped"
    continue
  fi
  dpi="$(awk "BEGIN { print int(96 * $3) }")"
  echo "== screen $1, scale factor $2, $dpi dpi${4:+, with a window manager}"
  startx "$1" "$dpi"
  [ "$4" = wm ] && startwm
  if ! QT_SCALE_FACTOR="$2" QT_QPA_PLATFORM=xcb $limit "$tests" --desktop="$3" --gtest_brief=1; then
    bad "screens tests at $1, scale $2, $dpi dpi"
  fi
  if [ -x "$exe" ]; then
    if [ -z "$bar" ]; then
      # 1366 x 768 first: the window is the client's width plus the bar.
      QT_QPA_PLATFORM=xcb "$exe" >"$work/app.log" 2>&1 &
      app=$!
      win=""
      i=0
      while [ -z "$win" ] && [ $i -lt 100 ]; do
        i=$((i + 1)); sleep 0.1
        win="$(xdotool search --onlyvisible --name '^Marendo$' 2>/dev/null | head -1 || true)"
      done
      [ -n "$win" ] && sleep 0.5 && geometry "$win" && bar=$((WIDTH - 1219))
      kill "$app" 2>/dev/null || true
      wait "$app" 2>/dev/null || true
      app=""
      echo "scroll bar: ${bar:-unknown} pixels"
    fi
    program "$1" "$2" "$3"
  fi
  stopx
done
exit $fail
