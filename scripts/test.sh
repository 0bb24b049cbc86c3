#!/usr/bin/env bash
# Builds everything and runs every test; tests that need a display get their own Xvfb.
set -u
cd "$(dirname "$0")/.."
scripts/deps.sh test || exit $?
build=${BUILD_DIR:-build}
extra=()
[ "${CI:-}" = true ] && extra+=(-DQUELLIX_WERROR=ON)
scripts/build.sh "$build" "${extra[@]}" "$@" || exit 1
. scripts/xvfb.sh
start_xvfb || exit 1
trap 'kill $XVFB_PID 2>/dev/null' EXIT
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300 ${CTEST_ARGS:-}
