#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program or the tests.
#   scripts/dev.sh run    build the optimised program and start it
#   scripts/dev.sh test   build the optimised and the sanitizer builds and run every test in both
#   scripts/dev.sh deps   only install the Debian packages that are missing
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  g++ cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev
  portaudio19-dev libsndfile1-dev libasound2-dev alsa-utils
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core
  desktop-file-utils appstream dpkg-dev file
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() { # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

case "${1:-}" in
  deps)
    install_missing
    ;;
  run)
    install_missing
    build release
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display: starting the program under Xvfb (xvfb-run)." >&2
      exec xvfb-run -a -s "-screen 0 1600x1000x24" build/release/src/app/trevask
    fi
    exec build/release/src/app/trevask
    ;;
  test)
    install_missing
    build release
    ctest --preset release -j "$(nproc)"
    build sanitize
    ctest --preset sanitize -j "$(nproc)"
    ;;
  *)
    echo "usage: $0 run|test|deps" >&2
    exit 2
    ;;
esac
