#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks the tree a user gets.
set -u
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null || { echo "install failed"; exit 1; }
fail=0
need() { [ -e "$stage/usr/$1" ] || { echo "missing: /usr/$1"; fail=1; }; }
for p in quellix dibtool statsdump murrel tervohost; do
  need bin/$p
  need share/man/man1/$p.1.gz
  gzip -t "$stage/usr/share/man/man1/$p.1.gz" 2>/dev/null || { echo "not gzip: $p.1.gz"; fail=1; }
  [ -x "$stage/usr/bin/$p" ] || { echo "not executable: /usr/bin/$p"; fail=1; }
done
need share/quellix/quellix.html
need share/applications/quellix.desktop
need share/doc/quellix/family-protocol.md
need share/doc/quellix/copyright
for s in 16 22 24 32 48 64; do need share/icons/hicolor/${s}x$s/apps/quellix.png; done
grep -q '^Categories=System;Monitor;$' "$stage/usr/share/applications/quellix.desktop" || { echo "desktop entry lacks Categories"; fail=1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$stage/usr/share/applications/quellix.desktop" || fail=1
fi
# Nothing of the build's own (tests, benchmarks, settings) is installed.
extra=$(cd "$stage" && find . -path ./usr/bin -prune -o -type f -print | grep -E '/(tests|bench|profile)/' )
[ -z "$extra" ] || { echo "installed by mistake: $extra"; fail=1; }
# The installed program answers without a display.
env -u DISPLAY "$stage/usr/bin/quellix" --version | grep -q '^quellix [0-9]' || { echo "--version failed"; fail=1; }
[ $fail -eq 0 ] && echo "install tree complete: $(cd "$stage" && find . -type f | wc -l) files"
exit $fail
