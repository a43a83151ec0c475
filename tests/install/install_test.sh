#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR prefix, as a packager would, and runs the installed
# program headless against the installed asset pack.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/opt/wingfire-test

DESTDIR="$root" cmake --install "$build" --prefix "$prefix" > "$root/install.log"
installed="$root$prefix"
for file in games/wingfire share/wingfire/assets/manifest.txt share/wingfire/assets/Image/plane.plist \
            share/applications/wingfire.desktop share/icons/hicolor/256x256/apps/wingfire.png \
            share/icons/hicolor/48x48/apps/wingfire.png share/man/man6/wingfire.6.gz; do
  [[ -f "$installed/$file" ]] || { echo "not installed: $file"; exit 1; }
done
# The menu entry starts the program by the name it is installed under.
grep -qx "Exec=$prefix/games/wingfire" "$installed/share/applications/wingfire.desktop"
grep -qx "Icon=wingfire" "$installed/share/applications/wingfire.desktop"
if [[ -e "$installed/share/wingfire/assets/contact_sheet.png" ]]; then
  echo "the contact sheet is not part of the game"
  exit 1
fi

# Run from somewhere else, so that nothing is found through the working directory.
cd "$root"
"$installed/games/wingfire" --version | grep -q "^wingfire [0-9]"
SDL_AUDIODRIVER=dummy "$installed/games/wingfire" --headless --frames 60 --data-dir "$root/data" 2> "$root/run.log" || {
  cat "$root/run.log"
  exit 1
}
if grep -q "no asset pack" "$root/run.log"; then
  cat "$root/run.log"
  exit 1
fi
echo "installed and ran from $installed"
