#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVALE_TESTS=OFF -DORVALE_BENCH=OFF
cmake --build build
scripts/make_data.sh build

# The game runs in its own folder, beside its data, save files and the
# configuration program it may hand over to.
mkdir -p build/play/SAVEDATA build/play/cfgdata build/play/SNAPSHOT
ln -sf ../Setwright build/play/Setwright
cd build/play
# A first start writes the default configuration and key tables.
./Setwright > /dev/null
exec ../orvale "$@"
