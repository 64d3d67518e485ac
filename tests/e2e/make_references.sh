#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Regenerates the reference screenshots of the end-to-end picture tests.
# Run it only when a picture is meant to change, look at every new PNG, and
# say in the commit why it changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:?usage: make_references.sh path/to/lumo16}
binary=$(realpath "$binary")
out="$here/reference"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for scene in twoballs mirrors shadows colours; do
  for size in 320x200 320x240; do
    LUMO16_DISPLAY=none LUMO16_KEYS="d d q" LUMO16_SCREENSHOT="$out/$scene-$size" \
      "$binary" -s "$size" -i "$here/../../scenes/$scene.scn"
  done
done
echo "wrote $(ls "$out" | wc -l) reference screenshots to $out"
