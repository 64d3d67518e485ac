#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds lumo16 and runs it on an example scene (default scenes/twoballs.scn),
# after installing the Debian packages the build needs, if any are missing.
# Extra arguments go to lumo16, e.g.: tools/run_example.sh -s 320x200
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source tools/setup.sh
install_missing program
cmake --preset program >/dev/null
cmake --build --preset program --target lumo16 >/dev/null
scene="${LUMO16_SCENE:-$root/scenes/twoballs.scn}"
exec "$root/build/program/lumo16" -i "$scene" "$@"
