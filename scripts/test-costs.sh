#!/usr/bin/env bash
# Writes cmake/test_costs.cmake from the entries' times of the last whole sanitizer suite run
# in build/asan (CTest's own record of them), so that a cold run, which has no record of its
# own, starts the long entries first. Run it after `scripts/test.sh` (or the suite in
# build/asan at -j2) and commit the table with the change that made the times move.
#   scripts/test-costs.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
record=$build/Testing/Temporary/CTestCostData.txt
[ -f "$record" ] || { echo "no test times in $build: run the suite there first"; exit 1; }
# Entries shorter than this run in any order without leaving a core idle at the end.
least=15
{
  echo "# Seconds each CTest entry took in the whole ASan+UBSan suite at two jobs (a cold run's"
  echo "# order: the longest first). Written by scripts/test-costs.sh; entries under ${least} s left out."
  # The record's lines are "name runs seconds" until the line "---" (the failed entries).
  awk -v least="$least" '$0 == "---" { exit } NF == 3 && $3 >= least { printf "set(YX_MEASURED_COST_%s %d)\n", $1, $3 + 0.5 }' \
    "$record" | sort
} > cmake/test_costs.cmake
echo "cmake/test_costs.cmake: $(grep -c '^set' cmake/test_costs.cmake) entries"
