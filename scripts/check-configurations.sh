#!/usr/bin/env bash
# Builds every configuration the scripts offer besides the sanitizer builds of
# scripts/test.sh, so a target that does not compile or link in one of them fails here:
#   plain  Release without tests or benchmarks, in build/release (scripts/run.sh then adds
#          only the benchmarks to it);
#   fuzz   scripts/fuzz.sh's clang and libFuzzer build of the fuzz targets, in build/fuzz.
# With no argument both are built, else the one named. The fuzz build fails on any compiler warning; the plain one with YX_WERROR=ON.
# Every link item must name a target (CMAKE_LINK_LIBRARIES_ONLY_TARGETS), so a target that
# links a library only another configuration defines already fails when generated.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build() {
  case $1 in
    plain) scripts/build-release.sh -DYX_BENCH=OFF ;;
    fuzz) scripts/build-fuzz.sh ;;
    *) echo "no such configuration: $1 (plain or fuzz)"; return 2 ;;
  esac
}
names=("$@")
[ $# -gt 0 ] || names=(plain fuzz)
for name in "${names[@]}"; do
  build "$name" || { echo "configuration does not build: $name"; exit 1; }
  echo "built: $name"
done
