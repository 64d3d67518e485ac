#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (clang++, ASan + UBSan) and runs them all at
# once for a while: 60 s by default, or the number of seconds given, on the
# cores given (all this process may use by default), shared out among the
# targets. Prints one line of figures per target.
#
#   tools/run_fuzz.sh [SECONDS] [CORES]     e.g. a long run: tools/run_fuzz.sh 3600 15
#
# The seeds in tests/fuzz/corpus are read, not changed; what a run finds new
# is kept in build/fuzz/corpus. A fault leaves its input in
# build/fuzz/findings and the fuzzer's report in build/fuzz/logs; copy the
# input to tests/fuzz/regressions/TARGET/ with the fix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
cores="${2:-$(nproc)}"
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

targets=(scene scene_reader vga dither command_line)
declare -A dictionary=([scene]=scene [scene_reader]=scene [command_line]=command_line)
jobs=$((cores / ${#targets[@]}))
[ "$jobs" -ge 1 ] || jobs=1
mkdir -p build/fuzz/findings build/fuzz/logs

declare -A pid
for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  dict=()
  if [ -n "${dictionary[$target]:-}" ]; then
    dict=("-dict=tests/fuzz/${dictionary[$target]}.dict")
  fi
  "build/fuzz/tests/fuzz/${target}_fuzzer" -fork="$jobs" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 "${dict[@]}" -artifact_prefix="build/fuzz/findings/$target-" \
    "$corpus" "tests/fuzz/corpus/$target" >"build/fuzz/logs/$target.log" 2>&1 &
  pid[$target]=$!
done

echo "=== fuzzing ${#targets[@]} targets for ${seconds}s, $jobs process(es) each ==="
failed=0
for target in "${targets[@]}"; do
  status=0
  wait "${pid[$target]}" || status=$?
  python3 tests/fuzz/fuzz_figures.py "$target" "build/fuzz/logs/$target.log" "$status" || failed=1
done
if [ "$failed" -ne 0 ]; then
  echo "a fuzzer found a fault: its input is in build/fuzz/findings, its report in build/fuzz/logs" >&2
  exit 1
fi
