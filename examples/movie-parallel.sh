#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A zoom movie drawn with GNU parallel, a range of frames per job, on this
# machine or over ssh on several (each needs zorvix-render and the shared
# folder), then encoded by ffmpeg:
#
#   bash movie-parallel.sh
#   bash movie-parallel.sh --sshlogin 4/node1,4/node2 --workdir .
#
# Arguments go to parallel. As in movie.sbatch, MOVIE_OPTIONS, MOVIE_FRAMES,
# MOVIE_TASKS, MOVIE_FPS and MOVIE_NAME may be set in the environment.
set -euo pipefail

options=${MOVIE_OPTIONS:---size 1920x1080 --nmax 5000 --centre -0.743643887037151,0.131825904205330 --half-width 1e-12}
frames=${MOVIE_FRAMES:-600}
tasks=${MOVIE_TASKS:-10}
fps=${MOVIE_FPS:-30}
name=${MOVIE_NAME:-movie}

mkdir -p "$name.frames"
# --halt now,fail=1: the first job that fails stops the rest. Run this again
# and only the frames without a file are drawn: a frame's file appears only
# once whole. Job K draws frames floor(K F / T) to floor((K + 1) F / T) - 1.
seq 0 $((tasks - 1)) | parallel --halt now,fail=1 "$@" \
    "zorvix-render movie $options --quiet --frames $frames" \
    "--frame-range \$(({} * $frames / $tasks))-\$((({} + 1) * $frames / $tasks - 1)) $name.frames/f-%06d.png"
for ((f = 0; f < frames; f++)); do
    printf -v file '%s.frames/f-%06d.png' "$name" "$f"
    [[ -e $file ]] || { echo "frame $f is missing ($file)" >&2; exit 1; }
done
ffmpeg -nostdin -v error -y -framerate "$fps" -i "$name.frames/f-%06d.png" -pix_fmt yuv420p "$name.partial.mp4"
mv "$name.partial.mp4" "$name.mp4"
