#!/usr/bin/env bash
# Plays the whole game headless, from the title through the three stages,
# every mid-boss, boss and spell card, to the ending and back to the title,
# for every character on every difficulty: one test process per game, each
# measured with /usr/bin/time -v. Builds the tools tests first.
#
#   scripts/whole_game_all.sh                      # 15 games, sanitized build
#   ORVALE_TEST_BUILD=build-opt scripts/whole_game_all.sh   # optimized build
#   scripts/whole_game_all.sh HALDE:ABYSS POMELIN:EASY      # some games only
#
# A build folder that does not exist yet is configured as scripts/test.sh
# does: sanitized Debug, or RelWithDebInfo when its name contains "opt" or
# "rel". Prints one line per game (frames, seconds, peak memory)
# and fails when any game failed; the logs stay in $build/whole_game_logs.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ORVALE_TEST_BUILD:-build-test}
if [ ! -f "$build/build.ninja" ]; then
    case "$build" in
    *opt* | *rel*) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    *) flags=(-DCMAKE_BUILD_TYPE=Debug -DORVALE_SANITIZE=ON) ;;
    esac
    cmake -S . -B "$build" -G Ninja -DORVALE_WERROR=ON "${flags[@]}"
fi
cmake --build "$build" --target tools_tests -j "${ORVALE_BUILD_JOBS:-3}"

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ORVALE_NO_DIALOGS=1
export TEST_DATA_DIR=$PWD/tests/data
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}

games=("$@")
if [ ${#games[@]} -eq 0 ]; then
    for character in FERRIN HALDE POMELIN; do
        for difficulty in EASY NORMAL HARD LUNATIC ABYSS; do
            games+=("$character:$difficulty")
        done
    done
fi

logs=$build/whole_game_logs
mkdir -p "$logs"
program=$PWD/$build/tests/tools_tests
failed=0
printf '%-18s %-6s %8s %10s %14s\n' game result frames seconds "peak memory"
for game in "${games[@]}"; do
    log=$logs/${game/:/_}.log
    result=pass
    (cd "$build/tests" && ORVALE_WHOLE_GAME_RUNS=$game /usr/bin/time -v "$program" \
        --gtest_filter='WholeGame.EveryStage*') > "$log" 2>&1 || result=FAIL
    [ "$result" = pass ] || failed=1
    frames=$(sed -n 's/^\[ whole game \] .*: \([0-9]*\) frames.*/\1/p' "$log" | head -n 1)
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
    seconds=$(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.0f", s }')
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
    printf '%-18s %-6s %8s %10s %11s MB\n' "$game" "$result" "${frames:--}" "${seconds:--}" \
        "$(( ${peak:-0} / 1024 ))"
done
exit $failed
