#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all, then the whole-process
# comparison of the colour reductions. Start-up is timed on a virtual display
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
exit $rc
