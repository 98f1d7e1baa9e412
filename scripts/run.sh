#!/usr/bin/env bash
# Sets up (packages, configure, build) and tells what there is to run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
echo "Built into $build/bin:"
ls "$build/bin"
