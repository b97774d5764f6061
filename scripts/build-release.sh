#!/usr/bin/env bash
# Builds the Release configuration into build/release: the program, its demo content and the
# stage build/release/stage. Extra arguments go to CMake (scripts/run.sh adds the benchmarks,
# scripts/check-configurations.sh builds it without them, scripts/tour.sh with the tests).
# All use this one folder, so the benchmarks are all the run command adds to a checked build.
# TARGETS="a b" builds only those targets (and what they need) instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
# The demo library's made sounds, shared by every build of this checkout (made once).
export YX_DEMO_CACHE="$PWD/build/demo-cache"
# YX_WERROR=ON makes warnings errors; by default the release build only warns (GCC 12 still
# warns at -O3 about string copies it cannot bound), so a compiler's warning never stops a user.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DYX_TESTS=OFF -DYX_WERROR="${YX_WERROR:-OFF}" "$@" >/dev/null
targets=()
for target in ${TARGETS:-}; do targets+=(--target "$target"); done
cmake --build build/release -j "${JOBS:-$(nproc)}" "${targets[@]}"
