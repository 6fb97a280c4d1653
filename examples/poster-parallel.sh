#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A poster drawn with GNU parallel, one band per job, on this machine or
# over ssh on several (each needs zorvix-render and the shared folder):
#
#   bash poster-parallel.sh
#   bash poster-parallel.sh --sshlogin 4/node1,4/node2 --workdir .
#
# Arguments go to parallel. As in poster.sbatch, POSTER_OPTIONS, POSTER_BANDS
# and POSTER_NAME may be set in the environment.
set -euo pipefail

options=${POSTER_OPTIONS:---size 20000x20000 --nmax 10000 --mode 2 --seed 7}
bands=${POSTER_BANDS:-16}
name=${POSTER_NAME:-poster}

mkdir -p "$name.parts"
# --halt now,fail=1: the first band that fails stops the rest. Run this
# again and only the bands without a part are drawn: a part appears only
# once whole, and a band drawn again would make the same part anyway.
seq 0 $((bands - 1)) | parallel --halt now,fail=1 "$@" \
    "test -e $name.parts/band-{}-of-$bands.part ||" \
    "zorvix-render $options --quiet --band {}/$bands $name.parts/band-{}-of-$bands.part"
zorvix-render stitch "$name.png" "$name".parts/band-*-of-"$bands".part
