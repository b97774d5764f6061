#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build/fuzz (what scripts/fuzz.sh runs
# and scripts/check-configurations.sh checks). JOBS=n builds with n jobs (default all
# processors).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1" \
  -DYX_FUZZ=ON -DYX_TESTS=OFF -DYX_SANITIZE=address,undefined -DYX_WERROR=ON >/dev/null
cmake --build build/fuzz -j "${JOBS:-$(nproc)}" --target yx_fuzz_targets
