#!/usr/bin/env bash
# Runs every benchmark behind docs/performance.md on a Release build and keeps each one's
# output in OUT_DIR. The accelerated renderer's figures need a display: without one they run
# under xvfb-run (Mesa's GL renderer), when it is installed.
#
#   bench/run_figures.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build-perf}
OUT_DIR=${2:-$BUILD_DIR/figures}
BENCH=$BUILD_DIR/bench
mkdir -p "$OUT_DIR"

display() {
    if [[ -n "${DISPLAY:-}" ]]; then
        "$@"
    elif command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x2048x24" "$@"
    else
        echo "no display and no xvfb-run: skipped $*"
    fi
}

run() {
    local name=$1
    shift
    echo "== $name (load $(cut -d' ' -f1-3 /proc/loadavg))"
    "$@" 2>&1 | grep -v '^cout==' | tee "$OUT_DIR/$name.txt"
}

{ nproc; grep -m1 'model name' /proc/cpuinfo; uptime; } | tee "$OUT_DIR/machine.txt"
run battle_busiest "$BENCH/bench_battle_busiest"
run battle_whole "$BENCH/bench_battle_whole"
run battle_step "$BENCH/bench_battle_step"
run screens "$BENCH/bench_screens"
run startup display "$BENCH/bench_startup"
run draw_software "$BENCH/bench_battle_draw" --renderer software --list
run draw_accelerated display "$BENCH/bench_battle_draw" --renderer accelerated --list
run battle_memory "$BENCH/bench_battle_memory" --battles 200
run audio_clipping "$BENCH/bench_audio_clipping" 30
