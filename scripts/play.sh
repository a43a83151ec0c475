#!/usr/bin/env bash
# Sets up, builds and starts the game in a window: only the program, its asset pack and what they
# need are installed and built (scripts/test.sh does the rest). Extra arguments go to the
# program. Without a display (and without arguments) the autopilot plays one battle offscreen
# instead, on a profile of its own, prints its report and saves a few screenshots of it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --play
wingfire="./${BUILD_DIR:-build}/shell/desktop/wingfire"
if [[ $# -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  shots="${BUILD_DIR:-build}/autopilot-shots"
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
  echo "There is no display: the autopilot plays level 0 offscreen; screenshots go to $shots/"
  "$wingfire" --offscreen --autoplay --data-dir "$data" --shots "$shots"
  exit
fi
exec "$wingfire" "$@"
