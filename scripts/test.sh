#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs every test. The tests that need
# a display start their own Xvfb, so no display is inherited from the caller.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
unset DISPLAY
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
