#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVALE_TESTS=OFF -DORVALE_BENCH=OFF
# Setwright is built into the game's folder; a link left there by an older
# build gives way to it.
if [ -L build/play/Setwright ]; then
  rm build/play/Setwright
fi
cmake --build build
scripts/make_data.sh build

# The game runs in its own folder, beside its data, save files and the
# configuration program it may hand over to (built there).
mkdir -p build/play/SAVEDATA build/play/cfgdata build/play/SNAPSHOT
cd build/play
# A first start writes the default configuration and key tables.
if [ ! -f cfgdata/config.cfg ] || [ ! -f cfgdata/keyconfig_DI.cfg ] || [ ! -f cfgdata/keyconfig_XI.cfg ]; then
  ./Setwright > /dev/null
fi
exec ../orvale "$@"
