#!/bin/sh
# Installs into a scratch prefix and checks the tree a desktop expects:
# the executable, the menu entry (validated) and the icon.
set -e
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in bin/marendo share/applications/marendo.desktop share/icons/hicolor/64x64/apps/marendo.png \
         share/icons/hicolor/48x48/apps/marendo.png; do
  if [ -e "$prefix/$f" ]; then echo "installed: $f"; else echo "MISSING: $f"; fail=1; fi
done
[ -x "$prefix/bin/marendo" ] || { echo "bin/marendo is not executable"; fail=1; }
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$prefix/share/applications/marendo.desktop" && echo "desktop entry valid"
else
  echo "desktop-file-validate not found: validation skipped"
fi
if command -v identify >/dev/null 2>&1; then
  identify "$prefix/share/icons/hicolor/64x64/apps/marendo.png"
fi
exit $fail
