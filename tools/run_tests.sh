#!/usr/bin/env bash
# Builds and runs every test: optimised (-O3), unoptimised (-O0), and with
# AddressSanitizer + UndefinedBehaviorSanitizer. The pictures must be the
# same bits in all three.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in release debug sanitize; do
  echo "=== $preset ==="
  cmake --workflow --preset "$preset"
done
# LUMO16.COM, and its pictures in DOSBox against the host build's.
echo "=== dos ==="
cmake --preset dos >/dev/null
cmake --build --preset dos
if command -v dosbox >/dev/null && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  python3 tests/dos/dosbox_test.py build/dos/LUMO16.COM
else
  echo "=== dosbox: skipped, dosbox, Xvfb or xdotool is not installed ==="
fi
# A short fuzz run of the scene reader and tracer, and of the command line.
if command -v clang++ >/dev/null; then
  echo "=== fuzz ==="
  bash tools/run_fuzz.sh "${LUMO16_FUZZ_SECONDS:-60}"
else
  echo "=== fuzz: skipped, clang++ is not installed ==="
fi
