#!/usr/bin/env bash
# Installs every Debian package the desktop build, the tests and the benchmarks need.
# Safe to run again: apt-get skips what is already there. Uses sudo only when not root.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libopenal-dev libopenal-data libfreetype-dev libfontconfig-dev
  libgles-dev libegl-dev libgl1-mesa-dri
  nlohmann-json3-dev libfmt-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev libbox2d-dev
  librsvg2-bin fonts-wqy-microhei fontconfig
  xvfb xauth xdotool
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
