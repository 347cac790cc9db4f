#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program or the tests.
#   scripts/dev.sh run    build the optimised program and start it
#   scripts/dev.sh test   the release and sanitize workflows (configure, build, every test), then
#                         the sound-file fuzzer for a bounded time
#   scripts/dev.sh deps   only install the Debian packages that are missing
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  g++ cmake ninja-build pkg-config git ccache
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-l10n-tools qt6-translations-l10n
  portaudio19-dev libsndfile1-dev libmpg123-dev libasound2-dev alsa-utils libcairo2-dev
  sox libsox-fmt-mp3
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core
  desktop-file-utils appstream dpkg-dev file
  libcli11-dev nlohmann-json3-dev libssl-dev zlib1g-dev
  lintian man-db python3-numpy python3-scipy python3-pandas
  libcairo2-dev chromium espeak-ng
  python3-dev pybind11-dev python3-pybind11 python3-pytest
  bash-completion zsh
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

# Bounded runs of the sound-file fuzzers (clang, ASan, UBSan) over copies of the committed corpora,
# so the corpora themselves stay as committed: the WAV reader for 80 s, then the files read through
# libsndfile for 40 s, then trevask-cli's jobs files and recipes for 30 s. Any failing input fails
# the run; it is kept in build/fuzz/findings for replay (build/fuzz/fuzz/fuzz_wav_reader <file>,
# build/fuzz/fuzz/fuzz_sndfile_reader <file>, build/fuzz/fuzz/fuzz_jobs_reader <file>).
fuzz_one() { # target corpus seconds max_len
  local work findings=build/fuzz/findings status=0
  work="$(mktemp -d)"
  cp -r "$2" "$work/corpus"
  mkdir -p "$work/out"
  echo "Fuzzing with $1 for $3 s..."
  LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan_suppressions.txt" timeout $(($3 + 150)) "build/fuzz/fuzz/$1" -max_total_time="$3" -max_len="$4" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/out/" "$work/corpus" \
    >"$work/log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/out")" ]; then
    tail -n 60 "$work/log" >&2
    rm -rf "$findings" && mkdir -p "$findings" && cp -r "$work/out/." "$findings/"
    echo "The fuzzer $1 failed (status $status); failing inputs are in $findings." >&2
    rm -rf "$work"
    return 1
  fi
  grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$work/log" || true
  rm -rf "$work"
}

fuzz_run() {
  build fuzz
  fuzz_one fuzz_wav_reader fuzz/corpus 80 1048576
  fuzz_one fuzz_sndfile_reader fuzz/corpus_sndfile 40 65536
  fuzz_one fuzz_jobs_reader fuzz/corpus_jobs 30 65536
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
    # Each workflow configures, builds and tests one preset (CMakePresets.json).
    export CTEST_PARALLEL_LEVEL="$(nproc)"
    cmake --workflow --preset release
    cmake --workflow --preset sanitize
    fuzz_run
    ;;
  *)
    echo "usage: $0 run|test|deps" >&2
    exit 2
    ;;
esac
