#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: once in a
# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, once in
# the optimized build players run (RelWithDebInfo, no sanitizers). Both must
# pass.
#
# ORVALE_TEST_BUILD and ORVALE_TEST_BUILD_OPT name the two build folders;
# ORVALE_TEST_ONLY=sanitized or =optimized runs just one of them;
# ORVALE_TEST_DISCARD=1 removes each build folder once its tests have
# passed, for machines short of disk.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

# The real backends run too: SDL's offscreen video driver gives an OpenGL
# context through Mesa without a display, and the dummy audio driver a
# silent device.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ORVALE_NO_DIALOGS=1
export TEST_DATA_DIR=$PWD/tests/data

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# build_and_test FOLDER CMAKE_OPTIONS...
build_and_test() {
  local build=$1
  shift
  cmake -S . -B "$build" -G Ninja -DORVALE_WERROR=ON "${launcher[@]}" "$@"
  cmake --build "$build"
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
  if [ "${ORVALE_TEST_DISCARD:-}" = 1 ]; then
    rm -rf -- "$build"
  fi
}

only=${ORVALE_TEST_ONLY:-}
if [ -z "$only" ] || [ "$only" = sanitized ]; then
  echo "== Debug build with AddressSanitizer and UndefinedBehaviorSanitizer"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp} \
    build_and_test "${ORVALE_TEST_BUILD:-build-test}" -DCMAKE_BUILD_TYPE=Debug -DORVALE_SANITIZE=ON
fi
if [ -z "$only" ] || [ "$only" = optimized ]; then
  echo "== Optimized build (RelWithDebInfo)"
  build_and_test "${ORVALE_TEST_BUILD_OPT:-build-opt}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALE_SANITIZE=OFF
fi
