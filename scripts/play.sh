#!/usr/bin/env bash
# Sets up, builds and starts the game in a window. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec ./build/shell/desktop/wingfire "$@"
