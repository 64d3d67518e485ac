# SPDX-License-Identifier: MIT
# Sourced by the README's commands and by CI: the Debian packages each one
# needs, in one place, and a step that installs those that are missing.
#
#   install_missing program   what building and running lumo16 needs
#   install_missing web       what building the web page and serving it needs
#   install_missing tests     all of that, and what every test needs as well

# Building and running: the compiler and CMake, libpng for screenshots,
# SDL2's headers for the window (the library itself is loaded at run time),
# Python for the packages' changelog and DOS zip, and dpkg-dev for the
# .deb's Depends.
LUMO16_PROGRAM_PACKAGES="cmake g++ make pkg-config libpng-dev libsdl2-dev python3 dpkg-dev"
# The web page: Emscripten, and Python for the server.
LUMO16_WEB_PACKAGES="cmake make emscripten python3"
# The tests: GoogleTest and Google Benchmark, Python for the harnesses,
# Xvfb, xdotool and Xlib for the window, clang's libFuzzer for the fuzz
# run, DOSBox for LUMO16.COM, groff for the man page, Chromium and Selenium
# for the web page, and Firefox ESR with a websocket client for its
# WebDriver BiDi, lintian for the .debs.
LUMO16_TEST_PACKAGES="$LUMO16_PROGRAM_PACKAGES emscripten libgtest-dev libbenchmark-dev python3 xvfb \
xdotool libx11-dev clang libclang-rt-14-dev dosbox groff-base chromium chromium-driver python3-selenium \
firefox-esr python3-websocket lintian"
# The builds for other CPUs, on an x86-64 host: Debian's cross compilers
# for arm64 and i686 (not g++-multilib, which conflicts with them), qemu-user
# to run arm64 programs, and each architecture's libraries from multiarch.
if [ "$(dpkg --print-architecture 2>/dev/null)" = amd64 ]; then
  LUMO16_TEST_PACKAGES="$LUMO16_TEST_PACKAGES g++-aarch64-linux-gnu g++-i686-linux-gnu qemu-user \
libpng-dev:arm64 libstdc++6:arm64 libpng-dev:i386 libstdc++6:i386"
fi

# A package counts as installed when it is installed for this machine's
# own architecture (or for all): with a second architecture's packages
# beside it (multiarch), dpkg-query prints a line for each. A name with
# its architecture (libpng-dev:arm64) asks for that one alone.
installed() {
  local wanted
  wanted="$(dpkg --print-architecture)|all"
  case "$1" in
    *:*) wanted="${1##*:}" ;;
  esac
  dpkg-query -W -f='${Architecture} ${db:Status-Abbrev}\n' "$1" 2>/dev/null | grep -Eq "^(${wanted}) ii \$"
}

# The architectures that names like libpng-dev:arm64 ask for.
foreign_architectures() {
  printf '%s\n' "$@" | sed -n 's/.*:\(.*\)/\1/p' | sort -u
}

missing_packages() {
  local package
  for package in "$@"; do
    installed "$package" || printf '%s ' "$package"
  done
}

install_missing() {
  local wanted
  case "$1" in
    program) wanted="$LUMO16_PROGRAM_PACKAGES" ;;
    web) wanted="$LUMO16_WEB_PACKAGES" ;;
    tests) wanted="$LUMO16_TEST_PACKAGES" ;;
    *) echo "install_missing: program, web or tests, not '$1'" >&2; return 2 ;;
  esac
  if ! command -v dpkg-query >/dev/null; then
    echo "Not a Debian system: make sure these (or your system's equivalents) are installed: $wanted" >&2
    return 0
  fi
  local missing
  # shellcheck disable=SC2086
  missing="$(missing_packages $wanted)"
  [ -n "$missing" ] || return 0
  local line="apt-get install -y --no-install-recommends $missing"
  local run=()
  if [ "$(id -u)" -eq 0 ]; then
    run=()
  elif command -v sudo >/dev/null; then
    run=(sudo)
  else
    echo "lumo16 needs these Debian packages: $missing" >&2
    echo "Install them as root with:" >&2
    local foreign
    # shellcheck disable=SC2086
    for foreign in $(foreign_architectures $missing); do
      echo "  dpkg --add-architecture $foreign" >&2
    done
    echo "  apt-get update && $line" >&2
    exit 1
  fi
  echo "Installing: $missing"
  # Packages of another architecture (libpng-dev:arm64) need it added first.
  local arch
  # shellcheck disable=SC2086
  for arch in $(foreign_architectures $missing); do
    dpkg --print-foreign-architectures | grep -qx "$arch" || "${run[@]}" dpkg --add-architecture "$arch"
  done
  "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
  missing="$(missing_packages $wanted)"
  if [ -n "$missing" ]; then
    echo "still missing after apt-get: $missing" >&2
    exit 1
  fi
}
