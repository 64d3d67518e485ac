#!/usr/bin/env bash
# Builds and runs every test: optimised (-O2), unoptimised (-O0), and with
# AddressSanitizer + UndefinedBehaviorSanitizer. The pictures must be the
# same bits in all three.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in release debug sanitize; do
  echo "=== $preset ==="
  cmake --workflow --preset "$preset"
done
