#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every test, after installing the Debian packages they
# need, if any are missing: optimised (-O3), unoptimised (-O0), and with
# AddressSanitizer + UndefinedBehaviorSanitizer (the pictures must be the
# same bits in all three); LUMO16.COM in DOSBox; the web page in Chromium
# and Firefox; the .debs and the source release built twice; a short fuzz
# run.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
install_missing tests
# A .deb passes lintian with no error and no warning.
lintian_clean() {
  lintian --fail-on error,warning "$@" 2> >(grep -v 'running with root privileges' >&2)
}
for preset in release debug sanitize tsan; do
  echo "=== $preset ==="
  cmake --workflow --preset "$preset"
done
# LUMO16.COM, and its pictures in DOSBox against the host build's: with
# the host's g++ where it makes x86 code, else with Debian's cross compiler.
echo "=== dos ==="
if [ -n "$(cmake -P cmake/dos-compiler.cmake)" ]; then
  cmake --preset dos >/dev/null
  cmake --build --preset dos
  python3 tests/tools/x87_rounding_test.py build/dos
  python3 tests/dos/start_code_test.py build/dos
  python3 tests/dos/dosbox_test.py build/dos/LUMO16.COM build/release/lumo16
  # Again in a DOSBox whose DOS runs in virtual 8086 mode under a VCPI
  # server, as under EMM386 or JEMM: built once, from Debian's source.
  v86_dosbox="$(bash tools/build_v86_dosbox.sh)"
  python3 tests/dos/dosbox_test.py build/dos/LUMO16.COM build/release/lumo16 --v86 "$v86_dosbox"
else
  echo "skipped: no g++ for x86 here to build LUMO16.COM (Debian's g++-i686-linux-gnu would)"
fi
# The same pictures on other CPUs (from an x86-64 host): arm64 under
# qemu-user and 32-bit x86 with the x87, each with its .deb; and the
# program's build with arm64's g++ first on the PATH.
echo "=== other CPUs ==="
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  for preset in i686 arm64; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    rm -f "build/$preset"/lumo16_*.deb
    (cd "build/$preset" && cpack -G DEB >/dev/null)
    lintian_clean "build/$preset"/lumo16_*.deb
  done
  python3 tests/tools/x87_rounding_test.py build/i686
  cmake --build --preset i686 --target x87_control_word
  build/i686/x87_control_word
  python3 tests/e2e/other_cpu_test.py build/release/lumo16 build/i686/lumo16
  python3 tests/e2e/other_cpu_test.py build/release/lumo16 qemu-aarch64 -L / build/arm64/lumo16
  python3 tests/tools/dos_compiler_test.py
else
  echo "skipped: the cross builds run from an x86-64 host"
fi
# The web page in headless Chromium and Firefox ESR, against the host
# build. Debian's own Python, which has Selenium and the websocket client.
echo "=== web ==="
cmake --preset web >/dev/null
cmake --build --preset web
mkdir -p build/web-test
/usr/bin/python3 tests/web/web_test.py build/web build/release/lumo16 build/web-test
/usr/bin/python3 tests/web/firefox_test.py build/web build/release/lumo16
# The package, unpacked into a scratch root and run from there.
echo "=== package ==="
cmake --preset program >/dev/null
cmake --build --preset program
rm -f build/program/lumo16_*.deb
(cd build/program && cpack -G DEB >/dev/null)
lintian_clean build/program/lumo16_*.deb
python3 tests/package/package_test.py build/program
# The source release, built twice in two folders: the same bytes.
echo "=== reproducible ==="
python3 tests/package/reproducible_test.py build/reproducible
# A short fuzz run of the scene reader and tracer, and of the command line.
echo "=== fuzz ==="
bash tools/run_fuzz.sh "${LUMO16_FUZZ_SECONDS:-60}"
