#!/usr/bin/env bash
# Takes docs/controls.png: the controls demo under Xvfb and openbox, the Iterations menu opened
# by a real click, then the alert. Usage: take_screenshot.sh DEMO_BINARY OUTPUT_PNG
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x-session.sh"
demo=$1
out=$2
work=$(mktemp -d)
cleanup() {
    stop_x_session ${demo_pid:-}
    rm -rf "$work"
}
trap cleanup EXIT

start_x_session "$work"

SDL_RENDER_DRIVER=software "$demo" --about-after 3000 >"$work/demo.out" 2>&1 &
demo_pid=$!
main=$(window_named 'Kestrova 0.10')
sleep 0.5
read -r x y < <(sed -n 's/^title Iterations at \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$work/demo.out")
xdotool mousemove --window "$main" "$x" "$y" click 1
sleep 1
# The pointer rests on an item, which shows it highlighted; then the alert comes up.
xdotool mousemove_relative 0 110
window_named Info >/dev/null
sleep 1
import -window root "$out"
