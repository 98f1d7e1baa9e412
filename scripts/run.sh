#!/usr/bin/env bash
# Sets up (packages, configure, build), then runs ZROCR with the stand-in services.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: DISPLAY is not set; ZROCR needs an X11 display" >&2
  exit 1
fi
"$top/scripts/setup.sh"
# The stand-in services on their default port, in the background for this run.
"$build/bin/zrocr-services" & services=$!
trap 'kill "$services"' EXIT
"$build/bin/ZROCR"
