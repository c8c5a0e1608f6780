#!/bin/sh
# Starts the program; without a display says so in one line instead of a toolkit abort.
exe="$1"
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ] && [ -z "$QT_QPA_PLATFORM" ]; then
  echo "marendo: no display found (DISPLAY is not set); to run it without one: xvfb-run -s '-screen 0 1280x1024x24' $exe" >&2
  exit 1
fi
exec "$exe"
