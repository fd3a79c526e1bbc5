#!/bin/bash
# The Slurm job array of scripts/render-band.sbatch on a one-node cluster of its own: munged,
# slurmctld and slurmd started here with a fresh key and ports of their own, the bands stitched
# and compared with the one-run image, and likewise a scan's shares and a volume's slabs. Skips (77)
# without root, Slurm or munge.
# usage: slurm_array_test.sh KESTROVA-RENDER SCRIPTS-DIR
set -euo pipefail
render=$1
scripts=$2

for program in sbatch squeue slurmctld slurmd munged mungekey; do
    command -v "$program" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin
    command -v "$program" >/dev/null 2>&1 || { echo "skipped: $program is not installed"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "skipped: slurmd needs root"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
    local pid tries
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    # The daemons are not our children: their end is waited for by polling, since slurmctld
    # writes its state on the way out and the folder can only go after that.
    for pid in "${pids[@]}"; do
        for tries in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    done
    rm -rf "$work"
}
trap cleanup EXIT

# munged wants its socket's directories open to all, its key's closed.
chmod 755 "$work"
mkdir -p "$work"/{key,munge,state,spool,bands}
chmod 700 "$work/key"
mungekey --create --keyfile="$work/key/munge.key"
munged --key-file="$work/key/munge.key" --socket="$work/munge/socket" \
    --pid-file="$work/munge/pid" --log-file="$work/munge/log" --seed-file="$work/munge/seed"
pids+=("$(cat "$work/munge/pid")")

# Ports from the process id, so that runs at once do not meet.
port=$((20000 + ($$ % 20000)))
host=$(hostname)
cat >"$work/slurm.conf" <<CONF
ClusterName=kestrova-test
SlurmctldHost=$host
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
SlurmctldPort=$port
SlurmdPort=$((port + 1))
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SchedulerType=sched/builtin
MailProg=/bin/true
NodeName=$host CPUs=2 State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
slurmctld -f "$SLURM_CONF"
sleep 1
pids+=("$(cat "$work/slurmctld.pid")")
slurmd -f "$SLURM_CONF"
sleep 1
pids+=("$(cat "$work/slurmd.pid")")

view=(--size 30x22 --threads 2 --palette 3)
job=$(sbatch --parsable --array=0-2 --chdir="$work" --export="ALL,KESTROVA_RENDER=$render" \
    "$scripts/render-band.sbatch" "$work/bands" "${view[@]}")
stitch=$(sbatch --parsable --dependency="afterok:$job" --chdir="$work" \
    --wrap "$(printf '%q ' "$render" --stitch "$work/stitched.png") $work/bands/band-*.png")
for _ in $(seq 600); do
    [ -z "$(squeue --noheader --jobs "$job,$stitch" 2>/dev/null)" ] && break
    sleep 0.1
done
"$render" "${view[@]}" "$work/one-run.png"
if ! cmp -s "$work/stitched.png" "$work/one-run.png"; then
    echo "the array's stitched image is not the one-run image" >&2
    cat "$work"/*.log "$work"/slurm-*.out 2>/dev/null >&2 || true
    exit 1
fi
echo "job array $job and stitch $stitch: the one-run image"

# A scan in shares: each task a share of the candidates, the merge the one-run table.
scan=(--scan --scan-length 6 --scan-grid 2 --size 12x12 --iterations 32)
mkdir -p "$work/shares"
job=$(sbatch --parsable --array=0-2 --chdir="$work" --export="ALL,KESTROVA_RENDER=$render" \
    "$scripts/render-band.sbatch" "$work/shares" "${scan[@]}")
merge=$(sbatch --parsable --dependency="afterok:$job" --chdir="$work" \
    --wrap "$(printf '%q ' "$render" --scan-merge) $work/shares/band-*.csv $work/merged.csv")
for _ in $(seq 600); do
    [ -z "$(squeue --noheader --jobs "$job,$merge" 2>/dev/null)" ] && break
    sleep 0.1
done
"$render" "${scan[@]}" "$work/one-scan.csv"
if ! cmp -s "$work/merged.csv" "$work/one-scan.csv"; then
    echo "the array's merged scan is not the one-run table" >&2
    cat "$work"/*.log "$work"/slurm-*.out 2>/dev/null >&2 || true
    exit 1
fi
echo "scan array $job and merge $merge: the one-run table"

# A volume in slabs: each task a range of slices, on no thread count of its own; the stitch the
# one-run array.
volume=(--volume 18x11x7 --c 2.5:3.9 --sequence BCABA --iterations 32)
mkdir -p "$work/slabs"
job=$(sbatch --parsable --array=0-2 --chdir="$work" --export="ALL,KESTROVA_RENDER=$render" \
    "$scripts/render-band.sbatch" "$work/slabs" "${volume[@]}")
stitch=$(sbatch --parsable --dependency="afterok:$job" --chdir="$work" \
    --wrap "$(printf '%q ' "$render" --stitch "$work/volume.npy") $work/slabs/band-*.npy")
for _ in $(seq 600); do
    [ -z "$(squeue --noheader --jobs "$job,$stitch" 2>/dev/null)" ] && break
    sleep 0.1
done
"$render" "${volume[@]}" "$work/one-volume.npy"
if ! cmp -s "$work/volume.npy" "$work/one-volume.npy"; then
    echo "the array's stitched volume is not the one-run array" >&2
    cat "$work"/*.log "$work"/slurm-*.out 2>/dev/null >&2 || true
    exit 1
fi
echo "volume array $job and stitch $stitch: the one-run array"
