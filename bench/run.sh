#!/usr/bin/env bash
# Builds and runs every benchmark; each prints ratios against its reference.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
# A benchmark that misses its target or fails ends with a status of its own; the others
# still run, so that one run prints every figure.
failed=0
for benchmark in "$build"/bench/*; do
  [ -f "$benchmark" ] && [ -x "$benchmark" ] || continue
  echo "== $(basename "$benchmark")"
  status=0
  "$benchmark" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "== $(basename "$benchmark") ended with status $status"
    failed=1
  fi
done
exit "$failed"
