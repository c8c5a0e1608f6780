#!/bin/sh
# Builds the Debian package from the build folder and checks it as a
# distribution would: its files, its computed Depends, lintian, the AppStream
# and desktop entry validators, and the unpacked programs themselves.
# Needs no root: nothing is installed, the package is only unpacked.
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/scripts/lib.sh"
umask 022

if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; bad "cpack"; exit 1
fi
deb="$(ls "$work"/out/*.deb)"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The files a desktop and man expect, under the one application id.
id=org.marendo.marendo
want="usr/bin/marendo usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml
      usr/share/man/man1/marendo.1.gz usr/share/man/man1/marendo-step.1.gz
      usr/share/doc/marendo/copyright usr/share/doc/marendo/changelog.Debian.gz"
for size in 48 64 128; do want="$want usr/share/icons/hicolor/${size}x$size/apps/$id.png"; done
if [ -e "$build/app/marendo-step" ]; then
  want="$want usr/bin/marendo-step"
  step_built=1
else
  echo "NOTE: marendo-step is not built yet: its file and run checks are skipped"
  step_built=0
fi
dpkg-deb -c "$deb" | awk '{ sub(/^\.\//, "", $6); print $6 }' >"$work/list"
for f in $want; do
  grep -qx "$f" "$work/list" || bad "the package lacks $f"
done

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for lib in libc6 libqt6widgets6; do
  echo "$depends" | grep -Eq "(^|, )$lib( |,|$)" || bad "Depends does not name $lib"
done

# Lintian: no error at all, and no warning beyond the ones kept with a reason.
lintian --fail-on none "$deb" >"$work/lintian" 2>/dev/null || true
kept="$(sed -n 's/^\([a-z0-9][a-z0-9-]*\):.*/\1/p' "$root/packaging/lintian-kept.txt")"
while read -r kind pkg tag rest; do
  case "$kind" in
    E:) bad "lintian error: $tag $rest" ;;
    W:) if echo "$kept" | grep -qx "$tag"; then echo "lintian warning kept: $tag"
        else bad "lintian warning: $tag $rest"; fi ;;
  esac
done <"$work/lintian"

tree="$work/tree"
dpkg-deb -x "$deb" "$tree"

# The validators must have nothing at all to say, pedantic notes included.
if ! appstreamcli validate-tree --no-net --pedantic "$tree" >"$work/as" 2>&1 ||
   grep -q '^ *[EWIP]:' "$work/as"; then
  cat "$work/as"; bad "appstreamcli validate-tree"
fi
desktop="$tree/usr/share/applications/$id.desktop"
if ! desktop-file-validate "$desktop" >"$work/dv" 2>&1 || [ -s "$work/dv" ]; then
  cat "$work/dv"; bad "desktop-file-validate"
fi
grep -qx "Icon=$id" "$desktop" || bad "the desktop entry's Icon= is not $id"

# The copyright file carries LICENSE's permission notice word for word.
sed -n '/^Permission is hereby granted/,$p' "$root/LICENSE" >"$work/license.want"
awk 'n == 2 { s = substr($0, 2); print (s == "." ? "" : s) } /^License: / { n++ }' \
  "$tree/usr/share/doc/marendo/copyright" >"$work/license.got"
cmp -s "$work/license.want" "$work/license.got" || bad "copyright's licence text differs from LICENSE"

# The changelog's newest entry is the version being packaged.
version="$(dpkg-deb -f "$deb" Version)"
top="$(gzip -dc "$tree/usr/share/doc/marendo/changelog.Debian.gz" | sed -n '1s/^marendo (\([^)]*\)).*/\1/p')"
[ "$top" = "$version" ] || bad "changelog.Debian.gz starts at '$top', the package is $version"

# Every shared library of the unpacked programs resolves here.
for exe in "$tree"/usr/bin/*; do
  if ldd "$exe" | grep -q 'not found'; then ldd "$exe"; bad "$(basename "$exe") misses a library"; fi
done
# Both stripped programs answer --version from the unpacked tree, no display.
programs=marendo
[ "$step_built" = 1 ] && programs="marendo marendo-step"
for p in $programs; do
  if out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$tree/usr/bin/$p" --version 2>&1)"; then
    echo "unpacked $p --version: $out"
    echo "$out" | grep -qF "${version%-*}" || bad "$p --version does not say ${version%-*}"
  else
    echo "$out"; bad "unpacked $p --version"
  fi
done
[ "$fail" = 0 ] && echo "package checks passed"
exit $fail
