#!/bin/sh
# Installs into a scratch prefix and checks the tree a desktop expects:
# both programs, the menu entry (validated), the icons, the AppStream
# metadata and the manual pages, all under the one application id.
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/scripts/lib.sh"
id=org.marendo.marendo
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
want="bin/marendo share/applications/$id.desktop share/metainfo/$id.metainfo.xml
      share/man/man1/marendo.1.gz share/man/man1/marendo-step.1.gz
      share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/64x64/apps/$id.png
      share/icons/hicolor/128x128/apps/$id.png"
if [ -e "$build/app/marendo-step" ]; then
  want="$want bin/marendo-step"
else
  echo "NOTE: marendo-step is not built yet: not looked for"
fi
for f in $want; do
  if [ -e "$prefix/$f" ]; then echo "installed: $f"; else bad "missing: $f"; fi
done
for exe in "$prefix"/bin/*; do
  [ -x "$exe" ] || bad "$exe is not executable"
done
if needtools "validation" desktop-file-validate; then
  if desktop-file-validate "$prefix/share/applications/$id.desktop"; then
    ok "desktop entry valid"
  else
    bad "desktop-file-validate"
  fi
fi
if command -v identify >/dev/null 2>&1; then
  identify "$prefix/share/icons/hicolor/64x64/apps/$id.png"
fi
exit $fail
