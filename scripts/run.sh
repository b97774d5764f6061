#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program in Release, generates the demo
# content into build/release/stage and starts the program on it.
# Extra arguments go to the program, e.g. --headless --exit-after 3000.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build-release.sh -DYX_BENCH=ON
STAGE="$PWD/build/release/stage"
exec "$STAGE/Yaxo/Yaxo/r_yaxo3d" --root "$STAGE" "$@"
