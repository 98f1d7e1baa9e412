#!/usr/bin/env bash
# Builds the AddressSanitizer + UndefinedBehaviorSanitizer variant with clang in a
# build folder of its own, then runs every test and every fuzz harness over its
# corpus and regression inputs under it. Any sanitizer report fails the run.
#   scripts/sanitize.sh [--fuzz SECONDS] [ctest options...]
# --fuzz SECONDS also runs libFuzzer on each harness for that long (scripts/fuzz-harnesses.sh),
# also when a test failed; the run fails when either did.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZROCR_SANITIZE_BUILD_DIR:-$top/build-sanitize}
fuzz_seconds=0
if [ "${1:-}" = "--fuzz" ]; then
  fuzz_seconds=$2
  shift 2
fi
"$top/scripts/setup.sh" --packages-only
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZROCR_SANITIZE=ON "${launcher[@]}"
ninja -C "$build"

# Our shared libraries are loaded with the runtime already in the program, which the
# link-order check does not know about.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$top/scripts/sanitize-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset DISPLAY
# The fuzz run goes ahead when a test fails: both results are told at the end.
tests_status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || tests_status=$?

fuzz_status=0
if [ "$fuzz_seconds" -gt 0 ]; then
  "$top/scripts/fuzz-harnesses.sh" "$build" "$fuzz_seconds" || fuzz_status=$?
fi
if [ "$tests_status" -ne 0 ]; then echo "== tests failed (ctest exit $tests_status)"; fi
[ "$tests_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ]
