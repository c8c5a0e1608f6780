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
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/scripts/lib.sh"
needtools "the screens checks under X" Xvfb xdotool import convert || exit 0
tests="$build/tests/screens/screens_tests"
exe="$build/app/marendo"
limit="timeout -k 10 600"

# The mouse wheel (button 5 down, 7 right) turned often enough to reach the
# end, then the view left to settle.
wheel() {  # button
  pointer $((16 + 100)) $((64 + 100))
  xdotool click --repeat 60 --delay 5 "$1"
  xsettle
}

program() {  # screen, scale factor, desktop factor
  screen="$1"
  sw="${screen%x*}"
  sh="${screen#*x}"
  scale=$((${2%.*} * ${3%.*}))
  QT_SCALE_FACTOR="$2" QT_QPA_PLATFORM=xcb "$exe" >"$work/app.log" 2>&1 &
  app=$!
  track $app
  if ! xwindow '^Marendo$'; then bad "the window did not appear"; cat "$work/app.log"; return; fi
  xsettle
  w=$((WIDTH / scale))
  h=$((HEIGHT / scale))
  if [ $((1219 * scale + FL + FR)) -le "$sw" ] && [ $((947 * scale + FT + FB)) -le "$sh" ]; then
    if [ "$w" = 1219 ] && [ "$h" = 947 ]; then echo "ok: unscrolled, ${WIDTH} x ${HEIGHT} device pixels"
    else bad "the window is $WIDTH x $HEIGHT, want $((1219 * scale)) x $((947 * scale))"; fi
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
  hold 355 32 1
  pointer 1100 900 2>/dev/null || true
  shot
  expect $((16 + 200)) $((64 + 100)) 'srgb(224,224,255)' 'the old top edge is gone (grid row 100)'
  if waitfor 5 edgemoved 200 100; then echo "ok: the top edge moved up to drawing row $found"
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
  pointer $((16 + 925)) $((872 + 8)); xdotool click 1
  pointer 993 $((64 + 765)); xdotool click 1
  pointer 1100 60 2>/dev/null || true
  shot
  expect $((16 + 920)) $((872 + 8)) 'srgb(0,0,255)' 'horizontal ruler: the origin moved under the pointer'
  expect 993 $((64 + 760)) 'srgb(0,0,255)' 'vertical ruler: the origin moved under the pointer'
  keepshot "$build" "screen-${screen}-scale-$2-desktop-$3${wm:+-wm}"
  untrack "$app"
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
  xstart x "${1}x24" "$dpi"
  export DISPLAY="$x"
  wm=""
  if [ "$4" = wm ]; then xwm x || true; wm=1; fi
  if ! QT_SCALE_FACTOR="$2" QT_QPA_PLATFORM=xcb $limit "$tests" --desktop="$3" --gtest_brief=1; then
    bad "screens tests at $1, scale $2, $dpi dpi"
  fi
  if [ -x "$exe" ]; then
    if [ -z "$bar" ]; then
      # 1366 x 768 first: the window is the client's width plus the bar.
      QT_QPA_PLATFORM=xcb "$exe" >"$work/app.log" 2>&1 &
      app=$!
      track $app
      if xwindow '^Marendo$'; then xsettle; bar=$((WIDTH - 1219)); fi
      untrack "$app"
      echo "scroll bar: ${bar:-unknown} pixels"
    fi
    program "$1" "$2" "$3"
  fi
  xstop x
done
exit $fail
