#!/usr/bin/env bash
# The libFuzzer build (clang, AddressSanitizer, UBSan): configures and builds every fuzz target,
# then runs each once over its seed corpus, so that the fuzzing build cannot rot unseen. The
# long fuzzing runs are by hand (docs/reliability.md, "Fuzzing").
# BUILD_DIR (default build-fuzz), CLANG (default clang-14), JOBS as scripts/jobs.sh sets it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
BUILD_DIR="${BUILD_DIR:-build-fuzz}"
CLANG="${CLANG:-clang-14}"
CLANGXX="${CLANG/clang/clang++}"
# Only the engine, the game and the targets: no tests, benchmarks or window.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$CLANG" \
  -DCMAKE_CXX_COMPILER="$CLANGXX" -DWINGFIRE_FUZZ=ON -DWINGFIRE_BUILD_TESTS=OFF \
  -DWINGFIRE_BUILD_BENCH=OFF -DWINGFIRE_BUILD_SDL=OFF "$@"
cmake --build "$BUILD_DIR" --target fuzzers -j "$JOBS"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
root="$PWD"
for corpus in fuzz/corpus/*/; do
  name="$(basename "$corpus")"
  mapfile -t inputs < <(find "$root/$corpus" -type f | sort)
  # Given files rather than a folder, libFuzzer runs each once and fuzzes nothing.
  if ! (cd "$tmp" && TMPDIR="$tmp" "$root/$BUILD_DIR/fuzz/fuzz_$name" -rss_limit_mb=512 \
          "${inputs[@]}" > "$tmp/$name.log" 2>&1); then
    tail -40 "$tmp/$name.log"
    echo "fuzz_$name failed on its corpus"
    exit 1
  fi
  echo "fuzz_$name: ${#inputs[@]} corpus files, no fault"
done
