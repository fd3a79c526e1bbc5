#!/usr/bin/env bash
# Takes docs/controls-fields.png: the controls demo under Xvfb and openbox, with its text field,
# buttons and the save panel, opened by a click, over a small folder of images. The folder is in
# a home of its own (a private /home, which needs root), so the picture shows no real path.
# Usage: take_fields_screenshot.sh DEMO_BINARY OUTPUT_PNG
set -euo pipefail
if [ -z "${KESTROVA_PRIVATE_HOME:-}" ]; then
    exec env KESTROVA_PRIVATE_HOME=1 unshare -m --propagation private \
        sh -c 'mount -t tmpfs none /home && exec "$0" "$@"' "$0" "$(realpath "$1")" "$(realpath -m "$2")"
fi
source "$(dirname "$0")/../../../scripts/x-session.sh"
demo=$1
out=$2
work=/home/ada
mkdir -p "$work"
cleanup() {
    stop_x_session ${demo_pid:-}
}
trap cleanup EXIT

mkdir -p "$work/Pictures/Lyapunov/zooms" "$work/Pictures/Lyapunov/palettes"
for name in start-up zoom morph 'fins and filaments' contrast-400; do
    : >"$work/Pictures/Lyapunov/$name.png"
done
: >"$work/Pictures/Lyapunov/notes.txt"

start_x_session "$work"

SDL_RENDER_DRIVER=software "$demo" --folder "$work/Pictures/Lyapunov" >"$work/demo.out" 2>&1 &
demo_pid=$!
fields=$(window_named 'Rate sequence')
sleep 0.5
# The field has the focus: a person adds to the sequence, then clicks Save....
xdotool key --window "$fields" End a b b
xdotool mousemove --window "$fields" 140 72 click 1
panel=$(window_named Save)
sleep 1
# A row picked in the list, as a person would: its name goes into the name field.
xdotool mousemove --window "$panel" 100 110 click 1
sleep 1
import -window root "$out"
