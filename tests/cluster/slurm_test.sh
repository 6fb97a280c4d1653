#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A single-node Slurm cluster of its own, from Debian's slurm-wlm and munge,
# runs examples/poster.sbatch unchanged: a poster in 4 bands and its stitch
# must equal one zorvix-render run byte for byte; a task cancelled midway
# must leave no part, the stitch must refuse the set, and the task run again
# must mend it. With "movie" it runs examples/movie.sbatch instead: the
# frames of an array job equal one run's and its encoding holds them all; a
# task cancelled midway keeps its whole frames and leaves no other, the
# encoding refuses to start, and the task run again mends it. The daemons
# get their own ports, socket and folders, and are stopped by their process
# ids; a Slurm or munge already running is left be.
#
#   bash slurm_test.sh BIN_FOLDER EXAMPLES_FOLDER [poster|movie]
set -euo pipefail

bin=$1
examples=$2
example=${3:-poster}
tools=(munged slurmctld slurmd sbatch squeue sinfo scancel)
[[ $example == movie ]] && tools+=(ffmpeg ffprobe)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (Debian packages slurm-wlm, munge, ffmpeg)"; exit 77; }
done
[[ $(id -u) -eq 0 ]] || { echo "SKIP: the daemons need root"; exit 77; }

top=$(mktemp -d /tmp/zorvix-slurm.XXXXXX)
chmod 755 "$top"
pids=()
stop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
    rm -rf "$top"
}
trap stop EXIT

