#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program in Release, generates the demo
# content into build/release/stage and starts the program on it.
# Extra arguments go to the program, e.g. --headless --exit-after 3000.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The demo library's made sounds, shared by every build of this checkout (made once).
export YX_DEMO_CACHE="$PWD/build/demo-cache"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DYX_TESTS=OFF -DYX_BENCH=ON >/dev/null
cmake --build build/release -j "$(nproc)"
STAGE="$PWD/build/release/stage"
exec "$STAGE/Yaxo/Yaxo/r_yaxo3d" --root "$STAGE" "$@"
