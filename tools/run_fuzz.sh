#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++, ASan + UBSan) and runs each for a
# while: 60 s by default, or the number of seconds given. The seeds in
# tests/fuzz/corpus are read, not changed; what a run finds new is kept in
# build/fuzz/corpus. A crash leaves its input in build/fuzz/findings; copy
# it to tests/fuzz/regressions/ with the fix.
#
# A longer run by hand: tools/run_fuzz.sh 3600
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/findings
for target in scene command_line; do
  corpus="build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "=== ${target}_fuzzer for ${seconds}s ==="
  "build/fuzz/tests/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -dict="tests/fuzz/$target.dict" -artifact_prefix="build/fuzz/findings/$target-" \
    -print_final_stats=1 "$corpus" "tests/fuzz/corpus/$target" 2>&1 |
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|Done|==[0-9]+==|SUMMARY)' || true
  # grep hides the progress lines, so the exit status comes from the fuzzer.
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    echo "${target}_fuzzer found a fault; its input is in build/fuzz/findings" >&2
    exit 1
  fi
done
