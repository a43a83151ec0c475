#!/usr/bin/env bash
# Builds the C and C++ libraries the browser build links (SDL2, SDL2_mixer, libpng, libdeflate, zlib,
# freetype, sqlite3, jsoncpp, pugixml; RapidJSON is headers only) as static WebAssembly
# libraries from Debian's source packages. Emscripten's own ports download at build time, which
# this build must not depend on.
#
# Everything lands in a cache outside the clone, one prefix per set of source versions, so a
# second build (or CI on the same machine) skips this step entirely:
#   ${WINGFIRE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/wingfire-web}/libs-<key>/
# Prints the prefix on its last line. With --check it builds nothing and only says, by its exit
# status, whether the libraries of today's source versions are cached.
#
# The sources come through apt-get with a private list of deb-src entries, so the machine's own
# apt configuration is left as it is.
set -euo pipefail
shopt -s inherit_errexit

HERE="$(cd "$(dirname "$0")" && pwd)"
CACHE="${WINGFIRE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/wingfire-web}"
JOBS="${WINGFIRE_WEB_JOBS:-$(( $(nproc 2>/dev/null || echo 2) < 4 ? $(nproc 2>/dev/null || echo 2) : 4 ))}"
export EMSDK_PYTHON="${EMSDK_PYTHON:-/usr/bin/python3}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# Source package names, in build order (zlib before libpng and freetype).
SOURCES=(zlib libdeflate libpng1.6 freetype sqlite3 libjsoncpp pugixml rapidjson libsdl2 libsdl2-mixer)

APT_DIR="$CACHE/apt"
mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$CACHE/src"
APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
          -o "Dir::State::Lists=$APT_DIR/lists" -o Dir::Etc::Preferences=/dev/null
          -o "Dir::Cache=$APT_DIR/cache" -o APT::Sandbox::User=root)
mkdir -p "$APT_DIR/cache/archives/partial"

# Same suites as the machine's binary packages, as source entries.
SUITE="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
cat >"$APT_DIR/sources.list.d/wingfire-src.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $SUITE ${SUITE}-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF

log() { echo "web-libs: $*" >&2; }

# The source versions decide the cache key; the list is refreshed at most once a day.
if [ -z "$(find "$APT_DIR/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null | head -1)" ]; then
  log "updating the source package list"
  apt-get "${APT_OPTS[@]}" update -qq >&2 || log "could not update the source list; using the last one"
fi
source_version() {
  apt-cache "${APT_OPTS[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}
declare -A VERSION
# Raise RECIPE whenever a change below alters what is built.
RECIPE=3
key_text="recipe $RECIPE;emcc $(emcc --version 2>/dev/null | head -1)"
for name in "${SOURCES[@]}"; do
  VERSION[$name]="$(source_version "$name")"
  if [ -z "${VERSION[$name]}" ]; then
    log "no source package $name is known to apt"
    exit 1
  fi
  key_text+=";$name=${VERSION[$name]}"
done
KEY="$(printf '%s' "$key_text" | sha256sum | cut -c1-12)"
PREFIX="$CACHE/libs-$KEY"
if [ "${1:-}" = "--check" ]; then
  [ -f "$PREFIX/.complete" ] && exit 0
  exit 1
fi
if [ -f "$PREFIX/.complete" ]; then
  log "libraries are cached in $PREFIX"
  echo "$PREFIX"
  exit 0
fi

# A prefix without its marker is what an interrupted build left: it goes on from there.
mkdir -p "$PREFIX"/{include,lib/pkgconfig}
P="$PREFIX"
printf '%s\n' "$key_text" | tr ';' '\n' >"$P/VERSIONS"

# Unpacks one source package (downloaded once per version) and prints its directory.
unpack() {
  local name="$1" version="${VERSION[$1]}" dir="$CACHE/src/$1-${VERSION[$1]//:/_}"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"
    mkdir -p "$dir/dl"
    (cd "$dir/dl" && apt-get "${APT_OPTS[@]}" source --download-only -qq "$name=$version" >&2)
    local dsc
    dsc="$(ls "$dir/dl"/*.dsc | head -1)"
    dpkg-source --no-check -x "$dsc" "$dir/tree" >&2
    touch "$dir/.unpacked"
  fi
  echo "$dir/tree"
}

EMCMAKE_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" -DBUILD_SHARED_LIBS=OFF
                -DCMAKE_PREFIX_PATH="$P" -DCMAKE_FIND_ROOT_PATH="$P" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
                -DCMAKE_C_FLAGS="-O2" -DCMAKE_CXX_FLAGS="-O2")

cmake_build() {
  local src="$1" build="$2"
  shift 2
  emcmake cmake -S "$src" -B "$build" "${EMCMAKE_COMMON[@]}" "$@" >"$build.log" 2>&1 ||
    { tail -30 "$build.log" >&2; return 1; }
  cmake --build "$build" -j "$JOBS" >>"$build.log" 2>&1 || { tail -30 "$build.log" >&2; return 1; }
  cmake --install "$build" >>"$build.log" 2>&1 || { tail -30 "$build.log" >&2; return 1; }
}

WORK="$CACHE/work-$KEY"
mkdir -p "$WORK"

