#!/usr/bin/env bash
# Builds the browser build of Wingfire into build-web/ and serves it:
#   bash scripts/web.sh [--port N] [--host ADDR] [--build-only]
# It installs the Debian packages it needs (emscripten, node, the fonts), builds the WebAssembly
# libraries once (cached outside the clone, see shell/web/build-libs.sh), the native asset pack
# and icons (build-web/host), then the game and its page, and serves http://127.0.0.1:8080/
# until stopped. --host 0.0.0.0 serves it to the local network, so that a phone on the same
# network can open it at this machine's address. JOBS=N caps the compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
source scripts/packages.sh

PORT=8080
HOST=127.0.0.1
SERVE=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) PORT="${2:?--port needs a number}"; shift 2 ;;
    --host) HOST="${2:?--host needs an address}"; shift 2 ;;
    --build-only) SERVE=0; shift ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
if ! [[ "$PORT" =~ ^[0-9]+$ ]] || [ "$PORT" -gt 65535 ]; then
  echo "web.sh: --port needs a number from 0 to 65535" >&2
  exit 2
fi

# What the web build needs beyond a C++ toolchain: the compiler and its node, the tools that
# unpack and prepare Debian's sources (dpkg-dev, tcl for SQLite's amalgamation), the native
# libraries the pack generator links, and the font files the page ships.
PACKAGES=(
  build-essential cmake pkg-config ninja-build ccache dpkg-dev tcl
  emscripten nodejs npm
  libfontconfig-dev libfreetype-dev libpng-dev zlib1g-dev libdeflate-dev libpugixml-dev libsqlite3-dev libjsoncpp-dev rapidjson-dev
  libmp3lame-dev
  fonts-dejavu-core fonts-wqy-microhei fonttools python3
)
# Node may come from elsewhere than Debian; any node and npm on the path will do.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${PACKAGES[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || filtered+=("$p"); done
  PACKAGES=("${filtered[@]}")
fi
install_missing web.sh "${PACKAGES[@]}"

# Debian's emscripten runs offline with the system's python and finds Debian's acorn this way.
export EMSDK_PYTHON=/usr/bin/python3
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export WINGFIRE_WEB_JOBS="$JOBS"

LIBS="$(bash shell/web/build-libs.sh | tail -1)"

echo "web.sh: the asset pack and icons (native, build-web/host)"
cmake -S . -B build-web/host -G Ninja -DCMAKE_BUILD_TYPE=Release -DWINGFIRE_BUILD_TESTS=OFF \
  -DWINGFIRE_BUILD_BENCH=OFF -DWINGFIRE_BUILD_SDL=OFF -DWINGFIRE_WERROR=OFF >/dev/null
cmake --build build-web/host -j "$JOBS" --target assetpack web_icons

echo "web.sh: the game (WebAssembly, build-web/wasm)"
# Warnings fail the build in CI (WINGFIRE_WERROR=ON), never in a player's build.
emcmake cmake -S . -B build-web/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release -DWINGFIRE_WERROR="${WINGFIRE_WERROR:-OFF}" \
  -DWINGFIRE_WEB_LIBS="$LIBS" -DWINGFIRE_ASSET_DIR="$PWD/build-web/host/assets" \
  -DWINGFIRE_WEB_ICONS="$PWD/build-web/host/web-icons" -DWINGFIRE_WEB_OUT="$PWD/build-web" >/dev/null
cmake --build build-web/wasm -j "$JOBS"
echo "web.sh: the page is in build-web/"

[ "$SERVE" -eq 1 ] || exit 0
exec node shell/web/serve.mjs build-web --port "$PORT" --host "$HOST"
