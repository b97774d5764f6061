#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need.
# Runs apt-get as root (or through sudo); does nothing when every package is present.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libfreetype-dev fonts-liberation fonts-dejavu-core
  libjpeg-dev libmpg123-dev libmp3lame-dev libpugixml-dev
  libespeak-ng-dev espeak-ng-data libcurl4-openssl-dev libsndfile1-dev libsoxr-dev
  xvfb openbox xdotool x11-utils mpg123 sox lame libsoundtouch-dev ffmpeg
  libcairo2-dev libssl-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
