#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# examples/poster-parallel.sh run unchanged with GNU parallel on this
# machine: a poster in 4 bands equals one zorvix-render run byte for byte,
# and run again after a part is lost it draws that band alone.
#
#   bash parallel_test.sh BIN_FOLDER EXAMPLES_FOLDER
set -euo pipefail

bin=$1
examples=$2
command -v parallel >/dev/null || { echo "SKIP: GNU parallel is not installed (Debian package parallel)"; exit 77; }
work=$(mktemp -d /tmp/zorvix-parallel.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p home
export HOME=$work/home PATH=$bin:$PATH  # parallel keeps its notes under HOME
export POSTER_OPTIONS="--size 203x151 --kind 3 --mode 3 --seed 8" POSTER_BANDS=4 POSTER_NAME=poster
fail() { echo "FAIL: $*"; exit 1; }

bash "$examples/poster-parallel.sh" --will-cite
# shellcheck disable=SC2086
zorvix-render $POSTER_OPTIONS single.png
cmp poster.png single.png || fail "the poster differs from one render"
echo "cmp poster.png single.png: equal"

touch -d '2000-01-01' poster.parts/*.part
rm poster.parts/band-1-of-4.part poster.png
bash "$examples/poster-parallel.sh" --will-cite
cmp poster.png single.png || fail "the mended poster differs from one render"
redrawn=$(find poster.parts -newer single.png -name '*.part')
[[ $redrawn == poster.parts/band-1-of-4.part ]] || fail "run again, it drew '$redrawn' instead of band 1 alone"
echo "run again after band 1 was lost: it drew $redrawn alone, and the poster is equal again"
