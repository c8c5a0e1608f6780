#!/bin/sh
# The program started where it cannot show its window: each time exactly one
# line on stderr saying what is wrong and what to do, and exit status 1 (no
# abort, no black window). Where it can (a 24-bit X server, the offscreen
# platform), it starts and keeps running until it is stopped.
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/scripts/lib.sh"
exe="$build/app/marendo"
[ -x "$exe" ] || { echo "FAIL: $exe is missing"; exit 1; }
needtools "the display checks" Xvfb || exit 0

xstart deep 1280x1024x24
xstart shallow 1280x1024x8
deep="${deep#:}"
shallow="${shallow#:}"
echo "Xvfb: 24-bit on :$deep, 8-bit on :$shallow"

# A Wayland socket file that nobody listens on (bound, then the binder exits).
mkdir -m 700 "$work/runtime"
perl -MSocket -e 'socket(my $s, PF_UNIX, SOCK_STREAM, 0) or die; bind($s, pack_sockaddr_un($ARGV[0])) or die' \
  "$work/runtime/wayland-stale"

# The program under a clean display environment plus the given settings.
clean="-u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
  -u QT_QPA_PLATFORM_PLUGIN_PATH -u QT_PLUGIN_PATH"
start() {
  # shellcheck disable=SC2086
  timeout -k 5 60 env $clean XDG_RUNTIME_DIR="$work/runtime" "$@" "$exe"
}

refused() {  # what, expected line ("" for any line starting "marendo: "), settings...
  what="$1"
  want="$2"
  shift 2
  status=0
  start "$@" >"$work/out" 2>"$work/err" || status=$?
  lines="$(wc -l <"$work/err")"
  got="$(cat "$work/err")"
  if [ "$status" != 1 ]; then
    echo "FAIL: $what: exit status $status, want 1"; sed 's/^/  /' "$work/err"; fail=1
  elif [ "$lines" != 1 ]; then
    echo "FAIL: $what: $lines lines on stderr, want 1"; sed 's/^/  /' "$work/err"; fail=1
  elif [ -n "$want" ] && [ "$got" != "$want" ]; then
    echo "FAIL: $what: said '$got', want '$want'"; fail=1
  elif [ -z "$want" ] && [ "${got#marendo: }" = "$got" ]; then
    echo "FAIL: $what: said '$got'"; fail=1
  else
    echo "ok: $what: $got"
  fi
}

# Still running after two seconds is the condition: the start-up checks and
# the clock's calibration (half a second) are over by then, and a refusal
# ends the program before its window shows.
runs() {  # what, settings...
  what="$1"
  shift
  start "$@" >"$work/out" 2>"$work/err" &
  app=$!
  track $app
  sleep 2
  if kill -0 "$app" 2>/dev/null; then
    echo "ok: $what: running"
    untrack "$app"
  else
    status=0
    wait "$app" || status=$?
    echo "FAIL: $what: ended with status $status"; sed 's/^/  /' "$work/err"; fail=1
  fi
}

refused "nothing listens at localhost:5" \
  "marendo: cannot open the X display localhost:5; start an X server or set DISPLAY" \
  DISPLAY=localhost:5
refused "DISPLAY=garbage" \
  "marendo: DISPLAY=garbage is not an X display name; set DISPLAY to one such as :0" \
  DISPLAY=garbage
refused "a screen the server does not have" \
  "marendo: the X display :$deep.3 has no screen 3; set DISPLAY to a screen it has, such as :$deep.0" \
  DISPLAY=":$deep.3"
refused "xcb chosen without DISPLAY" \
  "marendo: QT_QPA_PLATFORM asks for X (xcb) but DISPLAY is not set; set DISPLAY to a running X server such as :0" \
  QT_QPA_PLATFORM=xcb
refused "an 8-bit X screen" \
  "marendo: the X display :$shallow has 8-bit colour and the window needs 24 bits; start the X server with a 24-bit screen" \
  DISPLAY=":$shallow"
refused "nothing set" \
  "marendo: no display found (DISPLAY is not set); start it in a desktop session, set DISPLAY, or run it under xvfb-run"

wayland="marendo: the toolkit's Wayland platform did not start"
refused "wayland chosen, X beside it" \
  "$wayland (WAYLAND_DISPLAY is not set); install its plugin (Debian: qt6-wayland) and start it in a Wayland session, or use X: set QT_QPA_PLATFORM=xcb and DISPLAY" \
  QT_QPA_PLATFORM=wayland DISPLAY=":$deep"
refused "stale Wayland socket, no DISPLAY" \
  "$wayland (WAYLAND_DISPLAY=wayland-stale); install its plugin (Debian: qt6-wayland) and start it in a Wayland session, or set DISPLAY to an X server" \
  WAYLAND_DISPLAY=wayland-stale
refused "WAYLAND_DISPLAY names no file, no DISPLAY" \
  "$wayland (WAYLAND_DISPLAY=wayland-none); install its plugin (Debian: qt6-wayland) and start it in a Wayland session, or set DISPLAY to an X server" \
  WAYLAND_DISPLAY=wayland-none
refused "an unknown platform" \
  "marendo: the toolkit's platform \"nosuch\" did not start (QT_QPA_PLATFORM=nosuch); set QT_QPA_PLATFORM to one that starts here, such as xcb or offscreen" \
  QT_QPA_PLATFORM=nosuch DISPLAY=":$deep"

runs "a 24-bit X server" DISPLAY=":$deep"
runs "the offscreen platform" QT_QPA_PLATFORM=offscreen
runs "the offscreen platform beside an 8-bit X server" QT_QPA_PLATFORM=offscreen DISPLAY=":$shallow"
runs "wayland first, then X" QT_QPA_PLATFORM="wayland;xcb" DISPLAY=":$deep"
runs "a stale Wayland socket beside a 24-bit X server" WAYLAND_DISPLAY=wayland-stale DISPLAY=":$deep"
exit $fail
