#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs the whole test suite:
#   1. every test under AddressSanitizer + UndefinedBehaviorSanitizer,
#   2. the tests labelled "threads" under ThreadSanitizer.
# The fuzz targets' corpora replay as ordinary tests in step 1; fuzzing itself, which
# explores new inputs and so is not the same from run to run, is scripts/fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
JOBS=$(nproc)
# Cache hits across checkouts in different folders; the test programs' precompiled header
# is cacheable too.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
# The demo library's made sounds, shared by every build of this checkout (made once).
export YX_DEMO_CACHE="$PWD/build/demo-cache"
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# CI's builds fail on any new warning, as the release build does.
WERROR=-DYX_WERROR=ON
# Seconds since the start, printed after each phase (docs/design.md records them).
SECONDS=0
phase() { echo "== $1 (at ${SECONDS}s)"; }

phase "sanitizer build (address, undefined)"
# The command tour is left out of this suite (it runs on the release build, scripts/tour.sh),
# so this build does not compile or link its program either.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DYX_SANITIZE=address,undefined $WERROR \
  -DYX_COMMAND_TOUR=OFF >/dev/null
cmake --build build/asan -j "$JOBS"

# The thread sanitizer build compiles while the address sanitizer tests run, at the lowest
# priority: many tests wait on timers, the sound pacer or the program's windows, and the
# compiler takes only the processor time they leave, so the tests run as they would alone.
phase "thread sanitizer build (tests labelled threads), beside the tests below"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1" -DYX_SANITIZE=thread $WERROR >/dev/null
TSAN_BUILD_LOG=build/tsan/build.log
( nice -n 19 cmake --build build/tsan -j "$JOBS" --target yx_threads_tests >"$TSAN_BUILD_LOG" 2>&1
  echo "== thread sanitizer build done (at ${SECONDS}s)" >>"$TSAN_BUILD_LOG" ) &
TSAN_BUILD=$!

phase "all tests (address, undefined)"
ASAN_TESTS=0
# The command tour (label command_tour) is not part of this suite: CI runs it after the run
# command, on that release build (.ci/run, scripts/tour.sh; docs/design.md, "The command tour").
(cd build/asan && ctest -j "$JOBS" --timeout 600 -LE command_tour) || ASAN_TESTS=1

phase "waiting for the thread sanitizer build"
TSAN_STATUS=0
wait "$TSAN_BUILD" || TSAN_STATUS=$?
tail -n 1 "$TSAN_BUILD_LOG"
if [ "$TSAN_STATUS" != 0 ]; then
  cat "$TSAN_BUILD_LOG"
  echo "thread sanitizer build failed"
  exit 1
fi
[ "$ASAN_TESTS" = 0 ] || { echo "tests failed"; exit 1; }

phase "thread sanitizer tests"
(cd build/tsan && ctest -L threads -j "$JOBS" --timeout 600) || { echo "thread sanitizer tests failed"; exit 1; }
phase "done"
