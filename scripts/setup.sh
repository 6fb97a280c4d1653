#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing on Debian 12, builds, then starts the program (run)
# or checks the sources' format and runs every test (test), the second time under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests of the threaded code (the engine,
# the renders and the window) a third time under ThreadSanitizer.
#
#   bash scripts/setup.sh run
#   bash scripts/setup.sh test
set -euo pipefail

mode=${1:-}
case "$mode" in
run | test) ;;
*)
    echo "usage: bash scripts/setup.sh run|test" >&2
    exit 2
    ;;
esac

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(g++ make cmake qt6-base-dev qt6-base-private-dev zlib1g-dev libmpfr-dev fonts-liberation)
# The tests' own: the desktop and package checkers, the schedulers that
# the cluster tests start on ports and folders of their own, and ffmpeg,
# which encodes their movies.
if [[ $mode == test ]]; then
    packages+=(libgtest-dev clang-format desktop-file-utils appstream dpkg-dev lintian slurm-wlm munge parallel ffmpeg)
    # Real palette files (GIMP .gpl) for the palette reader's tests.
    packages+=(mypaint-data)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    line="apt-get update && apt-get install -y ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then
        echo "These packages are missing. Install them as root, then run this command again:"
        echo "  $line"
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y "${missing[@]}"
fi

jobs=$(nproc)
build() { # build-dir [cmake options...] [-- targets...]
    local dir=$1 options=() targets=()
    shift
    while (($#)) && [[ $1 != -- ]]; do
        options+=("$1")
        shift
    done
    (($#)) && shift && targets=(--target "$@")
    cmake -S "$top" -B "$top/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
    cmake --build "$top/$dir" -j "$jobs" "${targets[@]}"
}

if [[ $mode == run ]]; then
    build build -DZORVIX_BUILD_TESTS=OFF
    exec "$top/build/app/zorvix"
fi

# One format for every source file; it takes seconds, so it goes first.
(cd "$top" && find app bench cli colouring deep engine picture tests ui window_render -name '*.cpp' -o -name '*.h' -o -name '*.c' \
    | sort | xargs clang-format --dry-run --Werror)

# The tests' builds keep line tables and no more debugging information: a
# sanitizer's report still names each frame's function, file and line, and
# every file compiles in about a quarter less time.
lines=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
build build "${lines[@]}"
(cd "$top/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
# The sanitizer builds need no benchmark programs; the ThreadSanitizer one
# builds only the programs whose tests run threads. The cluster tests start
# real schedulers and whole renders: once is enough.
build build-sanitize -DZORVIX_SANITIZE=ON -DZORVIX_BUILD_BENCH=OFF "${lines[@]}"
(cd "$top/build-sanitize" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" -LE cluster)
# Qt itself is not instrumented: only accesses made from our own code count.
# The window's tests start zorvix-render with QProcess while the window's
# workers are alive. Qt's child shares the parent's memory until it runs the
# program, so ThreadSanitizer marks the test process itself as forked while
# multi-threaded, and ends it at the next thread it starts (seen on a machine
# of fifteen cores). The child does nothing but run the program: the check
# is off.
build build-tsan -DZORVIX_TSAN=ON -DZORVIX_BUILD_BENCH=OFF "${lines[@]}" -- app_tests cli_tests certified_picture_tests \
    engine_tests picture_tests window_render_tests main_window_tests fast_path_tests event_pump_tests hidpi_tests \
    zorvix_storm
(cd "$top/build-tsan" && QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="ignore_noninstrumented_modules=1 die_after_fork=0" \
    ctest --output-on-failure -j "$jobs" -L threaded)
