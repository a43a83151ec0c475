#!/usr/bin/env bash
# Checks that every C++ source of the tree matches the root .clang-format (clang-format 14, as
# Debian 12 ships it: another version formats some lines differently). With --fix it formats
# them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT="${CLANG_FORMAT:-clang-format-14}"
command -v "$FORMAT" >/dev/null || { echo "check-format: $FORMAT not found (scripts/setup.sh installs it)" >&2; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.c' ':!:fuzz/corpus/*')
# A relative include that climbs out of its folder walks round the floors' include roots, so
# none is allowed: every header outside a file's own folder is named from an include root.
if climbing=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(\.\./|[^"]*/\.\./)' "${files[@]}"); then
  echo "check-format: relative includes that leave their folder (name them from an include root):" >&2
  echo "$climbing" >&2
  exit 1
fi
if [[ "${1:-}" == "--fix" ]]; then
  "$FORMAT" -i "${files[@]}"
else
  "$FORMAT" --dry-run --Werror "${files[@]}"
  echo "check-format: ${#files[@]} files match .clang-format"
fi
