#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds a DOSBox whose DOS runs in virtual 8086 mode under a memory
# manager with VCPI, as on a PC with EMM386 or JEMM loaded: Debian's own
# DOSBox source, with the V86 monitor its EMS module holds switched on.
# Built once per machine; prints the path of the program.
#
#   bash tools/build_v86_dosbox.sh [FOLDER]    (default build/v86-dosbox)
set -euo pipefail
cd "$(dirname "$0")/.."
folder="$(realpath -m "${1:-build/v86-dosbox}")"
program="$folder/dosbox"
if [ -x "$program" ]; then
  echo "$program"
  exit 0
fi

# The source and what it builds with come from Debian's archive: a deb-src
# line beside the machine's deb lines, if it has none.
need_source_lines() {
  ! grep -rqsE --exclude='lumo16-*' '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
run_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# The deb-src entries mirror the deb ones, options and keys alike (apt
# refuses two entries for one source that differ in Signed-By).
if need_source_lines; then
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -e "$list" ] && [[ "$list" != */lumo16-* ]] || continue
    sed 's/^Types: deb$/Types: deb-src/' "$list" |
      run_as_root tee "/etc/apt/sources.list.d/lumo16-src-$(basename "$list")" >/dev/null
  done
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [ -e "$list" ] && [[ "$list" != */lumo16-* ]]; then sed -n 's/^deb /deb-src /p' "$list"; fi
  done | run_as_root tee /etc/apt/sources.list.d/lumo16-deb-src.list >/dev/null
  run_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi
run_as_root env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq dosbox >/dev/null
run_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  autoconf automake dpkg-dev >/dev/null

work="$folder.work"
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt-get source -qq dosbox >/dev/null 2>&1)
source_dir="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'dosbox-*' | head -n 1)"
ems="$source_dir/src/ints/ems.cpp"
grep -q '^#define ENABLE_V86_STARTUP 0' "$ems" || {
  echo "build_v86_dosbox: $ems has no ENABLE_V86_STARTUP switch" >&2
  exit 1
}
sed -i 's/^#define ENABLE_V86_STARTUP 0/#define ENABLE_V86_STARTUP 1/' "$ems"
(
  cd "$source_dir"
  ./autogen.sh >/dev/null 2>&1
  ./configure -q >/dev/null
  make -s -j"$(nproc)" >/dev/null 2>&1
)
mkdir -p "$folder"
cp "$source_dir/src/dosbox" "$program"
rm -rf "$work"
echo "$program"
