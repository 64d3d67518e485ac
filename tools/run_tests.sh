#!/usr/bin/env bash
# Builds and runs every test, after installing the Debian packages they
# need, if any are missing: optimised (-O3), unoptimised (-O0), and with
# AddressSanitizer + UndefinedBehaviorSanitizer (the pictures must be the
# same bits in all three); LUMO16.COM in DOSBox; the web page in Chromium;
# the .deb; a short fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
install_missing tests
for preset in release debug sanitize tsan; do
  echo "=== $preset ==="
  cmake --workflow --preset "$preset"
done
# LUMO16.COM, and its pictures in DOSBox against the host build's.
echo "=== dos ==="
cmake --preset dos >/dev/null
cmake --build --preset dos
python3 tests/dos/dosbox_test.py build/dos/LUMO16.COM build/release/lumo16
# The web page in headless Chromium, against the host build. Debian's own
# Python, which has Selenium.
echo "=== web ==="
cmake --preset web >/dev/null
cmake --build --preset web
mkdir -p build/web-test
/usr/bin/python3 tests/web/web_test.py build/web build/release/lumo16 build/web-test
# The package, unpacked into a scratch root and run from there.
echo "=== package ==="
cmake --preset program >/dev/null
cmake --build --preset program
(cd build/program && cpack -G DEB >/dev/null)
python3 tests/package/package_test.py build/program
# A short fuzz run of the scene reader and tracer, and of the command line.
echo "=== fuzz ==="
bash tools/run_fuzz.sh "${LUMO16_FUZZ_SECONDS:-60}"
