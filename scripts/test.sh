#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs every test. The tests that need
# a display start their own Xvfb, so no display is inherited from the caller.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
unset DISPLAY
cd "$build"
# A failed test gets one more run. Tests that drive windows with X input still lose
# an event now and then in a fresh clone (three different ones in three runs at the
# end of the last session, causes not yet found); every other known race is mended.
# scripts/stress-tests.sh runs the suite with no retry.
ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
