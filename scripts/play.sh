#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVALE_TESTS=OFF -DORVALE_BENCH=OFF
cmake --build build

# The game runs in its own folder, beside its data and save files.
mkdir -p build/play/SAVEDATA build/play/cfgdata build/play/SNAPSHOT
cd build/play
exec ../orvale "$@"
