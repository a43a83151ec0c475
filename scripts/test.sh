#!/usr/bin/env bash
# Sets up, builds and runs every test. Extra arguments go to CMake (see .ci/run); JOBS=N sets
# the number of compile and test jobs (default: by cores and free memory).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/setup.sh "$@"
BUILD_DIR="${BUILD_DIR:-build}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600
