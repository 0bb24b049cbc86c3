#!/usr/bin/env bash
# Builds and runs Quellix on $DISPLAY, or on a virtual display when there is none.
set -u
cd "$(dirname "$0")/.."
scripts/deps.sh run || exit $?
# Only the programs: the tests and benchmarks are make test's and make bench's.
QUELLIX_TARGETS="quellix murrel tervohost statsdump dibtool" scripts/build.sh build || exit 1
# A second copy would end at once without a word (and here leave only a black
# screenshot): say which copy runs instead.
scripts/running.sh quellix || exit 1
if [ -n "${DISPLAY:-}" ]; then
  exec build/quellix "$@"
fi
. scripts/xvfb.sh
pids=()
# Newest first: Quellix ends (and saves its settings) before its display goes.
stopall() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
}
stop() { stopall; exit 0; }
trap stop INT TERM
start_xvfb || exit 1
pids+=("$XVFB_PID")
hsetroot -add '#20406a' -add '#7aa0c8' -gradient 0 >/dev/null 2>&1 || hsetroot -solid '#3a6ea5' >/dev/null 2>&1
setsid build/quellix "$@" &
pids+=("$!")
qpid=$!
echo "No display: Quellix runs on the virtual display $DISPLAY."
echo "A screenshot of the screen is saved to build/screenshot.png every 3 seconds. Ctrl+C stops."
while kill -0 "$qpid" 2>/dev/null; do
  sleep 3
  import -window root build/screenshot.png.tmp.png 2>/dev/null && mv build/screenshot.png.tmp.png build/screenshot.png
done
wait "$qpid"; rc=$?
stopall
exit $rc
