#!/usr/bin/env bash
# Makes the game's placeholder data: build/play/GAMEDATA/ and
# build/play/GAMEDATA.dat, from data/manifest.csv and the hand-written
# shaders and scripts under data/. Does nothing when both are newer than
# everything under data/ and the two tools.
#   scripts/make_data.sh [build folder]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
play="$build/play"
tools="$build/tools/datagen"

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVALE_TESTS=OFF -DORVALE_BENCH=OFF
fi
cmake --build "$build" --parallel "${JOBS:-3}" --target orvale_datagen orvale_pack

# Up to date when the archive is newer than the manifest, every hand-written
# source and both tools.
stamp="$play/GAMEDATA.dat"
if [ -f "$stamp" ] && [ -d "$play/GAMEDATA" ] \
   && [ -z "$(find data "$tools/orvale_datagen" "$tools/orvale_pack" -newer "$stamp" -print -quit)" ]; then
  echo "make_data: $play/GAMEDATA.dat is up to date"
  exit 0
fi

scripts/generate_data.sh "$tools/orvale_datagen" "$tools/orvale_pack" "$play"
echo "make_data: wrote $play/GAMEDATA and $play/GAMEDATA.dat"
