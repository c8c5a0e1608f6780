#!/bin/sh
# The window tests once more under a real X server (Xvfb, the xcb platform)
# instead of Qt's offscreen platform: every test binary labelled "qt" in the
# build. Then the program itself is started there and its window is taken
# as a screenshot into <build>/screenshots/window.png, with a check of a few
# pixels (frame, grid) and of the window's client size.
set -e
build="$(cd "$1" && pwd)"
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb not found: the window tests under a real X server are skipped"
  exit 0
fi

work="$(mktemp -d)"
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display number itself and writes it to the pipe.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb=$!
read -r number <"$work/displayfd"
[ -n "$number" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb
echo "Xvfb on $DISPLAY"

# The binaries of every test labelled qt, each run once as a whole.
binaries="$(cd "$build" && ctest -N -V -L qt 2>/dev/null | sed -n 's/^.*Test command: \([^ ]*\).*$/\1/p' | sort -u)"
[ -n "$binaries" ] || { echo "no window test binaries found in $build"; exit 1; }
# A test that waits for input that never comes (a hold loop whose release
# is lost) must not stall the run: each binary gets ten minutes at most.
limit=""
command -v timeout >/dev/null 2>&1 && limit="timeout -k 10 600"
fail=0
for b in $binaries; do
  echo "== $(basename "$b") under X"
  if ! $limit "$b" --gtest_brief=1; then
    echo "FAIL: $(basename "$b") under X"
    fail=1
  fi
done

# The program's own window.
exe="$build/app/marendo"
if [ -x "$exe" ] && command -v xdotool >/dev/null 2>&1 && command -v import >/dev/null 2>&1; then
  "$exe" >"$work/app.log" 2>&1 &
  app=$!
  win=""
  i=0
  while [ -z "$win" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then echo "FAIL: the window did not appear"; cat "$work/app.log"; exit 1; fi
    sleep 0.1
    win="$(xdotool search --onlyvisible --name '^Marendo$' 2>/dev/null | head -1 || true)"
  done
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$win")"
  import -window root "$work/root.png"
  mkdir -p "$build/screenshots"
  shot="$build/screenshots/window.png"
  convert "$work/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "$shot"
  echo "screenshot: $shot"
  pixel() { convert "$shot" -format "%[pixel:p{$1,$2}]" info:-; }
  expect() {  # client x, client y, colour, what
    got="$(pixel "$1" "$2")"
    if [ "$got" = "$3" ]; then echo "ok: $4"; else echo "FAIL: $4 at ($1,$2): $got, want $3"; fail=1; fi
  }
  if [ "$WIDTH" = 1219 ] && [ "$HEIGHT" = 947 ]; then
    echo "ok: client area 1219 x 947"
  else
    echo "FAIL: client area ${WIDTH} x ${HEIGHT}, want 1219 x 947"
    fail=1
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
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
else
  echo "the program, xdotool or ImageMagick is missing: no screenshot"
fi
exit $fail
