#!/bin/sh
# Runs one test program in a world of its own: its temp folder (TMPDIR, and with
# it the platform's private temp folder), configuration folder (the registry and
# settings), runtime folder (named mutexes) and home, all removed afterwards.
# Tests run side by side; with shared folders they would see each other's files,
# locks and registry keys. The display is the test's own business (Xvfb -displayfd).
root=$(mktemp -d "${TMPDIR:-/tmp}/zrocr-test-XXXXXXXX") || exit 1
mkdir -m 700 "$root/tmp" "$root/config" "$root/runtime" "$root/home" || exit 1
# Caches stay shared: fontconfig's is safe to share and slow to rebuild.
XDG_CACHE_HOME=${XDG_CACHE_HOME:-${HOME:-/root}/.cache} TMPDIR=$root/tmp XDG_CONFIG_HOME=$root/config \
  XDG_RUNTIME_DIR=$root/runtime HOME=$root/home "$@"
status=$?
rm -rf "$root"
exit $status
