#!/usr/bin/env bash
# Installs what Wingfire needs on Debian 12, then configures and builds it.
#   scripts/setup.sh [--play] [CMake arguments...]
# With --play only the program, its asset pack and what they need are installed and built;
# without it everything is: the tests, benchmarks and fuzz replayers and their tools too.
# Safe to run again: apt-get only installs what is missing, cmake reuses the build tree.
# BUILD_DIR and BUILD_TYPE may be set by the caller (CI builds a second, sanitized tree with
# them); JOBS=N sets the number of compile jobs (default: by cores and free memory).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
source scripts/packages.sh

play=0
if [[ "${1:-}" == "--play" ]]; then
  play=1
  shift
fi

# The compiler and build tools, and the libraries the program and the asset generator use.
PACKAGES=(
  build-essential cmake pkg-config ninja-build ccache
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev libfreetype-dev fonts-dejavu-core fonts-wqy-microhei
  libjsoncpp-dev rapidjson-dev libpugixml-dev libsqlite3-dev libpng-dev zlib1g-dev libdeflate-dev
  libmp3lame-dev
)
if ((!play)); then
  # Tests and benchmarks; the JDK for the JNI bridge's tests, clang for the fuzz build and the
  # format check, Xvfb for the window tests (with xdotool, the X utilities and openbox for the
  # fullscreen test, with and without a window manager), file, lintian and appstream for the
  # package test (file reads the libraries the program needs), Mesa's GL and EGL for the GL
  # renderer's tests, which open a context without a display.
  PACKAGES+=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    openjdk-17-jdk-headless
    xvfb xauth xdotool x11-utils openbox python3 file lintian appstream
    libgl1-mesa-dri libegl1 libegl-mesa0
    clang-14 libclang-rt-14-dev clang-format-14
  )
fi

install_missing setup "${PACKAGES[@]}"

BUILD_DIR="${BUILD_DIR:-build}"
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
if ((play)); then
  # A tree the test command configured keeps its options (and has their packages); a new one
  # leaves out what playing does not need.
  options=()
  [[ -f "$BUILD_DIR/CMakeCache.txt" ]] || options=(-DWINGFIRE_BUILD_TESTS=OFF -DWINGFIRE_BUILD_BENCH=OFF)
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${options[@]}" "$@"
  cmake --build "$BUILD_DIR" -j "$JOBS" --target wingfire
else
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
    -DWINGFIRE_BUILD_TESTS=ON -DWINGFIRE_BUILD_BENCH=ON "$@"
  cmake --build "$BUILD_DIR" -j "$JOBS"
fi
