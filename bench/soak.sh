#!/usr/bin/env bash
# A long run of Quellix's whole strip at 60 fps on its own Xvfb: RSS, open
# files and the X resources it holds at the start and at the end, which should
# be the same.
#
#   bench/soak.sh [BUILD_DIR] [SECONDS]     (default: build, 3600)
set -u
cd "$(dirname "$0")/.."
build=${1:-build}
span=${2:-3600}
[ -x "$build/quellix" ] || { echo "error: $build/quellix is missing" >&2; exit 1; }
command -v xrestop >/dev/null || {
  sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get install -y xrestop x11-apps >/dev/null 2>&1 || echo "note: xrestop could not be installed" >&2
}

. bench/common.sh soak

exe=$scratch/quellixsoak$$
mkdir -p "$scratch/profile"
cp "$build/quellix" "$exe"
printf 'firstboot,0\npanelcontroltimer_interval,16\nclientwidth,993\n' >"$scratch/profile/profile_mainform"
panelsvisible "$scratch/profile" 1

startdisplay
"$exe" >/dev/null 2>&1 &
q=$!
pids+=($q)
sleep 5

snapshot() {
  local rss fds x
  rss=$(awk '/^VmRSS:/ {print $2}' /proc/$q/status 2>/dev/null)
  fds=$(ls /proc/$q/fd 2>/dev/null | wc -l)
  # xrestop's block for our client (its window is named Quellix): the resources it holds.
  x=$(xrestop -b -m 1 2>/dev/null | awk '
    /^[0-9]+ - / { mine = index($0, "Quellix") > 0; next }
    mine && /:/ { split($0, kv, ":"); k = kv[1]; gsub(/^[ \t]+|[ \t]+$/, "", k); v = kv[2]; gsub(/[ ~]/, "", v)
                  if (k != "res_base" && k != "res_mask") out = out k "=" v " " }
    END { print out }')
  printf 'RSS %s kB, open files %s, X: %s\n' "${rss:-?}" "$fds" "${x:-unknown}"
}

echo "soak of $span s at 60 fps, thirteen panels, on $DISPLAY"
start=$(snapshot)
echo "start: $start"
# In the background, so that a signal ends the wait at once and the cleanup runs.
sleep "$span" &
pids+=($!)
wait $!
kill -0 $q 2>/dev/null || { echo "error: Quellix ended during the soak" >&2; exit 1; }
end=$(snapshot)
echo "end:   $end"
[ "$start" = "$end" ] && echo "flat" || echo "changed (see above)"
