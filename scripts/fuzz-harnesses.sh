#!/usr/bin/env bash
# Runs libFuzzer on every harness of a sanitizer build for the given time each:
#   scripts/fuzz-harnesses.sh BUILD_FOLDER SECONDS
# Each starts from a copy of its corpus in BUILD_FOLDER/fuzz-work/<harness>/ (new inputs
# stay there). Every harness is fuzzed even when an earlier one crashed; each crash
# input is kept in the harness's crashes/ folder, and all of them are listed at the end,
# which then fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
corpora=${ZROCR_FUZZ_CORPORA:-$top/fuzz/corpus}
export ZROCR_HEADLESS=1
# As sanitize.sh sets them, when the caller has not: our shared libraries are loaded with
# the runtime already in the program, which the link-order check does not know about.
export ASAN_OPTIONS=${ASAN_OPTIONS:-verify_asan_link_order=0:detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/scripts/sanitize-suppressions.txt:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for harness in "$build"/fuzz/*_libfuzzer; do
  [ -x "$harness" ] || continue
  name=$(basename "$harness" _libfuzzer)
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus" "$work/crashes"
  if [ -d "$corpora/$name" ]; then cp -n "$corpora/$name"/* "$work/corpus/" 2>/dev/null; fi
  echo "== $name: $seconds s"
  known=$(ls -1 "$work/crashes")
  status=0
  (cd "$work" && "$harness" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$work/crashes/" corpus) || status=$?
  found=$(comm -13 <(printf '%s\n' "$known" | sort) <(ls -1 "$work/crashes" | sort))
  if [ "$status" -ne 0 ] || [ -n "$found" ]; then
    failed+=("$name (exit $status)")
    for input in $found; do failed+=("  $work/crashes/$input"); done
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "== fuzz harnesses that failed, with their crash inputs:"
  printf '%s\n' "${failed[@]}"
  exit 1
fi
echo "== every harness ran clean"
