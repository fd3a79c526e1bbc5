#!/bin/bash
# A Slurm job array of kestrova-render bands: task I of an array of N renders band I/N of the
# view into DIR/band-I.png; a job that depends on the array stitches them. With --scan among
# the options, task I scores share I/N of the candidates into DIR/band-I.csv, and the job after
# merges them (kestrova-render --scan-merge DIR/band-*.csv OUTPUT.csv). See docs/distributed.md.
#
#   sbatch --array=0-15 scripts/render-band.sbatch DIR [kestrova-render options...]
#
# DIR must be reachable from every node, as must kestrova-render (in PATH, or in
# KESTROVA_RENDER). Give --threads among the options (or --from an image, which keeps it), so
# that every band is one view whatever node renders it; the script refuses options without.
# With --volume, task I writes DIR/band-I.npy, slices of the volume that no thread count
# changes, and needs no --threads.
#SBATCH --job-name=kestrova-band
#SBATCH --output=kestrova-band-%A-%a.log
set -euo pipefail

if [ $# -lt 1 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
    echo "render-band.sbatch: run as a job array: sbatch --array=0-(N-1) render-band.sbatch DIR [options]" >&2
    exit 2
fi
if [ "${SLURM_ARRAY_TASK_MIN:-0}" != 0 ] ||
    [ "${SLURM_ARRAY_TASK_MAX:-$((SLURM_ARRAY_TASK_COUNT - 1))}" != $((SLURM_ARRAY_TASK_COUNT - 1)) ]; then
    echo "render-band.sbatch: the array must be 0-(N-1), one task a band" >&2
    exit 2
fi
dir=$1
shift
# The nodes' processor counts differ: without the count given, or stored in a --from image,
# the bands would be of different views and would not stitch.
threads=
band_type=png
for option in "$@"; do
    case $option in
    --threads | --threads=* | --from | --from=*) threads=1 ;;
    # A scan's scores are the same on any number of threads, as a volume's values are.
    --scan) threads=1 band_type=csv ;;
    --volume | --volume=*) threads=1 band_type=npy ;;
    # Each task would draw a sheet of its share, into the one file.
    --scan-sheet | --scan-sheet=* | --scan-best | --scan-best=*)
        echo "render-band.sbatch: ${option%%=*} goes to the merge, which draws the sheet of the whole ranking" >&2
        exit 2
        ;;
    esac
done
if [ -z "$threads" ]; then
    echo "render-band.sbatch: give --threads among the options, so that every band is one view" >&2
    exit 2
fi
exec "${KESTROVA_RENDER:-kestrova-render}" "$@" --quiet \
    --band "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" -- "$dir/band-$SLURM_ARRAY_TASK_ID.$band_type"
