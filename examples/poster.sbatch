#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A poster drawn by a Slurm array job, one band per task, then joined.
#
#   jobid=$(sbatch --parsable --array=0-15 poster.sbatch)      # 16 bands
#   sbatch --dependency=afterok:$jobid poster.sbatch stitch     # poster.png
#
# The --array range must be 0 to POSTER_BANDS - 1. A task that failed or was
# cancelled is simply run again (sbatch --array=K poster.sbatch): the same
# band makes the same part. The stitch refuses a set with a band missing.
#
# Every render option is given here, once; or set POSTER_OPTIONS, POSTER_BANDS
# and POSTER_NAME in the environment of sbatch, which hands it to the job.
#SBATCH --job-name=zorvix-poster
#SBATCH --cpus-per-task=2
#SBATCH --output=%x-%A_%a.log

options=${POSTER_OPTIONS:---size 20000x20000 --nmax 10000 --mode 2 --seed 7}
bands=${POSTER_BANDS:-16}
name=${POSTER_NAME:-poster}

if [[ ${1:-} == stitch ]]; then
    # Every part, whatever the order the shell lists them in; the picture's
    # type follows the name's suffix (.png, .ppm or .bmp).
    exec zorvix-render stitch "$name.png" "$name".parts/band-*-of-"$bands".part
fi

mkdir -p "$name.parts"
# exec: the render itself gets Slurm's SIGTERM on cancel or time-out, and
# leaves no part behind.
# shellcheck disable=SC2086  # the options are words
# The task's own thread counts too: one worker fewer than its CPUs.
exec zorvix-render $options --progress --threads $((${SLURM_CPUS_PER_TASK:-1} - 1)) \
    --band "$SLURM_ARRAY_TASK_ID/$bands" "$name.parts/band-$SLURM_ARRAY_TASK_ID-of-$bands.part"
