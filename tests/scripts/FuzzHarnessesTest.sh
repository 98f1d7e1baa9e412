#!/usr/bin/env bash
# scripts/fuzz-harnesses.sh over three stand-in harnesses, the first and the last of which
# crash: every harness runs, each crash input is kept and listed, and the run fails.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/fuzz" "$work/corpora"
for name in fuzz_a fuzz_b fuzz_c; do
  crash=false
  [ "$name" != fuzz_b ] && crash=true
  # Like libFuzzer: writes its crash input at -artifact_prefix and ends with 1.
  cat > "$work/build/fuzz/${name}_libfuzzer" <<HARNESS
#!/usr/bin/env bash
touch "$work/ran-$name"
for argument; do case \$argument in -artifact_prefix=*) prefix=\${argument#-artifact_prefix=};; esac; done
if $crash; then echo "input of $name" > "\${prefix}crash-$name"; exit 1; fi
exit 0
HARNESS
  chmod +x "$work/build/fuzz/${name}_libfuzzer"
done
output=$(ZROCR_FUZZ_CORPORA="$work/corpora" "$script" "$work/build" 1 2>&1)
status=$?
fail() { echo "FAIL: $*"; echo "$output"; exit 1; }
[ "$status" -ne 0 ] || fail "the run did not fail"
for name in fuzz_a fuzz_b fuzz_c; do [ -e "$work/ran-$name" ] || fail "$name was not fuzzed"; done
for name in fuzz_a fuzz_c; do
  input="$work/build/fuzz-work/$name/crashes/crash-$name"
  [ "$(cat "$input" 2>/dev/null)" = "input of $name" ] || fail "the crash input of $name was not kept"
  grep -qF "$input" <<<"$output" || fail "the crash input of $name was not listed"
done
grep -q "fuzz_b" <<<"$(sed -n '/failed, with their crash inputs/,$p' <<<"$output")" && fail "fuzz_b was listed as failed"
echo "ok"
