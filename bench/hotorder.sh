#!/usr/bin/env bash
# Writes cmake/hot-functions.txt: the program's own functions that the default
# strip runs every frame (its timers and the put of the tick's changes), most
# instructions first, then every other function a session of the default strip
# runs at all (start-up, the end). The program is linked in that order: a frame
# after 33 ms of sleep touches a few code pages instead of dozens, and the code
# a session never runs (dialogs, wizards, another machine's source) lies apart
# and is never mapped (the kernel maps a program's pages 64 KB around each one
# it is asked for). Run it again after changing what a frame or the start runs;
# it needs valgrind and Xvfb.
#
#   bench/hotorder.sh [BUILD_DIR] [SECONDS]     (default: build, 20)
set -u
cd "$(dirname "$0")/.."
build=${1:-build}
span=${2:-20}
[ -x "$build/quellix" ] || { echo "error: $build/quellix is missing" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "error: valgrind is missing" >&2; exit 1; }

. bench/common.sh hotorder

exe=$scratch/quellixhot$$
cp "$build/quellix" "$exe"

startdisplay

# profile NAME SETTLE [CALLGRIND OPTIONS...]: the program under callgrind for the span, into
# $scratch/NAME.out, started as bench/compare.sh starts it (the main window's settings only); what
# it ran in the first SETTLE seconds (0: nothing) is dropped.
profile() {
  local name=$1 settle=$2 run vg
  shift 2
  rm -rf "$scratch/profile"
  mkdir -p "$scratch/profile"
  printf 'firstboot,0\npanelcontroltimer_interval,33\n' >"$scratch/profile/profile_mainform"
  timeout -s INT "$span" valgrind --tool=callgrind --demangle=no --callgrind-out-file="$scratch/$name.out" "$@" \
    "$exe" >/dev/null 2>"$scratch/$name.log" &
  run=$!
  pids+=("$run")
  if [ "$settle" -gt 0 ]; then
    sleep "$settle"
    vg=$(pgrep -P "$run" | head -n 1)
    [ -n "$vg" ] && callgrind_control -z "$vg" >/dev/null 2>&1
  fi
  wait "$run"
  [ -s "$scratch/$name.out" ] || { echo "error: no profile (see valgrind's output below)" >&2; cat "$scratch/$name.log" >&2; exit 1; }
}
# The program's own functions in a profile, most instructions first.
functions() {
  callgrind_annotate --auto=no --inclusive=no --threshold=100 "$scratch/$1.out" 2>/dev/null |
    grep -F "[$exe]" | sed -E "s/^ *[0-9,]+ +\\([^)]*\\) +//; s/ \\[.*//; s/^[^:]*://; s/'[0-9]+\$//" |
    grep -vE '^(\(below main\)|0x[0-9a-f]+)$'
}

# Frames: only inside the loop's timer turns and its checks, once the start has settled (the
# timers' first turns read and save the settings once: that code is no frame's).
profile frames $((span / 2)) --toggle-collect='*firedue*' --toggle-collect='*putstaged*'
# The whole session, start-up and end included.
profile session 0

out=cmake/hot-functions.txt
{ functions frames; functions session; } | awk 'NF && !seen[$0]++' >"$out.new"
[ -n "$(functions frames)" ] || { echo "error: no functions of the program in the profile" >&2; rm -f "$out.new"; exit 1; }
mv "$out.new" "$out"
echo "$(functions frames | sort -u | wc -l) functions of a frame, $(wc -l <"$out") in all in $out"
