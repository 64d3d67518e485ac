#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes lumo16-VERSION.tar.gz, the source release: the files of the commit
# checked out (so nothing of build/ or of uncommitted work), in a folder
# lumo16-VERSION, each dated by that commit, which the build then dates its
# artefacts by. The version is the project's, from CMakeLists.txt.
#   bash tools/source_release.sh [OUTPUT_FOLDER]   (default: the tree's top)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
version="$(sed -n 's/^project(lumo16 VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
if [ -z "$version" ]; then
  echo "source_release.sh: no project version in $root/CMakeLists.txt" >&2
  exit 1
fi
if ! git -C "$root" rev-parse --verify -q HEAD >/dev/null; then
  echo "source_release.sh: $root is not a git checkout with a commit" >&2
  exit 1
fi
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "source_release.sh: note: uncommitted changes are not in the release" >&2
fi
out="$(cd "${1:-$root}" && pwd)/lumo16-$version.tar.gz"
git -C "$root" archive --format=tar.gz --prefix="lumo16-$version/" -o "$out" HEAD
echo "$out"
