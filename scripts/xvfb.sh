# Sourced by test scripts: X servers of their own on free display numbers.
#   . "$root/scripts/xvfb.sh"
#   xvfbstart "$work" deep 1280x1024x24   # prints the number Xvfb chose
#   xvfbstop "$work"                       # every server started in $work
# Xvfb picks the number itself (-displayfd); its process id goes to a file
# in the work folder, since xvfbstart runs inside a command substitution.
xvfbstart() {  # work folder, name, screen geometry
  mkfifo "$1/$2.fd"
  Xvfb -displayfd 3 -screen 0 "$3" -noreset -nolisten tcp 3>"$1/$2.fd" >"$1/$2.log" 2>&1 &
  echo $! >"$1/$2.xvfbpid"
  read -r xvfbnumber <"$1/$2.fd"
  if [ -z "$xvfbnumber" ]; then
    echo "Xvfb $3 did not start" >&2
    cat "$1/$2.log" >&2
    return 1
  fi
  echo "$xvfbnumber"
}

xvfbstop() {  # work folder
  for f in "$1"/*.xvfbpid; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
  done
}

# The test binaries of a build labelled "qt" (the window tests), one a line.
qtbinaries() {  # build folder
  (cd "$1" && ctest -N -V -L qt 2>/dev/null | sed -n 's/^.*Test command: \([^ ]*\).*$/\1/p' | sort -u)
}
