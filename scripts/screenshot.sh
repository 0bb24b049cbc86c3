#!/usr/bin/env bash
# Makes docs/screenshot.png for the README: the default strip on a virtual
# display over a gradient wallpaper, cropped to the strip and a margin around it.
set -u
cd "$(dirname "$0")/.."
scripts/deps.sh run || exit $?
scripts/build.sh build >/dev/null || exit 1
. scripts/xvfb.sh
start_xvfb || exit 1
scratch=$(mktemp -d)
cleanup() {
  if [ -n "${qpid:-}" ]; then kill "$qpid" 2>/dev/null; wait "$qpid" 2>/dev/null; fi
  kill "$XVFB_PID" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
hsetroot -add '#20406a' -add '#7aa0c8' -gradient 0 >/dev/null 2>&1
# A scratch copy of the program with default settings, placed near the top left.
# Its own name: another copy of quellix may be running.
cp build/quellix "$scratch/quellixshot"
mkdir -p "$scratch/profile"
printf 'firstboot,0\r\nleft,40\r\ntop,40\r\n' > "$scratch/profile/profile_mainform"
"$scratch/quellixshot" &
qpid=$!
for _ in $(seq 50); do
  wid=$(xdotool search --pid "$qpid" 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "${wid:-}" ] || { echo "Quellix did not open its window" >&2; exit 1; }
sleep 3  # a few seconds of figures, so the gauges have settled
eval "$(xdotool getwindowgeometry --shell "$wid")"
import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 40))+$((X - 20))+$((Y - 20))" +repage docs/screenshot.png
echo "wrote docs/screenshot.png (${WIDTH}x${HEIGHT} strip)"
