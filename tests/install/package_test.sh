#!/usr/bin/env bash
# Makes the Debian package, checks what it declares and holds, and runs the program unpacked
# from it headless.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

(cd "$build" && cpack -G DEB -B "$root/out" > "$root/cpack.log") || {
  cat "$root/cpack.log"
  exit 1
}
deb=$(ls "$root"/out/wingfire_*.deb)
fields() { dpkg-deb -f "$deb" "$1"; }
[[ "$(fields Package)" == wingfire ]]
# The libraries come from the program itself (dpkg-shlibdeps); the fonts are named.
depends=$(fields Depends)
for needed in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libjsoncpp25 libsqlite3-0 fonts-dejavu-core; do
  [[ "$depends" == *"$needed"* ]] || { echo "Depends lacks $needed: $depends"; exit 1; }
done
dpkg-deb -c "$deb" > "$root/contents"
for path in ./usr/bin/wingfire ./usr/share/wingfire/assets/manifest.txt ./usr/share/applications/wingfire.desktop \
            ./usr/share/icons/hicolor/256x256/apps/wingfire.png; do
  grep -q " $path\$" "$root/contents" || { echo "the package lacks $path"; exit 1; }
done
# Nothing of the build tree's tests or tools rides along.
if grep -qE "_tests|assetgen|bench_|fuzz_" "$root/contents"; then
  echo "the package holds build-only files:"
  grep -E "_tests|assetgen|bench_|fuzz_" "$root/contents"
  exit 1
fi

dpkg-deb -x "$deb" "$root/unpacked"
cd "$root"
SDL_AUDIODRIVER=dummy "$root/unpacked/usr/bin/wingfire" --headless --frames 60 --data-dir "$root/data" 2> "$root/run.log" || {
  cat "$root/run.log"
  exit 1
}
if grep -q "no asset pack" "$root/run.log"; then
  cat "$root/run.log"
  exit 1
fi
echo "packaged $deb ($(fields Installed-Size) KiB installed) and ran it"