build_zlib() {
  log "zlib ${VERSION[zlib]}"
  src="$(unpack zlib)"
  # Debian's source drops zlib's Windows files, which its CMake file still lists; the library is a
  # handful of C files, so compile them directly.
  mkdir -p "$WORK/zlib"
  zlib_objects=()
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$src/$f.c" -o "$WORK/zlib/$f.o"
    zlib_objects+=("$WORK/zlib/$f.o")
  done
  emar rcs "$P/lib/libz.a" "${zlib_objects[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$P/include/"
}

build_libdeflate() {
  log "libdeflate ${VERSION[libdeflate]}"
  src="$(unpack libdeflate)"
  # A make-only build upstream; its library is the C files of lib/ (the per-processor folders
  # only detect processor features, which WebAssembly has none of).
  mkdir -p "$WORK/libdeflate"
  deflate_objects=()
  for f in "$src"/lib/*.c; do
    o="$WORK/libdeflate/$(basename "$f" .c).o"
    emcc -O2 -I"$src" -c "$f" -o "$o"
    deflate_objects+=("$o")
  done
  emar rcs "$P/lib/libdeflate.a" "${deflate_objects[@]}"
  cp "$src/libdeflate.h" "$P/include/"
}

build_libpng1_6() {
  log "libpng ${VERSION[libpng1.6]}"
  src="$(unpack libpng1.6)"
  cmake_build "$src" "$WORK/libpng" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
    -DZLIB_LIBRARY="$P/lib/libz.a" -DZLIB_INCLUDE_DIR="$P/include" -DPNG_ARM_NEON=off -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DSKIP_INSTALL_EXECUTABLES=ON
}

build_freetype() {
  log "freetype ${VERSION[freetype]}"
  src="$(unpack freetype)"
  cmake_build "$src" "$WORK/freetype" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$P/lib/libz.a" -DZLIB_INCLUDE_DIR="$P/include"
}

build_sqlite3() {
  log "sqlite3 ${VERSION[sqlite3]}"
  src="$(unpack sqlite3)"
  # The amalgamation is made by the source's own tcl script on a normal build; Debian's source
  # ships the pieces, so make it once with the host compiler's tools.
  if [ ! -f "$WORK/sqlite/sqlite3.c" ]; then
    mkdir -p "$WORK/sqlite"
    (cd "$WORK/sqlite" && "$src/configure" --disable-tcl --enable-static --disable-shared >"$WORK/sqlite.log" 2>&1 &&
       make -j "$JOBS" sqlite3.c >>"$WORK/sqlite.log" 2>&1) || { tail -30 "$WORK/sqlite.log" >&2; exit 1; }
  fi
  # No threads in the page and no loadable extensions. The page's file system has no shared
  # memory for the write-ahead log's index; in exclusive locking mode SQLite keeps that index in
  # the heap, and one page is the only user of its files (the page makes sure of that).
  emcc -O2 -c "$WORK/sqlite/sqlite3.c" -o "$WORK/sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_LOCKING_MODE=1
  emar rcs "$P/lib/libsqlite3.a" "$WORK/sqlite/sqlite3.o"
  cp "$WORK/sqlite/sqlite3.h" "$WORK/sqlite/sqlite3ext.h" "$P/include/" 2>/dev/null ||
    cp "$WORK/sqlite/sqlite3.h" "$P/include/"
}

build_libjsoncpp() {
  log "jsoncpp ${VERSION[libjsoncpp]}"
  src="$(unpack libjsoncpp)"
  # The reader throws on some malformed input and the game catches that: the library is built
  # with the same WebAssembly exceptions as the game.
  cmake_build "$src" "$WORK/jsoncpp" -DCMAKE_CXX_FLAGS="-O2 -fwasm-exceptions" -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
    -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_EXAMPLE=OFF
}

build_pugixml() {
  log "pugixml ${VERSION[pugixml]}"
  src="$(unpack pugixml)"
  cmake_build "$src" "$WORK/pugixml" -DPUGIXML_BUILD_TESTS=OFF
}

build_rapidjson() {
  log "rapidjson ${VERSION[rapidjson]}"
  src="$(unpack rapidjson)"
  cp -r "$src/include/rapidjson" "$P/include/"
}

build_libsdl2() {
  log "SDL2 ${VERSION[libsdl2]}"
  src="$(unpack libsdl2)"
  cmake_build "$src" "$WORK/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF
}

build_libsdl2_mixer() {
  log "SDL2_mixer ${VERSION[libsdl2-mixer]}"
  src="$(unpack libsdl2-mixer)"
  # MP3 through the bundled single-header decoder, WAV built in; nothing is vendored from outside.
  cmake_build "$src" "$WORK/sdl2-mixer" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2_DIR="$P/lib/cmake/SDL2" -DSDL2MIXER_INSTALL=ON
}

# Each library marks itself done in the prefix, so an interrupted build goes on where it stopped.
for name in "${SOURCES[@]}"; do
  [ -f "$P/.built-$name" ] && continue
  "build_${name//[^A-Za-z0-9]/_}"
  touch "$P/.built-$name"
done

rm -rf "$WORK"
touch "$P/.complete"
log "libraries built into $PREFIX"
echo "$PREFIX"
