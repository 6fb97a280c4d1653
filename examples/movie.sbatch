#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A zoom movie drawn by a Slurm array job, a range of frames per task, then
# encoded by ffmpeg.
#
#   jobid=$(sbatch --parsable --array=0-9 movie.sbatch)       # 10 ranges of frames
#   sbatch --dependency=afterok:$jobid movie.sbatch encode     # movie.mp4
#
# The --array range must be 0 to MOVIE_TASKS - 1, with no more tasks than
# frames. A task that failed or was cancelled is simply run again (sbatch
# --array=K movie.sbatch): a frame's file appears only once whole, and the
# task draws only the frames of its range that have none. The encoding
# refuses to start while a frame is missing.
#
# Every render option is given here, once; or set MOVIE_OPTIONS,
# MOVIE_FRAMES, MOVIE_TASKS, MOVIE_FPS and MOVIE_NAME in the environment of
# sbatch, which hands it to the job.
#SBATCH --job-name=zorvix-movie
#SBATCH --cpus-per-task=2
#SBATCH --output=%x-%A_%a.log

options=${MOVIE_OPTIONS:---size 1920x1080 --nmax 5000 --centre -0.743643887037151,0.131825904205330 --half-width 1e-12}
frames=${MOVIE_FRAMES:-600}
tasks=${MOVIE_TASKS:-10}
fps=${MOVIE_FPS:-30}
name=${MOVIE_NAME:-movie}

if [[ ${1:-} == encode ]]; then
    # ffmpeg would end the movie quietly at the first missing number.
    for ((f = 0; f < frames; f++)); do
        printf -v file '%s.frames/f-%06d.png' "$name" "$f"
        [[ -e $file ]] || { echo "frame $f is missing ($file): run its task again" >&2; exit 1; }
    done
    # The movie appears under its name only once whole.
    ffmpeg -nostdin -v error -y -framerate "$fps" -i "$name.frames/f-%06d.png" -pix_fmt yuv420p \
        "$name.partial.mp4" && exec mv "$name.partial.mp4" "$name.mp4"
    exit 1
fi

# Task K draws frames floor(K F / T) to floor((K + 1) F / T) - 1.
task=$SLURM_ARRAY_TASK_ID
mkdir -p "$name.frames"
# exec: the render itself gets Slurm's SIGTERM on cancel or time-out, and
# leaves no part of the frame under way.
# shellcheck disable=SC2086  # the options are words
# The task's own thread counts too: one worker fewer than its CPUs.
exec zorvix-render movie $options --progress --threads $((${SLURM_CPUS_PER_TASK:-1} - 1)) --frames "$frames" \
    --frame-range "$((task * frames / tasks))-$(((task + 1) * frames / tasks - 1))" "$name.frames/f-%06d.png"
