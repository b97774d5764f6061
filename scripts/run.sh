#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program in Release, generates the
# demo content into build/release/stage and starts the program on it.
# Extra arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DYX_TESTS=OFF -DYX_BENCH=ON >/dev/null
cmake --build build/release -j "$(nproc)"
STAGE=build/release/stage
PROGRAM=build/release/bin/r_yaxo3d
if [ -x "$PROGRAM" ]; then
  exec "$PROGRAM" --root "$STAGE" "$@"
fi
echo "Built into build/release. The main program is not part of this build yet; what there is to run:"
ls build/release/bin 2>/dev/null || true
