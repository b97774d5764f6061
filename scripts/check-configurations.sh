#!/usr/bin/env bash
# Generates the build of every configuration the scripts offer besides the two that CI builds
# (scripts/test.sh: tests on; scripts/run.sh: Release, tests off, benchmarks on): a plain
# build with neither tests nor benchmarks, and scripts/fuzz.sh's clang build of the fuzz
# targets. Every link item must name a target (CMAKE_LINK_LIBRARIES_ONLY_TARGETS), so a
# target that links something only another configuration defines fails here, and the dry run
# shows that every target of the configuration has a rule to build it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
mkdir -p build
check() {
  local dir=$1; shift
  rm -rf "$dir"
  "$@" -S . -B "$dir" -G Ninja >"$dir.log" 2>&1 || { cat "$dir.log"; echo "configuration failed: $dir"; exit 1; }
  ninja -C "$dir" -n >/dev/null || { echo "configuration cannot build: $dir"; exit 1; }
  echo "generated: $dir"
}
check build/config-plain cmake -DCMAKE_BUILD_TYPE=Release -DYX_TESTS=OFF -DYX_BENCH=OFF
check build/config-fuzz env CC=clang CXX=clang++ cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DYX_FUZZ=ON -DYX_TESTS=OFF -DYX_SANITIZE=address,undefined
