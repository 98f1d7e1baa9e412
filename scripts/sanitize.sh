#!/usr/bin/env bash
# Builds the AddressSanitizer + UndefinedBehaviorSanitizer variant with clang in a
# build folder of its own, then runs every test and every fuzz harness over its
# corpus and regression inputs under it. Any sanitizer report fails the run.
#   scripts/sanitize.sh [--fuzz SECONDS] [ctest options...]
# --fuzz SECONDS also runs libFuzzer on each harness for that long, starting from a
# copy of its corpus (new inputs stay in the build folder; crashes are named there).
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
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"

if [ "$fuzz_seconds" -gt 0 ]; then
  export ZROCR_HEADLESS=1
  for harness in "$build"/fuzz/*_libfuzzer; do
    name=$(basename "$harness" _libfuzzer)
    work="$build/fuzz-work/$name"
    mkdir -p "$work/corpus"
    cp -n "$top/fuzz/corpus/$name"/* "$work/corpus/"
    echo "== $name: $fuzz_seconds s"
    (cd "$work" && "$harness" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -max_len=65536 corpus)
  done
fi
