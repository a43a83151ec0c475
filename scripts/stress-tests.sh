#!/usr/bin/env bash
# Runs test processes over and over, many at a time, to catch a rare hang or failure:
#   bash scripts/stress-tests.sh BUILD_DIR REPETITIONS PARALLEL PROGRAM:FILTER...
# e.g. bash scripts/stress-tests.sh build-asan 2000 30 engine_services_tests:'TextureCacheTest.AForked*'
# Each repetition runs every PROGRAM:FILTER once, as its own process, with a deadline of
# DEADLINE seconds (default 300). A process still running then is taken as hung: the stacks of it
# and of its children (gdb) go to OUT/hang-*.txt (OUT defaults to a new temporary directory)
# before it is killed. For a sanitized build, export the sanitizer options of .ci/run first.
# Prints a line per outcome other than success and the counts at the end; exits 1 on any hang
# or failure.
set -euo pipefail
[[ $# -ge 4 ]] || { sed -n 2,11p "$0"; exit 2; }
build=$1 repetitions=$2 parallel=$3
shift 3
out=${OUT:-$(mktemp -d /tmp/wingfire-stress-XXXXXX)}
mkdir -p "$out"
export DEADLINE=${DEADLINE:-300} STRESS_BUILD=$build STRESS_OUT=$out
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

one() {
    local n=$1 program=${2%%:*} filter=${2#*:}
    local log="$STRESS_OUT/run-$n-$program.log"
    "$STRESS_BUILD/tests/$program" --gtest_filter="$filter" >"$log" 2>&1 &
    local pid=$! tick
    for ((tick = 0; tick < DEADLINE * 10; tick++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            if wait "$pid"; then rm -f "$log"; echo "ok $program $filter"
            else echo "FAILED $n $program $filter (see $log)"; fi
            return 0
        fi
        sleep 0.1
    done
    echo "HUNG $n $program $filter (see $STRESS_OUT/hang-$n.txt)"
    local p
    for p in $pid $(pgrep -P "$pid" || true); do
        echo "== process $p" >>"$STRESS_OUT/hang-$n.txt"
        timeout 60 gdb -p "$p" -batch -ex "thread apply all bt" >>"$STRESS_OUT/hang-$n.txt" 2>&1 || true
    done
    kill -9 "$pid" $(pgrep -P "$pid" || true) 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
export -f one

for ((n = 1; n <= repetitions; n++)); do
    for spec in "$@"; do printf '%s\0%s\0' "$n" "$spec"; done
done | xargs -0 -n 2 -P "$parallel" bash -c 'one "$@"' _ | tee "$out/outcomes.txt" |
    grep -v '^ok ' || true
echo "outcomes ($out/outcomes.txt):"
cut -d' ' -f1 "$out/outcomes.txt" | sort | uniq -c
! grep -qv '^ok ' "$out/outcomes.txt"
