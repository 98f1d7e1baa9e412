#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs every test. The tests that need
# a display start their own Xvfb, so no display is inherited from the caller.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
unset DISPLAY
cd "$build"
# A test that fails is run once more before the run counts it as failed: the tests
# that drive windows under Xvfb depend on timing, and a machine loaded by other work
# has been seen to lose one of their events. A test that fails twice fails the run.
ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
