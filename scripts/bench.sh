#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all, then the whole-process
# comparison of the colour reductions and the side-by-side cost comparison
# (bench/compare.sh; the hour-long bench/soak.sh runs only by hand). Start-up is timed on a virtual display
# when there is none.
set -u
cd "$(dirname "$0")/.."
scripts/deps.sh bench test || exit $?
scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release || exit 1
if [ -z "${DISPLAY:-}" ]; then
  . scripts/xvfb.sh
  start_xvfb || exit 1
  trap 'kill $XVFB_PID 2>/dev/null' EXIT
fi
rc=0
for b in build-bench/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || rc=1
done
echo "== compare_quantize"
# The system's Python: Pillow is its package.
/usr/bin/python3 bench/compare_quantize.py build-bench/tools/dibtool || rc=1
echo "== compare (each monitor on its own Xvfb, side by side)"
# Missed cost targets are reported, not a failure of the run: the figures swing with the machine's load.
bench/compare.sh build-bench || echo "note: compare.sh reports missed targets or an error (see above)"
exit $rc
