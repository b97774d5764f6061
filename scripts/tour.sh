#!/usr/bin/env bash
# The command tour: every element, menu item and key of every edition pressed in the running
# program, each checked against the tour's table of what it must change. It runs on the
# release build that scripts/run.sh makes (build/release, no sanitizer, so a fraction of the
# sanitizer build's time), in one process per edition and group, side by side. Only the tour's
# test program is added to that build; the program and the stage are the run command's.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1
TARGETS=command_tour_program_tests JOBS="$JOBS" scripts/build-release.sh -DYX_TESTS=ON -DYX_BENCH=ON
# The run command configures the tree without tests again (-DYX_TESTS=OFF) when it runs.
# The shards mostly wait on the running program (its pacer, exports, settling passes): all
# 25 together spent about 7 processor-minutes in 36 minutes of shard time. So three run per
# core.
cd build/release && ctest -L command_tour -j "$((JOBS * 3))" --timeout 1500
