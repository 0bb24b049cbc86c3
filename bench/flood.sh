#!/usr/bin/env bash
# A flood of family messages against the strip on a display of its own: 100,000 messages
# that ask for a recapture within 5 s, then a SIGTERM. The targets: its CPU use back at
# its usual figure within 2 s of the flood's end, its memory within 1 MB of what it was,
# and after the SIGTERM an exit 0 with its settings saved within 1 s. Prints the figures
# and whether each target holds. Usage: bench/flood.sh [BUILD_DIR]
set -u
cd "$(dirname "$0")/.."
build=${1:-build}
. bench/common.sh flood
startdisplay
mkdir -p "$scratch/profile"
printf 'firstboot,0\r\n' >"$scratch/profile/profile_mainform"
cp "$build/quellix" "$scratch/quellixflood"
"$scratch/quellixflood" 2>"$scratch/err" &
q=$!
pids+=($q)
for _ in $(seq 1 100); do
  w=$(xdotool search --all --pid "$q" --class Quellix 2>/dev/null | head -1)
  [ -n "$w" ] && break
  sleep 0.1
done
[ -n "${w:-}" ] || { echo "error: the strip did not show"; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$q/stat"; }
rsskb() { awk '/^VmRSS:/ {print $2}' "/proc/$q/status"; }
now() { date +%s.%N; }
sleep 3
t0=$(ticks); sleep 2; usual=$(( $(ticks) - t0 ))  # ticks in 2 s
rss0=$(rsskb)
t0=$(ticks)
"$build/bench/programs/floodsend" "$w" 100000 5
end=$(now)
flood=$(( $(ticks) - t0 ))
# Back to usual: the first half second from the flood's end that costs no more than usual.
settled=""
for _ in $(seq 1 40); do
  a=$(ticks); sleep 0.5; b=$(ticks)
  if [ $(( (b - a) * 4 )) -le $(( usual + 1 )) ]; then settled=$(echo "$(now) - $end - 0.5" | bc); break; fi
done
rss1=$(rsskb)
# The next flood, and a SIGTERM in its middle.
rm -f "$scratch/profile/profile_mainform"
"$build/bench/programs/floodsend" "$w" 50000 0.5 2>/dev/null &
sender=$!
sleep 0.25
asked=$(now)
kill -TERM "$q"
wait "$q"
code=$?
ended=$(echo "$(now) - $asked" | bc)
wait "$sender"
saved=no
grep -q '^left,' "$scratch/profile/profile_mainform" 2>/dev/null && saved=yes
verdict() { if [ "$1" = 1 ]; then echo "holds"; else echo "MISSED"; fi; }
echo "usual: $usual ticks in 2 s; the flood: $flood ticks (1/100 s of CPU)"
echo "CPU back to usual ${settled:-never} s after the flood (target 2 s): $(verdict $([ -n "$settled" ] && echo "$settled <= 2" | bc))"
echo "RSS $rss0 KB before, $rss1 KB after (target +1024 KB): $(verdict $([ $((rss1 - rss0)) -le 1024 ] && echo 1))"
echo "SIGTERM during a flood: exit $code after $ended s, settings saved: $saved (target 0, 1 s, yes): $(verdict $([ "$code" = 0 ] && [ "$saved" = yes ] && echo "$ended <= 1" | bc))"