say() { echo "[$(date +%T)] $*"; }
fail() { say "FAIL: $*"; for f in "$top"/log/*; do echo "--- $f"; tail -20 "$f"; done; exit 1; }

# Munge with its own key and socket.
mkdir -p "$top"/{munge,log,state,spool,work}
chmod 700 "$top/munge"
dd if=/dev/urandom of="$top/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$top/munge/munge.key"
socket=$top/munge/munge.socket
munged --force --key-file="$top/munge/munge.key" --socket="$socket" \
    --pid-file="$top/munge/munged.pid" --log-file="$top/log/munged.log" --seed-file="$top/munge/seed"
for _ in $(seq 50); do [[ -s $top/munge/munged.pid ]] && break; sleep 0.1; done
pids+=("$(cat "$top/munge/munged.pid")")

# Ports of its own, out of the way of a cluster's 6817 and 6818.
port=$((20000 + RANDOM % 20000))
host=$(hostname -s)
cat >"$top/slurm.conf" <<CONF
ClusterName=zorvixtest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$top/state
SlurmdSpoolDir=$top/spool
SlurmctldPidFile=$top/slurmctld.pid
SlurmdPidFile=$top/slurmd.pid
SlurmctldLogFile=$top/log/slurmctld.log
SlurmdLogFile=$top/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
KillWait=5
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=zorvix Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$top/slurm.conf
slurmctld -D -f "$SLURM_CONF" >"$top/log/slurmctld.out" 2>&1 &
pids+=("$!")
slurmd -D -f "$SLURM_CONF" -N "$host" >"$top/log/slurmd.out" 2>&1 &
pids+=("$!")
for _ in $(seq 300); do
    state=$(sinfo -h -N -o '%T' 2>/dev/null || true)
    [[ $state == idle ]] && break
    sleep 0.1
done
[[ $state == idle ]] || fail "the node is not idle but '$state'"
say "node $host idle: $(sinfo -h -o '%P %a %D %T')"

cd "$top/work"
export PATH=$bin:$PATH
# Waits until a job has left the queue; its state and exit code from sacct
# are not at hand without accounting, so the parts and the files tell.
gone() { while [[ -n $(squeue -h -j "$1" 2>/dev/null) ]]; do sleep 0.2; done; }

if [[ $example == movie ]]; then
    # width, height, rate and frame count as ffprobe reads them from a movie
    probe() {
        ffprobe -v error -select_streams v:0 -count_frames \
            -show_entries stream=width,height,r_frame_rate,nb_read_frames -of default=noprint_wrappers=1 "$1" |
            sort | tr '\n' ' '
    }
    same_frames() { # name frames options
        mkdir "$1.single"
        # shellcheck disable=SC2086
        zorvix-render movie $3 --quiet --frames "$2" "$1.single/f-%06d.png"
        for f in "$1".single/*.png; do
            cmp "$f" "$1.frames/${f#"$1".single/}" || fail "frame $f differs from one run's"
        done
    }

    # 1. 12 frames in 3 tasks past the depth of 80-bit numbers, then the
    #    encoding after them.
    zoom="--size 64x48 --nmax 400 --mode 3 --seed 4 --centre -0.743643887037151,0.131825904205330 --half-width 1e-20"
    export MOVIE_OPTIONS=$zoom MOVIE_FRAMES=12 MOVIE_TASKS=3 MOVIE_FPS=24 MOVIE_NAME=zoom
    array=$(sbatch --parsable --array=0-2 "$examples/movie.sbatch")
    encode=$(sbatch --parsable --dependency=afterok:"$array" "$examples/movie.sbatch" encode)
    say "array job $array, encoding job $encode"
    gone "$encode"
    [[ -f zoom.mp4 ]] || fail "the encoding job made no zoom.mp4"
    same_frames zoom 12 "$zoom"
    [[ $(probe zoom.mp4) == "height=48 nb_read_frames=12 r_frame_rate=24/1 width=64 " ]] ||
        fail "ffprobe read '$(probe zoom.mp4)'"
    say "the 12 frames equal one run's; ffprobe zoom.mp4: $(probe zoom.mp4)"

    # 2. A task cancelled midway keeps the frames it finished and leaves no
    #    other; the encoding refuses to start until the task is run again.
    # Toward the parabolic point between the cardioid and the period-2
    # bulb, where orbits neither escape nor settle: frames 4 and 5 take
    # seconds each, far longer than a cancel takes to arrive.
    slow="--kind 2 --centre -0.75,0 --nmax 100000 --size 80x60 --half-width 1e-5"
    export MOVIE_OPTIONS=$slow MOVIE_FRAMES=6 MOVIE_TASKS=2 MOVIE_FPS=30 MOVIE_NAME=slow
    array=$(sbatch --parsable --array=0-1 "$examples/movie.sbatch")
    log=zorvix-movie-${array}_1.log
    for _ in $(seq 600); do grep -q '^frame 4: 1/3 frames done' "$log" 2>/dev/null && break; sleep 0.1; done
    grep -q '^frame 4: 1/3 frames done' "$log" || fail "task 1 never began its second frame"
    scancel "${array}_1"
    gone "$array"
    say "array job $array: task 1 cancelled during frame 4: $(ls slow.frames | tr "\n" " ")"
    [[ -e slow.frames/f-000003.png ]] || fail "the cancelled task lost the frame it had finished"
    [[ ! -e slow.frames/f-000004.png && ! -e slow.frames/f-000005.png ]] || fail "the cancelled task left frames 4-5"
    leftovers=$(find slow.frames -name '.*' | wc -l)
    [[ $leftovers -eq 0 ]] || fail "the cancelled task left $leftovers temporary files"
    if bash "$examples/movie.sbatch" encode 2>refusal.txt; then
        fail "the encoding took a movie with frames missing"
    fi
    [[ ! -e slow.mp4 ]] || fail "the refused encoding left a movie"
    say "encoding refused: $(cat refusal.txt)"
    touch -r slow.frames/f-000003.png finished
    rerun=$(sbatch --parsable --array=1 "$examples/movie.sbatch")
    encode=$(sbatch --parsable --dependency=afterok:"$rerun" "$examples/movie.sbatch" encode)
    gone "$encode"
    [[ slow.frames/f-000003.png -nt finished ]] && fail "task 1 run again drew frame 3 again"
    same_frames slow 6 "$slow"
    [[ $(probe slow.mp4) == "height=60 nb_read_frames=6 r_frame_rate=30/1 width=80 " ]] ||
        fail "ffprobe read '$(probe slow.mp4)' after the run again"
    say "task 1 run again as job $rerun drew frames 4-5 alone; ffprobe slow.mp4: $(probe slow.mp4)"
    exit 0
fi

# 1. A poster in 4 bands, then its stitch after them.
small="--size 211x157 --nmax 500 --mode 2 --seed 5 --z0 0.1,0"
export POSTER_OPTIONS=$small POSTER_BANDS=4 POSTER_NAME=small
start=$(date +%s.%N)
array=$(sbatch --parsable --array=0-3 "$examples/poster.sbatch")
stitch=$(sbatch --parsable --dependency=afterok:"$array" "$examples/poster.sbatch" stitch)
say "array job $array, stitch job $stitch"
gone "$stitch"
end=$(date +%s.%N)
[[ -f small.png ]] || fail "the stitch job made no small.png"
# shellcheck disable=SC2086
zorvix-render $small single.png
cmp small.png single.png || fail "the stitched poster differs from one render"
say "cmp small.png single.png: equal; the 4-band array job and its stitch took $(awk "BEGIN { printf \"%.1f\", $end - $start }") s"

# 2. A task cancelled midway leaves no part; the stitch refuses the set until
#    the task is run again.
slow="--kind 10 --nmax 100000 --size 400x300 --mode 12 --seed 3 --threads 0"
export POSTER_OPTIONS=$slow POSTER_NAME=slow
array=$(sbatch --parsable --array=0-3 "$examples/poster.sbatch")
log=zorvix-poster-${array}_2.log
for _ in $(seq 600); do grep -q ' rows' "$log" 2>/dev/null && break; sleep 0.1; done
grep -q ' rows' "$log" || fail "task 2 never reported progress"
scancel "${array}_2"
say "array job $array: task 2 cancelled after: $(head -1 "$log")"
gone "$array"
[[ ! -e slow.parts/band-2-of-4.part ]] || fail "the cancelled task left its part"
leftovers=$(find slow.parts -name '.*' | wc -l)
[[ $leftovers -eq 0 ]] || fail "the cancelled task left $leftovers temporary files"
if zorvix-render stitch slow.png slow.parts/band-*-of-4.part 2>refusal.txt; then
    fail "the stitch took a set with a band missing"
fi
say "stitch refused: $(cat refusal.txt)"
[[ ! -e slow.png ]] || fail "the refused stitch left a picture"
rerun=$(sbatch --parsable --array=2 "$examples/poster.sbatch")
gone "$rerun"
say "task 2 run again as job $rerun: $(ls slow.parts | tr "\n" " ")"
zorvix-render stitch slow.png slow.parts/band-*-of-4.part || fail "the mended set was refused"
# shellcheck disable=SC2086
zorvix-render $slow single-slow.png
cmp slow.png single-slow.png || fail "the mended poster differs from one render"
say "cmp slow.png single-slow.png: equal"
