#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs every test. The tests that need
# a display start their own Xvfb, so no display is inherited from the caller.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
unset DISPLAY
cd "$build"
# A failed test gets one more run. Under heavy load a click made by a test under
# openbox still goes missing now and then (cause not yet found); the event-thread
# stall that lost clicks and clipboard requests elsewhere is mended.
# scripts/stress-tests.sh runs the suite with no retry.
ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
