#!/usr/bin/env bash
# Runs a command under a virtual display of its own. Xvfb picks a free display number itself
# (-displayfd), so runs side by side never race for one as xvfb-run -a's do.
#   under_xvfb.sh COMMAND [ARG...]
set -euo pipefail
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$dir/display" 2> "$dir/log" &
server=$!
trap 'kill "$server" 2> /dev/null; wait "$server" 2> /dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 200); do
  [[ -s "$dir/display" ]] && break
  kill -0 "$server" 2> /dev/null || break
  sleep 0.05
done
display=$(head -n 1 "$dir/display" 2> /dev/null || true)
if [[ -z "$display" ]]; then
  echo "Xvfb did not start:"
  cat "$dir/log"
  exit 1
fi
DISPLAY=":$display" "$@"
