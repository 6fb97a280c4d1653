#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# examples/movie-parallel.sh run unchanged with GNU parallel and Debian's
# ffmpeg on this machine: its frames equal one zorvix-render movie run byte
# for byte, ffprobe finds every frame at its size and rate, and run again
# after a frame is lost it draws that frame alone. Then the stream on
# standard output straight into ffmpeg.
#
#   bash parallel_movie_test.sh BIN_FOLDER EXAMPLES_FOLDER
set -euo pipefail

bin=$1
examples=$2
for tool in parallel ffmpeg ffprobe; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (Debian packages parallel, ffmpeg)"; exit 77; }
done
work=$(mktemp -d /tmp/zorvix-parallel-movie.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p home
export HOME=$work/home PATH=$bin:$PATH  # parallel keeps its notes under HOME
# A zoom past the depth of 80-bit numbers: the last frames are certified.
export MOVIE_OPTIONS="--size 64x48 --nmax 400 --mode 3 --seed 4 --centre -0.743643887037151,0.131825904205330 --half-width 1e-20"
export MOVIE_FRAMES=12 MOVIE_TASKS=3 MOVIE_FPS=24 MOVIE_NAME=zoom
fail() { echo "FAIL: $*"; exit 1; }

# width, height, rate and frame count as ffprobe reads them from a movie
probe() {
    ffprobe -v error -select_streams v:0 -count_frames \
        -show_entries stream=width,height,r_frame_rate,nb_read_frames -of default=noprint_wrappers=1 "$1" |
        sort | tr '\n' ' '
}
expected="height=48 nb_read_frames=12 r_frame_rate=24/1 width=64 "

bash "$examples/movie-parallel.sh" --will-cite
mkdir single
# shellcheck disable=SC2086
zorvix-render movie $MOVIE_OPTIONS --quiet --frames 12 single/f-%06d.png
for f in single/*.png; do
    cmp "$f" "zoom.frames/${f#single/}" || fail "frame $f differs from one run's"
done
echo "the 12 frames equal one run's"
[[ $(probe zoom.mp4) == "$expected" ]] || fail "ffprobe read '$(probe zoom.mp4)'"
echo "ffprobe zoom.mp4: $(probe zoom.mp4)"

touch -d '2000-01-01' zoom.frames/*.png
rm zoom.frames/f-000005.png zoom.mp4
bash "$examples/movie-parallel.sh" --will-cite
redrawn=$(find zoom.frames -newer single/f-000000.png -name '*.png')
[[ $redrawn == zoom.frames/f-000005.png ]] || fail "run again, it drew '$redrawn' instead of frame 5 alone"
cmp zoom.frames/f-000005.png single/f-000005.png || fail "the frame drawn again differs"
[[ $(probe zoom.mp4) == "$expected" ]] || fail "ffprobe read '$(probe zoom.mp4)' after the run again"
echo "run again after frame 5 was lost: it drew $redrawn alone, and the movie is whole again"

# shellcheck disable=SC2086
zorvix-render movie $MOVIE_OPTIONS --quiet --frames 12 --fps 24 - |
    ffmpeg -nostdin -v error -i - -colorspace bt709 -pix_fmt yuv420p piped.mp4
[[ $(probe piped.mp4) == "$expected" ]] || fail "ffprobe read '$(probe piped.mp4)' from the piped movie"
echo "zorvix-render movie ... - | ffmpeg -i - piped.mp4: $(probe piped.mp4)"
