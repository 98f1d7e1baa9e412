#!/usr/bin/env bash
# Builds and runs every benchmark; each prints ratios against its reference.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
for benchmark in "$build"/bench/*; do
  [ -f "$benchmark" ] && [ -x "$benchmark" ] || continue
  echo "== $(basename "$benchmark")"
  "$benchmark"
done
