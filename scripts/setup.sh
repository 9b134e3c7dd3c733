#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Orvale need.
# Safe to run again: it installs only what is missing. Runs as root or
# through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev
  glslang-dev glslang-tools spirv-tools libspirv-cross-c-shared-dev
  libepoxy-dev libgl1-mesa-dri libegl-mesa0 libgl1
  libvorbis-dev libogg-dev
  libboost-dev libboost-filesystem-dev libboost-system-dev
  libstb-dev libturbojpeg0-dev
  libfreetype-dev fonts-dejavu-core fonts-vlgothic
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
