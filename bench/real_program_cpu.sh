#!/usr/bin/env bash
# The CPU the real game program takes while a player is in stage 1: the
# program runs in a 640 x 480 window on a virtual X display with the gl
# video backend (Mesa's software rasterizer there) and SDL's dummy audio
# driver, is keyed from the title into stage 1 as a player would (Return on
# the main menu, the difficulty page and the character page), and its CPU
# time is read from /proc over the given seconds of play.
#
# Needs the Debian packages xvfb and xdotool (not part of the set-up: this is
# run by hand, never by CI):
#     apt-get install -y xvfb xdotool
#
#   bench/real_program_cpu.sh [program] [data folder] [seconds] [runs]
#       program      the orvale binary      (default build-rel/orvale, of
#                    the README's Release build: cmake --build build-rel
#                    --target orvale)
#       data folder  holds GAMEDATA.dat     (default build-rel/play, made by
#                    scripts/make_data.sh build-rel)
#       seconds      of stage 1 to measure  (default 25)
#       runs         measured one after the other, each in a fresh program
#                    (default 1)
#
# Prints, per run, the cores the whole process used (user + system time of
# every thread, the rasterizer's and the audio thread's included, over wall
# time; 1.00 is one core busy); where perf can place a probe (as root), the
# frames the window was shown per second (calls of SDL_GL_SwapWindow) and
# the CPU time each of them took, which stays comparable when a busy
# machine keeps the game under 60 frames a second; then the time per
# thread, busiest first, and summed over threads of one name (llvmpipe-0,
# llvmpipe-1, ... are the rasterizer's). The player neither moves nor
# shoots and loses lives as the stage goes on, so settle + seconds should
# stay well under a minute (the game over page costs differently). The game's
# save files and settings go to a scratch folder; the data folder is only
# read. Driver settings in the environment (LP_NUM_THREADS, ...) reach the
# game, so that they can be compared.
#
# More environment: ORVALE_CPU_SETTLE (seconds waited in stage 1 before
# measuring, default 5), ORVALE_CPU_PERF=FILE (also records
# `perf record -g` of the process over the measured seconds into FILE, a
# path from the top of the source tree), ORVALE_CPU_SHOT=STEM (the screen as
# each run's measuring ended, to STEM.RUN.xwd: the run was in stage 1 if it
# shows the stage).
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build-rel/orvale}")
data=$(realpath "${2:-build-rel/play}")
seconds=${3:-25}
runs=${4:-1}
settle=${ORVALE_CPU_SETTLE:-5}

for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "real_program_cpu: needs $tool (apt-get install -y xvfb xdotool)" >&2; exit 2; }
done
[ -x "$program" ] || { echo "real_program_cpu: no program at $program" >&2; exit 2; }
[ -f "$data/GAMEDATA.dat" ] || { echo "real_program_cpu: no GAMEDATA.dat in $data" >&2; exit 2; }

