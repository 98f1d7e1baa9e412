#!/usr/bin/env bash
# Runs the whole suite several times in a row, 16 tests at a time, while other
# processes keep every core busy, with no retry: a test that leans on timing or
# on another test's files fails here. Each run's output is kept in
# build/stress/run-N.log.
#   scripts/stress-tests.sh [RUNS (default 10)] [more ctest arguments...]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_BUILD_DIR:-$top/build}
runs=${1:-10}
[ $# -gt 0 ] && shift
"$top/scripts/setup.sh" || exit 1
unset DISPLAY

busy=()
stop_busy() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null; }
trap stop_busy EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$(nproc)"); do
  yes >/dev/null &
  busy+=($!)
done

mkdir -p "$build/stress"
cd "$build" || exit 1
passed=0
for run in $(seq "$runs"); do
  log=$build/stress/run-$run.log
  start=$SECONDS
  if ctest -j 16 --output-on-failure "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "run $run: passed ($((SECONDS - start)) s)"
  else
    echo "run $run: FAILED ($((SECONDS - start)) s), see $log"
    sed -n '/The following tests FAILED/,$p' "$log" | grep -e ' - ' || tail -5 "$log"
  fi
done
echo "$passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
