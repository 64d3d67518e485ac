# Sourced by the README's commands and by CI: the Debian packages each one
# needs, in one place, and a step that installs those that are missing.
#
#   install_missing program   what building and running lumo16 needs
#   install_missing web       what building the web page and serving it needs
#   install_missing tests     all of that, and what every test needs as well

# Building and running: the compiler and CMake, libpng for screenshots,
# SDL2's headers for the window (the library itself is loaded at run time).
LUMO16_PROGRAM_PACKAGES="cmake g++ make pkg-config libpng-dev libsdl2-dev"
# The web page: Emscripten, and Python for the server.
LUMO16_WEB_PACKAGES="cmake make emscripten python3"
# The tests: GoogleTest and Google Benchmark, Python for the harnesses,
# Xvfb, xdotool and Xlib for the window, clang's libFuzzer for the fuzz
# run, DOSBox for LUMO16.COM, groff for the man page, Chromium and Selenium
# for the web page.
LUMO16_TEST_PACKAGES="$LUMO16_PROGRAM_PACKAGES emscripten libgtest-dev libbenchmark-dev python3 xvfb \
xdotool libx11-dev clang libclang-rt-14-dev dosbox groff-base chromium chromium-driver python3-selenium"

missing_packages() {
  local package
  for package in "$@"; do
    if [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null)" != "ii " ]; then
      printf '%s ' "$package"
    fi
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
    echo "  apt-get update && $line" >&2
    exit 1
  fi
  echo "Installing: $missing"
  "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
  missing="$(missing_packages $wanted)"
  if [ -n "$missing" ]; then
    echo "still missing after apt-get: $missing" >&2
    exit 1
  fi
}
