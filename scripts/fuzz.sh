#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a budget of processor
# time, starting from a copy of its corpus. Not part of the test suite: the corpora replay
# there as ordinary tests, and a run here explores inputs that differ from run to run. A
# budget of time rather than a count of inputs: a target that runs out of new paths early
# costs no more than its share, and a slow reader still gets its time. Processor time rather
# than the clock's: on a busy machine each target still gets the work it was given.
#   scripts/fuzz.sh [processor seconds per target, default 60] [pattern of target names]
# PARALLEL=n runs n targets at a time (default 1); JOBS=n builds with n jobs (default all
# processors). Each target's runs, last status line (coverage, features, corpus) and the
# processor and clock seconds it took are printed; a crash, leak or sanitizer report prints
# its log and fails the script, and the input that caused it is kept in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUDGET=${1:-60}
PATTERN=${2:-.}
PARALLEL=${PARALLEL:-1}
JOBS=${JOBS:-$(nproc)}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The harnesses write their inputs as files: on a memory file system nothing waits for a disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=$(mktemp -d /dev/shm/yx-fuzz-XXXXXX)
  trap 'rm -rf "$TMPDIR"' EXIT
fi
SECONDS=0
phase() { echo "== $1 (at ${SECONDS}s)"; }

phase "fuzz build (clang, libFuzzer)"
JOBS=$JOBS scripts/build-fuzz.sh

phase "fuzz runs (${BUDGET} processor seconds each, on a copy of the corpus)"
findings=$PWD/build/fuzz/findings
mkdir -p "$findings"
run_one() {
  local target=$1 corpus=$2 name work pid cpu=0 rc=0 started=$SECONDS
  local hz; hz=$(getconf CLK_TCK)
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  # The clock's limit only stops a target that gets no processor time at all.
  (cd "$findings" && exec "$target" -max_total_time=$((BUDGET * 50)) -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$work") >"$work.log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 2
    cpu=$(awk -v hz="$hz" '{ print int(($14 + $15) / hz) }' "/proc/$pid/stat" 2>/dev/null || echo "$cpu")
    if [ "$cpu" -ge "$BUDGET" ]; then kill -INT "$pid" 2>/dev/null || true; break; fi
  done
  wait "$pid" || rc=$?
  # 72: libFuzzer's exit after the interrupt that ends the budget.
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 72 ]; then
    cat "$work.log"
    echo "fuzz target failed: $name (exit $rc; inputs in $findings)"
    rm -rf "$work" "$work.log"
    return 1
  fi
  echo "$name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work.log" | grep -o '[0-9]*$') runs;" \
    "$(grep -E '^#[0-9]+' "$work.log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+')," \
    "${cpu} processor s in $((SECONDS - started)) s"
  rm -rf "$work" "$work.log"
}
export -f run_one
export BUDGET findings
grep -E "$PATTERN" build/fuzz/fuzz_targets.txt | awk 'NF' |
  xargs -P "$PARALLEL" -L 1 bash -c 'run_one "$0" "$1"'

phase "done"
