# Sourced by the other scripts: sets JOBS, the number of compile (and test) jobs to run at once.
# One per core, but no more than the available memory holds: a compile of this tree peaks near
# half a gigabyte, and one job per core OOM-killed the compiler on a busy machine. A job per
# free gigabyte leaves room for whatever else the machine runs. JOBS=N from the caller wins.
if [[ -z "${JOBS:-}" ]]; then
  cores=$(nproc 2>/dev/null || echo 2)
  free_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)
  JOBS=$cores
  if [[ -n "$free_kb" ]]; then
    by_memory=$((free_kb / (1024 * 1024)))
    ((by_memory < JOBS)) && JOBS=$by_memory
  fi
  ((JOBS < 1)) && JOBS=1
  unset cores free_kb by_memory
elif ! [[ "$JOBS" =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a positive whole number, not '$JOBS'" >&2
  exit 2
fi
export JOBS
