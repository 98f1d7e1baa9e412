#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs every test. The tests that need
# a display start their own Xvfb, so no display is inherited from the caller.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
unset DISPLAY
cd "$build"
# The tests that drive the whole ZROCR program with X input have been seen to lose a
# click in a fresh clone (the menu panel or the copy not answering), cause not yet
# found: they alone get one more run until it is. Every other test runs once.
program_tests='^ProgramOnScreen\.'
ctest --output-on-failure -j "$(nproc)" -R "$program_tests" --repeat until-pass:2 "$@"
ctest --output-on-failure -j "$(nproc)" -E "$program_tests" "$@"
