#!/usr/bin/env bash
# Generates the game's placeholder data into OUT/GAMEDATA/ and packs it into
# OUT/GAMEDATA.dat, from data/manifest.csv and the hand-written shaders and
# scripts under data/GAMEDATA/.
#   scripts/generate_data.sh DATAGEN PACK OUT
# Built in a fresh folder and moved into place, so a failed run leaves the
# old data as it was and no stale file survives a manifest change.
set -euo pipefail
datagen=$(realpath "$1")
pack=$(realpath "$2")
out=$(realpath -m "$3")
cd "$(dirname "$0")/.."

mkdir -p "$out"
work=$(mktemp -d "$out/.data.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$datagen" data/manifest.csv "$work" data/GAMEDATA
"$pack" "$work" "$work/GAMEDATA.dat"
rm -rf "$out/GAMEDATA"
mv "$work/GAMEDATA" "$out/GAMEDATA"
mv "$work/GAMEDATA.dat" "$out/GAMEDATA.dat"