scratch=$(mktemp -d /tmp/orvale_cpu.XXXXXX)
xvfb_pid=""
game_pid=""
probe=""
cleanup() {
  [ -n "$probe" ] && perf probe -q -d "$probe" 2> /dev/null || true
  [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null && wait "$game_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'echo "real_program_cpu: a step failed at line $LINENO" >&2' ERR

# A display number nobody uses.
display=77
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -fbdir "$scratch" > "$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
export DISPLAY=":$display"

# The game's folder: the data linked in, its own settings and saves. The
# settings: windowed at 640 x 480, no configuration program at start.
play="$scratch/play"
mkdir -p "$play/SAVEDATA" "$play/SNAPSHOT" "$play/cfgdata" "$scratch/runtime"
chmod 700 "$scratch/runtime"
ln -s "$data/GAMEDATA.dat" "$play/GAMEDATA.dat"
[ -d "$data/GAMEDATA" ] && ln -s "$data/GAMEDATA" "$play/GAMEDATA"
cp "$data"/cfgdata/keyconfig_*.cfg "$play/cfgdata/" 2> /dev/null || true

hz=$(getconf CLK_TCK)

# "seconds-since-boot ticks": user+system ticks of the whole process (every
# thread, live or ended), and when they were read.
process_ticks() {
  awk 'FNR == NR { up = $1; next } { sub(/^.*\) /, ""); print up, $12 + $13 }' /proc/uptime "/proc/$1/stat"
}

# "tid name ticks" for every live thread, read by one program so that the
# snapshot takes no time to speak of.
thread_ticks() {
  awk '{ comm = FILENAME; sub(/stat$/, "comm", comm); name = "?"; getline name < comm; close(comm)
         gsub(/ /, "_", name); tid = FILENAME; sub(/\/stat$/, "", tid); sub(/^.*\//, "", tid)
         sub(/^.*\) /, ""); print tid, name, $12 + $13 }' /proc/"$1"/task/*/stat 2> /dev/null || true
}

# Counts the frames shown: a probe on SDL's buffer swap, where perf may place one.
sdl_library=$(ldd "$program" | awk '/libSDL2/ { print $3; exit }')
if command -v perf > /dev/null && [ -n "$sdl_library" ] &&
   perf probe -q -x "$sdl_library" --add "orvale_cpu_swap$$=SDL_GL_SwapWindow" > /dev/null 2>&1; then
  probe="probe_libSDL2:orvale_cpu_swap$$"
fi

key() {
  xdotool keydown "$1"
  sleep 0.12
  xdotool keyup "$1"
}

for run in $(seq "$runs"); do
  rm -f "$play"/SAVEDATA/* "$play/cfgdata/config.cfg"
  printf '\x00\x00\x00\x00\x00\x00\x01\x01' > "$play/cfgdata/config.cfg"
  (cd "$play" && exec env ORVALE_VIDEO=gl ORVALE_AUDIO=sdl ORVALE_INPUT=sdl SDL_AUDIODRIVER=dummy \
     ORVALE_NO_DIALOGS=1 XDG_RUNTIME_DIR="$scratch/runtime" "$program") > "$scratch/game.log" 2>&1 &
  game_pid=$!
  window=$(xdotool search --sync --onlyvisible --name 'Orvale' | head -n 1)
  xdotool windowfocus --sync "$window" 2> /dev/null || true
  xdotool mousemove --window "$window" 5 5
  # The main menu's first row, the difficulty page's and the character
  # page's cursors where they start: three presses, but the title's opening
  # swallows keys for a while, longer on a busy machine; in play the key
  # does nothing, so pressing it a few more times is harmless.
  sleep 3
  for _ in 1 2 3 4 5 6 7; do
    key Return
    sleep 2
  done
  sleep "$settle"
  if ! kill -0 "$game_pid" 2> /dev/null; then
    echo "real_program_cpu: the game ended early:" >&2
    cat "$scratch/game.log" >&2
    exit 1
  fi

  perf_pid=""
  if [ -n "${ORVALE_CPU_PERF:-}" ]; then
    perf record -g -o "$ORVALE_CPU_PERF" -p "$game_pid" -- sleep "$seconds" > /dev/null 2>&1 &
    perf_pid=$!
  fi
  swaps_file="$scratch/swaps.txt"
  swaps_pid=""
  if [ -n "$probe" ]; then
    perf stat -x, -e "$probe" -p "$game_pid" -o "$swaps_file" -- sleep "$seconds" > /dev/null 2>&1 &
    swaps_pid=$!
  fi
  read -r start before < <(process_ticks "$game_pid")
  before_threads=$(thread_ticks "$game_pid")
  sleep "$seconds"
  read -r end after < <(process_ticks "$game_pid")
  after_threads=$(thread_ticks "$game_pid")
  [ -n "$perf_pid" ] && wait "$perf_pid" || true
  # What the screen showed as the measuring ended (an XWD image).
  [ -n "${ORVALE_CPU_SHOT:-}" ] && cp "$scratch/Xvfb_screen0" "$ORVALE_CPU_SHOT.$run.xwd" || true
  [ -n "$swaps_pid" ] && wait "$swaps_pid" || true

  echo "run $run: $(basename "$program") from $(dirname "$program")"
  awk -v a="$after" -v b="$before" -v s="$start" -v e="$end" -v hz="$hz" \
    'BEGIN { printf "  whole process: %.2f cores over %.1f s of stage 1\n", (a - b) / hz / (e - s), e - s }'
  if [ -n "$swaps_pid" ]; then
    awk -F, -v s="$seconds" -v a="$after" -v b="$before" -v hz="$hz" -v from="$start" -v to="$end" '
      $3 ~ /orvale_cpu_swap/ && $1 > 0 {
        printf "  frames shown: %.1f per second, %.2f ms of CPU each\n", $1 / s, (a - b) / hz / (to - from) * 1000 / ($1 / s) }' "$swaps_file"
  fi
  # Per thread: ticks over the same seconds, busiest first; then threads of
  # one name (llvmpipe-0, llvmpipe-1, ...) summed.
  per_thread=$(join -a 2 -e 0 -o 2.1,2.2,1.3,2.3 <(echo "$before_threads" | sort -k1,1) \
                 <(echo "$after_threads" | sort -k1,1) |
               awk -v hz="$hz" -v s="$start" -v e="$end" '{ printf "%s %s %.3f\n", $1, $2, ($4 - $3) / hz / (e - s) }')
  echo "$per_thread" | sort -k3,3nr | awk '$3 >= 0.005 { printf "    %-16s %7s  %.2f cores\n", $2, $1, $3 }'
  echo "$per_thread" | awk '{ base = $2; sub(/-?[0-9]+$/, "", base); sum[base] += $3; count[base]++ }
      END { for (b in sum) printf "%.3f %s %d\n", sum[b], b, count[b] }' |
    sort -k1,1nr | awk '{ printf "  threads %-16s x%-3d %.2f cores\n", $2, $3, $1 }'

  kill "$game_pid" 2> /dev/null || true
  wait "$game_pid" 2> /dev/null || true
  game_pid=""
  grep -v '^$' "$scratch/game.log" | sed 's/^/  game: /' | head -n 20 || true
done
