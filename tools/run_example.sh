#!/usr/bin/env bash
# Builds lumo16 and runs it on an example scene (default scenes/two-balls.scn).
# Extra arguments go to lumo16, e.g.: tools/run_example.sh -s 320x200
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --preset release >/dev/null
cmake --build --preset release --target lumo16 >/dev/null
scene="${LUMO16_SCENE:-$root/scenes/two-balls.scn}"
exec "$root/build/release/lumo16" -i "$scene" "$@"
