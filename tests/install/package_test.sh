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
for path in ./usr/games/wingfire ./usr/share/wingfire/assets/manifest.txt ./usr/share/applications/wingfire.desktop \
            ./usr/share/metainfo/org.wingfire.Wingfire.metainfo.xml ./usr/share/man/man6/wingfire.6.gz \
            ./usr/share/doc/wingfire/copyright ./usr/share/doc/wingfire/changelog.gz \
            ./usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/wingfire.png; do
  grep -q " $path\$" "$root/contents" || { echo "the package lacks $path"; exit 1; }
done
# Nothing of the build tree's tests or tools rides along.
if grep -qE "_tests|assetgen|bench_|fuzz_" "$root/contents"; then
  echo "the package holds build-only files:"
  grep -E "_tests|assetgen|bench_|fuzz_" "$root/contents"
  exit 1
fi

# Debian's own checks: not one error or warning from lintian, and metadata appstreamcli accepts.
for tool in lintian appstreamcli; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done
lintian --tag-display-limit 0 "$deb" > "$root/lintian.log" 2> "$root/lintian.err" || true
if grep -qE "^[EW]: " "$root/lintian.log" || grep -qv "root privileges" "$root/lintian.err"; then
  echo "lintian finds fault with the package:"
  cat "$root/lintian.log" "$root/lintian.err"
  exit 1
fi
dpkg-deb -x "$deb" "$root/unpacked"
appstreamcli validate --no-net "$root/unpacked/usr/share/metainfo/org.wingfire.Wingfire.metainfo.xml" > "$root/appstream.log" 2>&1 || {
  cat "$root/appstream.log"
  exit 1
}
grep -qx "Exec=/usr/games/wingfire" "$root/unpacked/usr/share/applications/wingfire.desktop"
# Every option of --help is in the manual page.
for option in $("$root/unpacked/usr/games/wingfire" --help | grep -oE "^  --[a-z-]+"); do
  zcat "$root/unpacked/usr/share/man/man6/wingfire.6.gz" | grep -qF -- "${option//-/\\-}" || { echo "the manual page lacks $option"; exit 1; }
done
cd "$root"
SDL_AUDIODRIVER=dummy "$root/unpacked/usr/games/wingfire" --headless --frames 60 --data-dir "$root/data" 2> "$root/run.log" || {
  cat "$root/run.log"
  exit 1
}
if grep -q "no asset pack" "$root/run.log"; then
  cat "$root/run.log"
  exit 1
fi
echo "packaged $deb ($(fields Installed-Size) KiB installed) and ran it"
