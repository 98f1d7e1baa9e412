#!/bin/sh
# Runs one test program in a world of its own: its temp folder (TMPDIR, and with
# it the platform's private temp folder), configuration folder (the registry and
# settings), runtime folder (named mutexes) and home, all removed afterwards.
# Tests run side by side; with shared folders they would see each other's files,
# locks and registry keys. The display is the test's own business (Xvfb -displayfd).
root=$(mktemp -d "${TMPDIR:-/tmp}/zrocr-test-XXXXXXXX") || exit 1
mkdir -m 700 "$root/tmp" "$root/config" "$root/runtime" "$root/home" || exit 1
# The programs a test starts (tests/support/ProgramForLife) end right after it and may
# write here as they end: each holds the lock until it has gone.
lock=$root/programs.lock
# Caches stay shared: fontconfig's is safe to share and slow to rebuild.
XDG_CACHE_HOME=${XDG_CACHE_HOME:-${HOME:-/root}/.cache} TMPDIR=$root/tmp XDG_CONFIG_HOME=$root/config \
  XDG_RUNTIME_DIR=$root/runtime HOME=$root/home ZROCR_TEST_PROGRAMS_LOCK=$lock "$@"
status=$?
[ -e "$lock" ] && flock -w 60 "$lock" true
rm -rf "$root"
exit $status
