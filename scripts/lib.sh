# Sourced by the test scripts in extra.d (POSIX sh):
#   root="$(cd "$(dirname "$0")/../.." && pwd)"
#   . "$root/scripts/lib.sh"
# Sourcing makes the scratch folder $work and sets the trap that ends every
# process the script started (started with `track`) and removes $work, before
# the script starts anything. Then: X servers of their own (xstart, xwm,
# xstop), the program's window (xwindow, xgeometry, xsettle), screenshots and
# pixel checks (shot, expect, keepshot), a wait on any condition (waitfor),
# and the failure count (ok, bad, $fail) the script exits with.
set -e

work="$(mktemp -d)"
started=""  # the processes to end on exit, newest first
fail=0
cleanup() {
  for p in $started; do kill "$p" 2>/dev/null || true; done
  for p in $started; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap 'status=$?; cleanup || true; exit $status' EXIT
trap 'exit 1' INT TERM

# Build jobs: the Makefile's JOBS, else one per core.
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

ok() { echo "ok: $*"; }
bad() { echo "FAIL: $*"; fail=1; }

# 0 when every tool is on the path; else names the first missing one and
# what is skipped for it, and returns 1.
needtools() {  # what is skipped, tool...
  what="$1"
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool not found: $what skipped"
      return 1
    fi
  done
}

track() { started="$1 $started"; }
# Ends a process started with track, and waits for it.
untrack() {  # process id
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  started="$(echo " $started " | sed "s/ $1 / /; s/^ *//; s/ *$//")"
}

# Runs the command every tenth of a second until it succeeds: 0 then, 1 once
# the seconds are up.
waitfor() {  # seconds, command...
  deadline=$(($(date +%s%3N) + $1 * 1000))
  shift
  until "$@"; do
    [ "$(date +%s%3N)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# ---- X servers ----

# An Xvfb with one screen (WIDTHxHEIGHTxDEPTH) and, when given, a resolution
# in dots per inch, told to clients as a desktop does (the Xft.dpi resource)
# when it is not 96. Sets the variable NAME to its display (":N"): Xvfb picks
# a free number itself and writes it to a pipe. It keeps its resources
# between clients (-noreset).
xstart() {  # name, screen, [dpi]
  rm -f "$work/$1.fd"
  mkfifo "$work/$1.fd"
  # shellcheck disable=SC2086
  Xvfb -displayfd 3 -screen 0 "$2" ${3:+-dpi $3} -noreset -nolisten tcp 3>"$work/$1.fd" \
    >"$work/$1.xvfb.log" 2>&1 &
  track $!
  eval "xvfb_$1=\$!"
  xnumber=""
  read -r xnumber <"$work/$1.fd" || true
  if [ -z "$xnumber" ]; then
    echo "Xvfb $2 did not start"
    cat "$work/$1.xvfb.log"
    return 1
  fi
  eval "$1=:\$xnumber"
  if [ -n "$3" ] && [ "$3" != 96 ]; then
    DISPLAY=":$xnumber" xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER \
      "$(printf 'Xft.dpi:\t%s' "$3")"
  fi
}

# A window manager (openbox) on the server NAME; returns once it manages new
# windows: it runs its --startup command when its own set-up is over.
xwm() {  # name
  eval "display=\$$1"
  rm -f "$work/$1.wm"
  DISPLAY="$display" openbox --sm-disable --startup "touch $work/$1.wm" >"$work/$1.wm.log" 2>&1 &
  track $!
  eval "wm_$1=\$!"
  if ! waitfor 10 test -e "$work/$1.wm"; then
    bad "the window manager did not start"
    cat "$work/$1.wm.log"
    return 1
  fi
}

# Ends the server NAME and its window manager.
xstop() {  # name
  eval "wmpid=\${wm_$1:-} xvfbpid=\${xvfb_$1:-}"
  [ -n "$wmpid" ] && untrack "$wmpid"
  [ -n "$xvfbpid" ] && untrack "$xvfbpid"
  eval "wm_$1='' xvfb_$1=''"
}

# The test binaries of a build labelled "qt" (the window tests), one a line.
qtbinaries() {  # build folder
  (cd "$1" && ctest -N -V -L qt 2>/dev/null | sed -n 's/^.*Test command: \([^ ]*\).*$/\1/p' | sort -u)
}

# Each of those binaries once as a whole on $DISPLAY (the xcb platform), at
# most the given seconds each: a test that waits for input that never comes
# (a hold loop whose release is lost) must not stall the run.
qttests() {  # build folder, seconds, what (for the messages)
  binaries="$(qtbinaries "$1")"
  [ -n "$binaries" ] || { bad "no window test binaries found in $1"; return 0; }
  for b in $binaries; do
    echo "== $(basename "$b") $3"
    QT_QPA_PLATFORM=xcb timeout -k 10 "$2" "$b" --gtest_brief=1 || bad "$(basename "$b") $3"
  done
}

# ---- the program's window ----

havewindow() { win="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)" && [ -n "$win" ]; }
# Sets $win to the visible window whose title matches the pattern, waiting
# for it ten seconds at most; 1 when none appeared.
xwindow() {  # title pattern
  win=""
  wintitle="$1"
  waitfor 10 havewindow "$1"
}

# The client area of the window on the screen: X, Y, WIDTH, HEIGHT; and its
# frame's extents FL FR FT FB (0 without a window manager). 1 when the
# window is gone.
xgeometry() {  # window
  info="$(xwininfo -id "$1" 2>/dev/null)" || return 1
  X="$(echo "$info" | sed -n 's/^ *Absolute upper-left X: *//p')"
  Y="$(echo "$info" | sed -n 's/^ *Absolute upper-left Y: *//p')"
  WIDTH="$(echo "$info" | sed -n 's/^ *Width: *//p')"
  HEIGHT="$(echo "$info" | sed -n 's/^ *Height: *//p')"
  # shellcheck disable=SC2046
  set -- $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,) 0 0 0 0
  FL=$1 FR=$2 FT=$3 FB=$4
}

# The window of the last xwindow as it is now (it may have been made anew):
# its id, place and frame, and the whole screen's pixels, as one line.
xlook() {
  havewindow "$wintitle" && xgeometry "$win" && shot &&
    echo "$win $X $Y $WIDTH $HEIGHT $FL $FR $FT $FB $(md5sum <"$work/shot.ppm")"
}
# Waits until the window of the last xwindow has settled: the same window,
# place, frame and screen in three looks a tenth of a second apart (the
# window manager's frame, the refit that follows it and the repaint are done
# within a few turns of the program's event loop), ten seconds at most; then
# sets $win and its geometry.
xsettle() {
  settled=0
  last=""
  deadline=$(($(date +%s%3N) + 10000))
  while [ "$settled" -lt 2 ]; do
    if [ "$(date +%s%3N)" -ge "$deadline" ]; then bad "the window did not settle"; break; fi
    sleep 0.1
    look="$(xlook || true)"
    if [ -n "$look" ] && [ "$look" = "$last" ]; then settled=$((settled + 1)); else settled=0; last="$look"; fi
  done
  havewindow "$wintitle" && xgeometry "$win" || bad "the window is gone"
}

# ---- screenshots and pixels ----

# The whole screen into $work/shot.ppm (eight bits a channel, no metadata).
shot() { import -window root -depth 8 "$work/shot.ppm"; }

# Client pixel (cx, cy) of the window as a screen position: the middle of its
# block of $scale device pixels a logical pixel, less the scroll offset
# (offx, offy logical pixels).
scale=1
offx=0
offy=0
sx() { echo $((X + scale * ($1 - offx) + scale / 2)); }
sy() { echo $((Y + scale * ($1 - offy) + scale / 2)); }
pixel() { convert "$work/shot.ppm" -format "%[pixel:p{$(sx "$1"),$(sy "$2")}]" info:-; }

# Whether client pixel (cx, cy) of the last screenshot has the colour; when
# not, a new screenshot is taken for the next look.
pixelis() {  # cx, cy, colour
  got="$(pixel "$1" "$2")"
  [ "$got" = "$3" ] && return 0
  shot
  return 1
}
# The check that the window shows the colour at client pixel (cx, cy), on
# the last screenshot or a new one: what the program draws after an input
# shows within five seconds.
expect() {  # cx, cy, colour, what
  if waitfor 5 pixelis "$1" "$2" "$3"; then ok "$4"; else bad "$4 at ($1,$2): $got, want $3"; fi
}

# The window's part of the last screenshot as <build>/screenshots/NAME.png.
keepshot() {  # build folder, name
  mkdir -p "$1/screenshots"
  convert "$work/shot.ppm" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "$1/screenshots/$2.png"
  echo "screenshot: $1/screenshots/$2.png"
}

# ---- a real pointer ----

# A person's hand gives the program time between input events; without it
# the toolkit would merge the moves of a drag. Not a wait for a result.
pace() { sleep 0.05; }
pointer() { xdotool mousemove "$(sx "$1")" "$(sy "$2")"; pace; }
# A drag with the left button on the drawing area, whose pixel (0, 0) is the
# client pixel (16, 64), through the midpoint.
drag() {  # x1, y1, x2, y2 on the drawing area
  pointer $((16 + $1)) $((64 + $2))
  xdotool mousedown 1
  pace
  pointer $((16 + ($1 + $3) / 2)) $((64 + ($2 + $4) / 2))
  pointer $((16 + $3)) $((64 + $4))
  pointer $((16 + $3)) $((64 + $4))
  xdotool mouseup 1
  pace
}
# The left button held on client pixel (cx, cy) for the seconds given: the
# length of the hold is the input, as a person holds a button.
hold() {  # cx, cy, seconds
  pointer "$1" "$2"
  xdotool mousedown 1
  sleep "$3"
  xdotool mouseup 1
}

# Whether the polygon's edge drawn on drawing-area row ROW has moved up at
# least four rows in column COL: $found is the first black row going up from
# ROW - 2 (to ROW - 30). When not, a new screenshot is taken for the next look.
edgemoved() {  # column, row (drawing area)
  found=""
  for r in $(seq $(($2 - 2)) -1 $(($2 - 30))); do
    if [ "$(pixel $((16 + $1)) $((64 + r)))" = 'srgb(0,0,0)' ]; then found=$r; break; fi
  done
  [ -n "$found" ] && [ "$found" -le $(($2 - 4)) ] && return 0
  shot
  return 1
}
