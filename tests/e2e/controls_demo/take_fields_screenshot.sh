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
demo=$1
out=$2
work=/home/ada
mkdir -p "$work"
cleanup() {
    for pid in ${demo_pid:-} ${wm_pid:-} ${x_pid:-}; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

mkdir -p "$work/Pictures/Lyapunov/zooms" "$work/Pictures/Lyapunov/palettes"
for name in start-up zoom morph 'fins and filaments' contrast-400; do
    : >"$work/Pictures/Lyapunov/$name.png"
done
: >"$work/Pictures/Lyapunov/notes.txt"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
x_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

SDL_RENDER_DRIVER=software "$demo" --folder "$work/Pictures/Lyapunov" >"$work/demo.out" 2>&1 &
demo_pid=$!
for _ in $(seq 100); do
    xdotool search --name '^Rate sequence$' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 0.5
fields=$(xdotool search --name '^Rate sequence$' | head -n1)
# The field has the focus: a person adds to the sequence, then clicks Save....
xdotool key --window "$fields" End a b b
xdotool mousemove --window "$fields" 140 72 click 1
for _ in $(seq 100); do
    xdotool search --name '^Save$' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1
panel=$(xdotool search --name '^Save$' | head -n1)
# A row picked in the list, as a person would: its name goes into the name field.
xdotool mousemove --window "$panel" 100 110 click 1
sleep 1
import -window root "$out"
