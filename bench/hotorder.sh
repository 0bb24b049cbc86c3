#!/usr/bin/env bash
# Writes cmake/hot-functions.txt: the program's own functions that the default
# strip runs every frame (its timers and the put of the tick's changes), most
# instructions first. The program is linked with them side by side, so that a
# frame after 33 ms of sleep touches a few code pages instead of dozens. Run it
# again after changing what a frame runs; it needs valgrind and Xvfb.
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
mkdir -p "$scratch/profile"
cp "$build/quellix" "$exe"
printf 'firstboot,0\npanelcontroltimer_interval,33\n' >"$scratch/profile/profile_mainform"

startdisplay

# Only inside the loop's timer turns and its checks: start-up and shutdown run once.
timeout -s INT "$span" valgrind --tool=callgrind --demangle=no \
  --callgrind-out-file="$scratch/callgrind.out" --toggle-collect='*firedue*' --toggle-collect='*putstaged*' \
  "$exe" >/dev/null 2>"$scratch/valgrind.log"
[ -s "$scratch/callgrind.out" ] || { echo "error: no profile (see valgrind's output below)" >&2; cat "$scratch/valgrind.log" >&2; exit 1; }

out=cmake/hot-functions.txt
callgrind_annotate --auto=no --inclusive=no --threshold=100 "$scratch/callgrind.out" 2>/dev/null |
  grep -F "[$exe]" | sed -E 's/^ *[0-9,]+ +\([^)]*\) +//; s/ \[.*//; s/^[^:]*://' | awk 'NF && !seen[$0]++' >"$out.new"
[ -s "$out.new" ] || { echo "error: no functions of the program in the profile" >&2; rm -f "$out.new"; exit 1; }
mv "$out.new" "$out"
echo "$(wc -l <"$out") functions in $out"
