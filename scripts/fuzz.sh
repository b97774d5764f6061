#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a fixed number of new
# inputs, starting from a copy of its corpus. Not part of the test suite: the corpora replay
# there as ordinary tests, and a run here explores inputs that differ from run to run.
#   scripts/fuzz.sh [runs per target, default 2000]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
RUNS=${1:-2000}
JOBS=$(nproc)
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
WERROR=-DYX_WERROR=ON
SECONDS=0
phase() { echo "== $1 (at ${SECONDS}s)"; }

phase "fuzz build (clang, libFuzzer)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1" \
  -DYX_FUZZ=ON -DYX_TESTS=OFF -DYX_SANITIZE=address,undefined $WERROR >/dev/null
cmake --build build/fuzz -j "$JOBS" --target yx_fuzz_targets

phase "fuzz runs (a fixed number of inputs each, on a copy of the corpus)"
while read -r target corpus; do
  [ -n "$target" ] || continue
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  "$target" -runs="$RUNS" -max_len=65536 "$work" >"$work.log" 2>&1 || { cat "$work.log"; echo "fuzz target failed: $target"; exit 1; }
  echo "$(basename "$target"): $(grep -o 'Done [0-9]* runs' "$work.log" || echo done)"
  rm -rf "$work" "$work.log"
done < build/fuzz/fuzz_targets.txt

phase "done"
