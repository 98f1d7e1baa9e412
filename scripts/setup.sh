#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds into build/
# (not with --packages-only).
# Works as root, or as a user with sudo.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}

mapfile -t wanted < <(grep -v -e '^#' -e '^[[:space:]]*$' "$top/ci/packages.txt")
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --packages-only: another build (scripts/sanitize.sh) configures its own folder.
[ "${1:-}" = "--packages-only" ] && exit 0

jobs=$(nproc)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
